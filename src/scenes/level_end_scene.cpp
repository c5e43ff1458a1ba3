/*
 * Builds the object tree of the screen shown after a level and fills the fields of the level_end
 * controller with the widgets it will drive. The controller comes first, on a root of its own; the
 * helpers then add the two result blocks, the row of ways out and the bonus panel, and the button
 * callbacks keep a reference to it. Both result blocks, the bonus panel and the loading cover
 * start inactive, so the controller has to switch on what fits the result. Widget names matter
 * too, as the key setup refers to buttons by name.
 */
#include "scenes/level_end_scene.h"

#include "game/career/level_end.h"
#include "game/core/sound_services.h"
#include "scenes/ad_kit.h"
#include "scenes/scene_kit.h"

namespace cs::scenes {

using kit::Place;

namespace {

const Color kBackdrop = Color::rgb(0x1b2a38);
const Color kCard{0.05f, 0.08f, 0.12f, 0.94f};
const Color kGold = Color::rgb(0xffd54f);
const Color kGreen = Color::rgb(0x2f8f4e);
const Color kRed = Color::rgb(0xc62828);
const Color kGrey = Color::rgb(0x455a64);
const Color kBlue = Color::rgb(0x1f6fd1);

// A caption with its value label beside it; returns the value label.
Label& stat(Engine& e, Object& parent, const std::string& name, const std::string& caption, float y, Color color) {
    // Caption and value are boxes of equal width, 260, set 300 apart, which leaves a gap of 40.
    // Right-aligning one and left-aligning the other keeps both texts against that gap whatever
    // the length of the value.
    kit::label(e, name + "_caption", &parent, {{0.5f, y}, {260, 50}, {-150, 0}}, caption, 32).get<Label>()->align =
        Label::Align::Right;
    Label& value = *kit::label(e, name, &parent, {{0.5f, y}, {260, 50}, {150, 0}}, "", 40, color).get<Label>();
    value.align = Label::Align::Left;
    return value;
}

void resultPanels(Engine& e, level_end& end, Object& levelPanel) {
    // won and lost fill the same 900 by 460 area of levelPanel, so at most one of them may be
    // active at a time.
    Object& won = kit::uiNode(e, "level_complete", &levelPanel, {{0.5f, 0}, {900, 460}, {0, 0}, {0.5f, 0}});
    won.setActive(false);
    kit::label(e, "complete_title", &won, {{0.5f, 0}, {860, 80}, {0, 24}, {0.5f, 0}}, "LEVEL COMPLETE!", 58, kGold);
    end.t_levelc = &stat(e, won, "t_levelc", "Level", 0.33f, Color{1, 1, 1, 1});
    end.t_rewarded = &stat(e, won, "t_rewarded", "Reward", 0.46f, kGold);
    end.t_coin = &stat(e, won, "t_coin", "Coins", 0.59f, kGold);
    end.next_btn = &kit::button(
        e, "next_btn", &won, {{0.5f, 1}, {420, 96}, {0, -16}, {0.5f, 1}}, "NEXT LEVEL", [&end] { end.next(); }, kGreen);
    // Opens the bonus panel under the video, so the player returns to it when the video ends.
    end.watchVideoBtn = &kit::button(
        e, "watchVideoBtn", &won, {{0.5f, 0.59f}, {250, 64}, {300, 0}}, "VIDEO +200",
        [&end] {
            // A notice left from an earlier attempt is cleared before doubleReward runs, not
            // after, so that one raised during the call would stay on show. The button itself
            // disappears with levelPanel, its ancestor.
            setActive(end.Ad_not_available, false);
            setActive(end.levelPanel, false);
            setActive(end.rewardPanel, true);
            end.doubleReward();
        },
        kBlue);
    end.level_complete = &won;

    Object& lost = kit::uiNode(e, "level_fail", &levelPanel, {{0.5f, 0}, {900, 460}, {0, 0}, {0.5f, 0}});
    lost.setActive(false);
    kit::label(e, "fail_title", &lost, {{0.5f, 0}, {860, 80}, {0, 24}, {0.5f, 0}}, "LEVEL FAILED", 58, kRed);
    end.t_levelf = &stat(e, lost, "t_levelf", "Level", 0.36f, Color{1, 1, 1, 1});
    kit::label(e, "fail_text", &lost, {{0.5f, 0.58f}, {800, 100}},
               "Time is up before the garbage reached the yard.\nTry again, you can do it!", 30);
    end.level_fail = &lost;
}

void wayOutButtons(Engine& e, level_end& end, Object& levelPanel) {
    struct Way {
        const char* name;
        const char* caption;
        void (level_end::*op)();
        Color color;
    };
    const Way ways[] = {{"menu_btn", "HOME", &level_end::menu, kGrey},
                        {"Mode_btn", "MODES", &level_end::Mode, kGrey},
                        {"retry_btn", "RETRY", &level_end::retry, Color::rgb(0xef6c00)},
                        {"NewMode_btn", "MINI GAME", &level_end::NewMode, Color::rgb(0x6a1b9a)}};
    // The offsets come out as -330, -110, 110 and 330: buttons 200 wide with gaps of 20, centred
    // on the panel. A fifth way needs a higher loop bound and a new starting offset.
    for (int i = 0; i < 4; ++i) {
        const Way& w = ways[i];
        // op is copied into the callback because ways and w are gone once this function returns;
        // end is held by reference and must outlive the button.
        kit::button(
            e, w.name, &levelPanel, {{0.5f, 1}, {200, 80}, {-330.f + 220.f * i, -28}, {0.5f, 1}}, w.caption,
            [&end, op = w.op] { (end.*op)(); }, w.color);
    }
}

void bonusPanel(Engine& e, level_end& end, Object& c) {
    // A child of the canvas rather than of levelPanel, so the video button can hide levelPanel and
    // still show this panel.
    Object& bonus = kit::panel(e, "rewardPanel", &c, {{0.5f, 0.5f}, {820, 520}}, kCard);
    bonus.setActive(false);
    kit::label(e, "reward_title", &bonus, {{0.5f, 0}, {760, 70}, {0, 24}, {0.5f, 0}}, "BONUS COINS", 52, kGold);
    kit::label(e, "reward_text", &bonus, {{0.5f, 0.3f}, {740, 90}}, "Watch a video to the end and 200 coins are yours.",
               30);
    kit::label(e, "rewardPanelText_caption", &bonus, {{0.5f, 0.46f}, {300, 50}, {-160, 0}}, "Your coins", 32)
        .get<Label>()
        ->align = Label::Align::Right;
    Object& coins = kit::label(e, "rewardPanelText", &bonus, {{0.5f, 0.46f}, {300, 50}, {160, 0}}, "", 40, kGold);
    coins.get<Label>()->align = Label::Align::Left;
    end.rewardPanelText = &coins;
    Object& notice = kit::label(e, "Ad_not_available", &bonus, {{0.5f, 0.62f}, {740, 50}},
                                "No video available right now. Try again later.", 30, Color::rgb(0xff8a80));
    notice.setActive(false);
    end.Ad_not_available = &notice;
    kit::button(
        e, "doubleRewardNew_btn", &bonus, {{0.5f, 1}, {420, 84}, {-160, -32}, {0.5f, 1}}, "ANOTHER VIDEO: +200",
        [&end] { end.doubleRewardNew(); }, kBlue);
    kit::button(
        e, "close_btn", &bonus, {{0.5f, 1}, {220, 84}, {250, -32}, {0.5f, 1}}, "CLOSE", [&end] { end.close(); }, kGrey);
    kit::keys(bonus, {"close_btn"}, "close_btn");
    end.rewardPanel = &bonus;
}

}  // namespace

void buildLevelEnd(Engine& e) {
    addSoundServices(e);
    Object& root = kit::group(e, "level_end");
    auto& end = root.add<level_end>();

    Object& c = kit::canvas(e, "Canvas");
    kit::panel(e, "background", &c, kit::kFill, kBackdrop);

    // Top left: the banner holds the top-right corner.
    Object& wallet = kit::panel(e, "coin_panel", &c, {{0, 0}, {260, 64}, {20, 20}, {0, 0}}, kCard);
    kit::coinIcon(e, "coin_icon", &wallet, {{0, 0.5f}, {44, 44}, {14, 0}, {0, 0.5f}});
    Object& total = kit::label(e, "t_totalCoins", &wallet, {{1, 0.5f}, {190, 56}, {-14, 0}, {1, 0.5f}}, "0", 34, kGold);
    total.get<Label>()->align = Label::Align::Right;
    end.t_totalCoins = total.get<Label>();

    Object& levelPanel = kit::panel(e, "levelPanel", &c, {{0.5f, 0.54f}, {940, 600}}, kCard);
    resultPanels(e, end, levelPanel);
    wayOutButtons(e, end, levelPanel);
    end.levelPanel = &levelPanel;
    // next_btn belongs to the won block and is hidden with it, while retry_btn sits on levelPanel
    // itself, so one of the two names is on show after a loss as well.
    FocusScope& levelKeys = kit::keys(levelPanel, {"next_btn", "retry_btn"}, "menu_btn");

    bonusPanel(e, end, c);
    // The maker's other games, in the margin left of the result; Tab reaches them from the result.
    auto& promotion =
        kit::crossPromotion<CrossPromotionTwo>(e, "CrossPromotionTwo", &c, {{0, 1}, {150, 190}, {10, -10}, {0, 1}});
    // The promotion is a sibling of levelPanel, not a child, so the focus scope has to be told of
    // it separately.
    levelKeys.also.emplace_back(&promotion.object());

    Object& loading = kit::loadingCover(e, "loading", &c);
    loading.setActive(false);  // not up for a frame: its rectangle would be asked for
    end.loading = &loading;
}

}  // namespace cs::scenes
