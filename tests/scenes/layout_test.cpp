// Every screen at 16:9, 4:3 and 21:9 as the renderer lays it out: no two controls a player can
// press overlap, none leaves the window, no ad view (the banner in its corner, the medium
// rectangle) lies over one, and the focus ring and its key badge keep clear of the next control.
// The rectangles are the engine's layout, the ads' are the network's own placement for that
// window; the states are reached through the real scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "ads_wiring.h"
#include "engine/touch_controls.h"
#include "engine/ui_layout.h"
#include "game/career/game_manager.h"
#include "services/ad_network.h"
#include "session.h"

namespace cs::app {
namespace {

struct Shape {
    int w, h;
};
constexpr Shape kShapes[] = {{1280, 720}, {1024, 768}, {2560, 1080}, {800, 1000}};

struct State {
    const char* name;
    const char* scene;
    std::vector<std::string> statics;
    double seconds;                   // run before the check
    std::vector<std::string> clicks;  // pressed in turn, a second apart, before the check
    std::function<void(Engine&)> then;
    int framesAfter = 1;  // run after `then`, before the check
};

bool overlaps(const CanvasRect& a, const CanvasRect& b) {
    constexpr float kTouch = 0.5f;  // edges that meet are not an overlap
    return a.x + kTouch < b.x + b.w && b.x + kTouch < a.x + a.w && a.y + kTouch < b.y + b.h && b.y + kTouch < a.y + a.h;
}

// The controls a pointer could press now: shown, usable, answering a press at their middle.
// Areas that take a press anywhere behind the controls (the look drag, a tap-anywhere) are the
// ground the controls stand on, not controls beside them.
std::vector<UiNode> pressable(const std::vector<UiNode>& nodes) {
    std::vector<UiNode> out;
    for (const UiNode& n : nodes) {
        const Object& o = *n.object;
        const Button* b = o.get<Button>();
        const Slider* s = o.get<Slider>();
        if (!(b && b->accepts()) && !(s && s->interactable && s->activeAndEnabled())) continue;
        if (o.get<DragArea>() || o.get<UiRect>()->stretch.x) continue;
        const glm::vec2 mid{n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2};
        const UiNode* hit = hitTest(nodes, mid);
        if (!hit || (selfOrParent<Button>(hit->object) != b && hit->object != &o)) continue;
        out.push_back(n);
    }
    return out;
}

bool carries(const Object& control, const Object& o) {
    for (const Object* p = o.parent(); p; p = p->parent())
        if (p == &control) return true;
    return false;
}

CanvasRect grown(const CanvasRect& r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

// The gold ring round the button Enter presses, and its key badge, stand clear of every other
// control and of the key badges the others show by a gap a player sees: they never run into,
// nor nearly touch, the next button.
// Nor does anything the button carries (a mark of a cleared level, say) cover its key badge.
void checkFocusMarks(Engine& e, const std::vector<UiNode>& nodes, const std::vector<UiNode>& controls,
                     const std::string& where) {
    constexpr float kClear = 3;
    const UiState& ui = e.ui();
    for (const UiNode& a : controls) {
        if (!a.button || a.button != ui.focused()) continue;
        std::vector<std::pair<const char*, CanvasRect>> marks{{"focus ring", grown(a.rect, kFocusRingReach)}};
        if (const std::string key = ui.keyHint(*a.object); !key.empty()) {
            const CanvasRect badge = keyBadgeRect(a.rect, key);
            marks.push_back({"key badge", badge});
            for (const UiNode& n : nodes) {
                const bool drawn = (n.image && n.image->enabled() && n.image->color.a > 0) ||
                                   (n.panel && n.panel->enabled() && n.panel->color.a > 0);
                if (!drawn || n.object == a.object || !carries(*a.object, *n.object)) continue;
                EXPECT_FALSE(overlaps(badge, n.rect))
                    << where << ": " << n.object->name() << " covers the key badge of " << a.object->name();
            }
        }
        for (const auto& [what, mark] : marks)
            for (const UiNode& b : controls) {
                if (b.object == a.object) continue;
                EXPECT_FALSE(overlaps(mark, grown(b.rect, kClear)))
                    << where << ": the " << what << " of " << a.object->name() << " crowds " << b.object->name();
                if (const std::string key = ui.keyHint(*b.object); !key.empty()) {
                    EXPECT_FALSE(overlaps(mark, grown(keyBadgeRect(b.rect, key), kClear)))
                        << where << ": the " << what << " of " << a.object->name() << " crowds the key badge of "
                        << b.object->name();
                }
            }
    }
}

// The key badge a control shows does not run onto the control beside it.
void checkKeyBadges(Engine& e, const std::vector<UiNode>& controls, const std::string& where) {
    for (const UiNode& a : controls) {
        const std::string key = e.ui().keyHint(*a.object);
        if (key.empty()) continue;
        const CanvasRect badge = keyBadgeRect(a.rect, key);
        for (const UiNode& b : controls) {
            if (b.object == a.object) continue;
            EXPECT_FALSE(overlaps(badge, b.rect))
                << where << ": the key badge of " << a.object->name() << " lies on " << b.object->name();
        }
    }
}

// A panel or picture drawn over a control a player can use (a pointer presses it, it shows a
// key, or it is on the panel the keys work), or over its key badge, keeps clear of it or covers it whole: half a button, or a badge
// gone under a panel, is a control the player cannot read. The ground the controls stand on
// (drag areas, taps anywhere) is neither the control nor the cover.
void checkNothingHalfCovers(Engine& e, const std::vector<UiNode>& nodes, const std::vector<UiNode>& controls,
                            const std::string& where) {
    constexpr float kSeen = 0.3f;
    auto ground = [](const UiNode& n) { return n.object->get<DragArea>() || n.object->get<UiRect>()->stretch.x; };
    auto seen = [](const UiNode& n) {
        return (n.panel && n.panel->enabled() && n.panel->color.a >= kSeen) ||
               (n.image && n.image->enabled() && n.image->color.a >= kSeen);
    };
    auto inside = [](const CanvasRect& in, const CanvasRect& out) {
        return out.x <= in.x + 0.5f && out.y <= in.y + 0.5f && out.x + out.w + 0.5f >= in.x + in.w &&
               out.y + out.h + 0.5f >= in.y + in.h;
    };
    // The panel the keys work: the focused button's, else the one whose controls show keys.
    const FocusScope* front = e.ui().focused() ? selfOrParent<FocusScope>(&e.ui().focused()->object()) : nullptr;
    for (const UiNode& n : nodes)
        if (!front && n.button && !e.ui().keyHint(*n.object).empty()) front = selfOrParent<FocusScope>(n.object);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const UiNode& a = nodes[i];
        if (!a.button && !a.slider) continue;
        const std::string key = e.ui().keyHint(*a.object);
        const bool usable = (a.button && a.button->accepts()) ||
                            (a.slider && a.slider->interactable && a.slider->activeAndEnabled());
        const bool pressed = std::any_of(controls.begin(), controls.end(),
                                         [&](const UiNode& c) { return c.object == a.object; });
        const bool keyed = usable && front && selfOrParent<FocusScope>(a.object) == front;
        if ((!pressed && key.empty() && !keyed) || ground(a)) continue;
        std::vector<std::pair<const char*, CanvasRect>> parts{{"", a.rect}};
        if (!key.empty()) parts.push_back({"the key badge of ", keyBadgeRect(a.rect, key)});
        for (std::size_t j = i + 1; j < nodes.size(); ++j) {
            const UiNode& c = nodes[j];
            if (!seen(c) || ground(c) || c.object == a.object || carries(*a.object, *c.object) ||
                carries(*c.object, *a.object))
                continue;
            for (const auto& [what, r] : parts)
                EXPECT_FALSE(overlaps(r, c.rect) && !inside(r, c.rect))
                    << where << ": " << c.object->name() << " half covers " << what << a.object->name();
        }
    }
}

void check(Engine& e, const std::string& where) {
    const CanvasRect screen = e.ui().screenRect();
    const std::vector<UiNode> nodes = layoutUi(e.world());
    const std::vector<UiNode> controls = pressable(nodes);
    EXPECT_FALSE(controls.empty()) << where << ": nothing to press";
    if (std::getenv("CURBSIDE_LAYOUT_LIST"))
        for (const UiNode& n : controls) std::printf("%s: %s\n", where.c_str(), n.object->name().c_str());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const UiNode& a = controls[i];
        const CanvasRect& r = a.rect;
        EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= screen.w + 0.5f && r.y + r.h <= screen.h + 0.5f)
            << where << ": " << a.object->name() << " leaves the window";
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(overlaps(r, controls[j].rect))
                << where << ": " << a.object->name() << " overlaps " << controls[j].object->name();
        if (const AdNetwork* ads = e.service<AdNetwork>())
            for (const AdOverlay& ov : ads->overlays())
                if (ov.kind == AdOverlay::Kind::Banner || ov.kind == AdOverlay::Kind::MRec) {
                    EXPECT_FALSE(overlaps(r, ov.rect)) << where << ": the ad covers " << a.object->name();
                }
    }
    checkFocusMarks(e, nodes, controls, where);
    checkKeyBadges(e, controls, where);
    checkNothingHalfCovers(e, nodes, controls, where);
}

void press(Session& s, const std::string& name) {
    Object* o = s.engine().world().find(name);
    ASSERT_NE(o, nullptr) << name;
    ASSERT_TRUE(o->get<Button>()->click()) << name;
}

TEST(Layout, NoControlOverlapsAnotherOrLiesUnderAnAdAtAnyWindowShape) {
    auto atTheWheel = [](Engine&) {
        if (GameManager* gm = GameManager::Instance.get()) gm->changePersonToVehicleControl();
    };
    // At the wheel with one of the truck's work buttons up, as at a cargo stop or the yard.
    auto working = [&atTheWheel](Ref<Object> GameManager::*button) {
        return [&atTheWheel, button](Engine& e) {
            atTheWheel(e);
            if (GameManager* gm = GameManager::Instance.get()) setActive(gm->*button, true);
        };
    };
    // The mini games' controllers end a run by name.
    auto gameOver = [](Engine& e) {
        if (Object* gc = e.world().findWithTag("GameController")) gc->sendMessage("GameOver", 0.f);
    };
    const State states[] = {
        {"consent", "GDPR", {}, 1, {}, {}},
        {"menu", "Main_menu screen", {}, 6, {}, {}},
        {"mode selection", "Main_menu screen", {}, 6, {}, {}},
        {"level selection", "Main_menu screen", {"main_UI.isFromNext=true"}, 6, {}, {}},
        {"levels won", "Main_menu screen", {"main_UI.isFromNext=true"}, 6, {}, {}},
        {"settings", "Main_menu screen", {}, 6, {"show_setting_btn"}, {}},
        // An assist switched on, and the arrow up from BACK onto it: its tick and the ring's badge.
        {"settings on an assist", "Main_menu screen", {}, 6, {"show_setting_btn", "setABS_btn"},
         [](Engine& e) { e.input().pressKey("Up"); }},
        {"coins", "Main_menu screen", {}, 6, {"show_store_pannel_btn"}, {}},
        {"exit", "Main_menu screen", {}, 6, {"exit_btn"}, {}},
        {"intro", "Game_intro", {}, 30, {}, {}},
        {"instruction typing", "Game_Play", {}, 2, {}, {}},
        {"instruction", "Game_Play", {}, 8, {}, {}},
        {"on foot", "Game_Play", {}, 8, {"ok_btn"}, {}},
        {"driving with buttons", "Game_Play", {}, 8, {"ok_btn"}, atTheWheel},
        {"driving with the wheel", "Game_Play", {}, 8, {"ok_btn"}, atTheWheel},
        {"at a cargo stop", "Game_Play", {}, 8, {"ok_btn"}, working(&GameManager::pressBtn), 2},
        {"at the yard", "Game_Play", {}, 8, {"ok_btn"}, working(&GameManager::DumberDeAttactButton), 2},
        {"hook slider up", "Game_Play", {}, 8, {"ok_btn"}, working(&GameManager::hookSlider), 2},
        {"paused", "Game_Play", {}, 8, {"ok_btn", "pause_btn"}, {}},
        {"level end", "End level screen", {"GameManager.is_complete=true", "GameManager.i_score=500"}, 6, {}, {}},
        {"parking", "ParkingMode", {}, 6, {}, {}},
        {"parking paused", "ParkingMode", {}, 6, {"pause_btn"}, {}},
        {"chase", "CarChaseGame", {}, 6, {}, {}},
        {"chase shop", "CarChaseGame", {}, 6, {"openShop_btn"}, {}},
        {"chase paused", "CarChaseGame", {}, 6, {"StartGame_btn", "Pause_btn"}, {}},
        {"zigzag", "CS_Game", {}, 6, {}, {}},
        {"zigzag paused", "CS_Game", {}, 6, {"Pause_btn"}, {}},
        {"chase game over", "CarChaseGame", {}, 6, {"StartGame_btn"}, gameOver, 60},
        {"zigzag game over", "CS_Game", {}, 6, {}, gameOver, 60},
    };
    for (const Shape& shape : kShapes)
        for (const State& st : states) {
            const std::string where =
                std::string(st.name) + " at " + std::to_string(shape.w) + "x" + std::to_string(shape.h);
            SCOPED_TRACE(where);
            RunOptions o;
            o.seed = 1;
            o.scene = st.scene;
            o.ads = "ready";
            o.sets = {{"SelectMode", int32_t{2}}, {"SelectLevel", int32_t{2}}, {"result_gdpr", int32_t{0}}};
            // The menu opens on the mode selection after the intro story.
            if (std::string(st.name) == "mode selection") o.sets.push_back({"gameplay_intro", int32_t{1}});
            if (std::string(st.name) == "levels won") o.sets.push_back({"HighestLevel", int32_t{3}});
            // The steering the main menu's first start writes; the wheel where a state drives with it.
            o.sets.push_back(
                {"ControlSelect", int32_t{std::string(st.name).find("wheel") != std::string::npos ? 2 : 1}});
            for (const std::string& text : st.statics) {
                std::string err;
                auto s = parseStatic(text, err);
                ASSERT_TRUE(s) << err;
                o.statics.push_back(*s);
            }
            Session s(o);
            installAds(s, o.ads);
            const glm::vec2 screen = UiState::screenFor(shape.w, shape.h);
            s.engine().ui().setScreen(screen);
            if (AdNetwork* ads = s.engine().service<AdNetwork>()) ads->setScreen(screen);
            s.begin();
            while (s.realTime() < st.seconds) s.step();
            for (const std::string& c : st.clicks) {
                ASSERT_NO_FATAL_FAILURE(press(s, c));
                for (int i = 0; i < 60; ++i) s.step();
            }
            if (st.then) st.then(s.engine());
            for (int i = 0; i < st.framesAfter; ++i) s.step();
            check(s.engine(), where);
        }
}


const UiNode* nodeNamed(const std::vector<UiNode>& nodes, const std::string& name) {
    for (const UiNode& n : nodes)
        if (n.object->name() == name) return &n;
    return nullptr;
}

bool within(const Object* o, const Object* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// Whether something opaque of `cover`'s panel is drawn over the whole of `under`.
bool hiddenBy(const std::vector<UiNode>& nodes, const UiNode& under, const Object* cover) {
    bool past = false;
    for (const UiNode& n : nodes) {
        if (&n == &under) past = true;
        if (!past || !within(n.object, cover)) continue;
        const Panel* p = n.object->get<Panel>();
        const Image* i = n.object->get<Image>();
        const bool opaque = (p && p->enabled() && p->color.a >= 0.999f) || (i && i->enabled() && i->color.a >= 0.999f);
        const CanvasRect& a = n.rect;
        const CanvasRect& b = under.rect;
        if (opaque && a.x <= b.x && a.y <= b.y && a.x + a.w >= b.x + b.w && a.y + a.h >= b.y + b.h) return true;
    }
    return false;
}

// Panels that stand over others at once: nothing of the one below shows through or peeks out.
TEST(Layout, PanelsShownTogetherKeepApartOrHideWhatIsUnder) {
    for (const Shape& shape : kShapes) {
        const std::string at = " at " + std::to_string(shape.w) + "x" + std::to_string(shape.h);
        auto session = [&](const char* scene, std::vector<std::pair<std::string, int32_t>> sets,
                           std::vector<std::string> statics) {
            RunOptions o;
            o.seed = 1;
            o.scene = scene;
            for (auto& [k, v] : sets) o.sets.push_back({k, v});
            for (const std::string& text : statics) {
                std::string err;
                o.statics.push_back(*parseStatic(text, err));
            }
            auto s = std::make_unique<Session>(o);
            s->engine().ui().setScreen(UiState::screenFor(shape.w, shape.h));
            s->begin();
            return s;
        };
        {
            // The intro's skip question over the story bar.
            auto s = session("Game_intro", {}, {});
            for (int i = 0; i < 60; ++i) s->step();
            setActive(Ref<Object>(s->engine().world().findAny("SkipVideoPanel")), true);
            s->step();
            const std::vector<UiNode> nodes = layoutUi(s->engine().world());
            const UiNode* panel = nodeNamed(nodes, "SkipVideoPanel");
            const UiNode* bar = nodeNamed(nodes, "story_bar");
            ASSERT_TRUE(panel && bar) << at;
            EXPECT_FALSE(overlaps(panel->rect, bar->rect)) << "the skip panel over the story bar" << at;
        }
        {
            // Back from a level's next button after the intro: the level selection over the mode
            // selection.
            auto s = session("Main_menu screen", {{"gameplay_intro", 1}, {"SelectMode", 2}},
                             {"main_UI.isFromNext=true"});
            for (int i = 0; i < 4 * 60; ++i) s->step();
            const std::vector<UiNode> nodes = layoutUi(s->engine().world());
            const Object* levels = s->engine().world().find("level_selection_panel");
            ASSERT_NE(levels, nullptr) << at;
            int cards = 0;
            for (const UiNode& n : nodes)
                if (n.object->name().rfind("modeSelection_btn[", 0) == 0 && n.button) {
                    ++cards;
                    EXPECT_TRUE(hiddenBy(nodes, n, levels)) << n.object->name() << " shows through" << at;
                }
            EXPECT_GT(cards, 0) << "the mode selection is up under it" << at;
        }
        // The mini games' shops over the screen that opened them: no button of that screen shows
        // through the shop's card (one that runs out past its edge lies under the dim around it).
        struct Shop {
            const char* scene;
            std::vector<const char*> clicks;
            const char* shop;
            const char* under;
        };
        for (const Shop& sh : {Shop{"CarChaseGame", {"openShop_btn"}, "shopMenu", "startCanvas"},
                               Shop{"CS_Game", {"Pause_btn", "openShop_btn"}, "vehicleShop", "pauseCanvas"}}) {
            auto s = session(sh.scene, {}, {});
            for (int i = 0; i < 60; ++i) s->step();
            for (const char* c : sh.clicks) {
                ASSERT_TRUE(s->engine().world().find(c)->get<Button>()->click()) << c << at;
                s->step();
            }
            const std::vector<UiNode> nodes = layoutUi(s->engine().world());
            const Object* shop = s->engine().world().find(sh.shop);
            const Object* under = s->engine().world().find(sh.under);
            ASSERT_TRUE(shop && under) << sh.scene << at;
            const CanvasRect screen = s->engine().ui().screenRect();
            auto underTheCard = [&](const UiNode& n) {
                return std::any_of(nodes.begin(), nodes.end(), [&](const UiNode& c) {
                    const CanvasRect& a = c.rect;
                    const CanvasRect& b = n.rect;
                    return within(c.object, shop) && a.w < screen.w && a.x <= b.x && a.y <= b.y &&
                           a.x + a.w >= b.x + b.w && a.y + a.h >= b.y + b.h;
                });
            };
            int covered = 0;
            for (const UiNode& n : nodes) {
                if (!n.button || !within(n.object, under) || !underTheCard(n)) continue;
                ++covered;
                EXPECT_TRUE(hiddenBy(nodes, n, shop)) << sh.scene << ": " << n.object->name() << " shows through" << at;
            }
            EXPECT_GT(covered, 0) << sh.scene << ": the shop stands over buttons" << at;
        }
    }
}

// Every coin total on screen stands beside the game's coin, the round gold piece with its "$",
// and the number keeps clear of it.
TEST(Layout, EveryCoinTotalShowsTheCoin) {
    struct Total {
        const char* scene;
        const char* label;
        std::vector<std::string> statics;
    };
    const Total totals[] = {{"Main_menu screen", "coins[0]", {}},
                            {"Game_Play", "CoinText", {}},
                            {"End level screen", "t_totalCoins", {"GameManager.is_complete=true"}},
                            {"ParkingMode", "coin_text", {}}};
    for (const Total& t : totals) {
        SCOPED_TRACE(t.scene);
        RunOptions o;
        o.seed = 1;
        o.scene = t.scene;
        o.sets = {{"SelectMode", int32_t{2}}, {"SelectLevel", int32_t{2}}};
        for (const std::string& text : t.statics) {
            std::string err;
            o.statics.push_back(*parseStatic(text, err));
        }
        Session s(o);
        s.begin();
        for (int i = 0; i < 3 * 60; ++i) s.step();
        const std::vector<UiNode> nodes = layoutUi(s.engine().world());
        const UiNode* total = nodeNamed(nodes, t.label);
        ASSERT_NE(total, nullptr);
        const UiNode* coin = nullptr;
        for (const UiNode& n : nodes) {
            const Image* img = n.object->get<Image>();
            if (n.object->parent() != total->object->parent() || !img || img->sprite != "circle") continue;
            for (const UiNode& m : nodes)
                if (m.object->parent() == n.object && m.object->get<Label>() && m.object->get<Label>()->text() == "$")
                    coin = &n;
        }
        ASSERT_NE(coin, nullptr) << "no coin beside " << t.label;
        const float textWidth = total->object->get<Label>()->fontSize * 0.6f *
                                static_cast<float>(total->object->get<Label>()->text().size());
        const Label::Align align = total->object->get<Label>()->align;
        const float textLeft = align == Label::Align::Left    ? total->rect.x
                               : align == Label::Align::Right ? total->rect.x + total->rect.w - textWidth
                                                              : total->rect.x + (total->rect.w - textWidth) / 2;
        EXPECT_GE(textLeft, coin->rect.x + coin->rect.w) << t.label << " runs into the coin";
    }
}

}  // namespace
}  // namespace cs::app
