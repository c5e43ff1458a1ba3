// The main menu, headless on the real scene builder: first panel, settings, mode and level
// selection, garage, upgrades, assists, coin panel and the hand-over to the play scenes.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "engine/visual.h"
#include "game/ads/admob_ads_manager.h"
#include "game/ads/new_in_app.h"
#include "game/career/game_manager.h"
#include "game/core/saved_keys.h"
#include "game/core/sound_manager.h"
#include "game/menus/item_selection.h"
#include "game/menus/main_ui.h"
#include "game/menus/mode_selection.h"
#include "game/menus/vehicle_upgrade.h"
#include "scenes/build_list.h"
#include "services/ad_network_fake.h"
#include "services/recording_analytics.h"
#include "services/vehicle_controller.h"
#include "support/ads_fixture.h"
#include "support/flow_fixture.h"

namespace cs::test {

// Shared fixture for the menu tests. A test first plants its saved keys, static flags and ad
// network, then opens the menu, because the scene reads them while it starts. After that it drives
// the menu with clicks and simulated time, and checks visible objects, saved values, logged events
// and ad calls. Opening the menu again within a test stands for the next menu start, since the
// saved state carries over.
class MainMenuTest : public FlowTest {
protected:
    // The ad manager as the first scene places it, started and initialised (no attribution).
    void withAds() {
        // The network has to be in place before the manager is added, and both before the menu
        // opens: openMenu() completes the network's initialisation only when it finds the service
        // registered.
        engine.provide<AdNetwork>(&net);
        addAdManager(engine);
    }
    // Loads the scene and runs one frame, so what the menu shows after a delay is still to come
    // when this returns. With ads in use, the first call also completes the pending network
    // initialisation and drops the calls recorded so far. On later calls the network is already
    // initialised and its record is kept, so a test that counts calls from a certain point clears
    // them itself.
    void openMenu() {
        engine.loadSceneNow(*engine.scenePosition("Main_menu screen"));
        frames(1);
        if (engine.service<AdNetwork>() && !net.initialized) {
            net.finishInit();
            net.calls.clear();
        }
    }
    // The menu as the intro story leaves it: straight on the mode selection.
    void openOnModes() {
        // Showing the mode panel sets this flag back to 0, so it is written before each opening. A
        // plain openMenu() afterwards leads to the main-menu panel again.
        keys::gameplay_intro.set(engine.state(), 1);
        openMenu();
    }
    // Reads the button's own flag, whether or not the button is on screen. The name must belong to
    // an object with a Button, as the result is dereferenced unchecked.
    bool interactable(const std::string& name) { return obj(name)->get<Button>()->interactable; }
    // An absent key reads as 0, so an expected 0 does not tell "never written" from "written as
    // 0".
    int32_t saved(const std::string& key) { return engine.state().getInt(key, 0); }
    float savedFloat(const std::string& key) { return engine.state().getFloat(key, 0.f); }
    SoundManager& sound() { return *SoundManager::Instance.get(); }
    // True if the event was recorded at any point since the list was last cleared. Order and
    // repeats do not matter here; tests that care about them compare analytics.names() as a whole.
    bool logged(const std::string& event) {
        auto n = analytics.names();
        return std::find(n.begin(), n.end(), event) != n.end();
    }
    // Waits for the scene change of a menu choice: nothing at 9.9 s, the scene at 10 s.
    void expectLoadAfterTenSeconds(const std::string& scene) {
        // The scene name is taken at the moment of the call, so this has to follow the click
        // directly. Any time run in between would shift the ten-second mark and fail one of the
        // two checks.
        const std::string before = engine.activeScene();
        seconds(9.9);
        EXPECT_EQ(engine.activeScene(), before);
        seconds(0.1);
        EXPECT_EQ(engine.activeScene(), scene);
    }
};

TEST_F(MainMenuTest, FreshInstallRevealsTheMainMenuWithSoundOnAndButtonSteering) {
    // One frame in, neither panel is up: the main-menu panel and its music come a second after the
    // start. The checks before seconds(1) pin what is already settled by then, namely the saved
    // defaults and the state of the settings objects.
    openMenu();
    EXPECT_FALSE(isShown("main_menu_panel"));
    EXPECT_FALSE(isShown("mode_selectionPanel"));
    EXPECT_EQ(saved("ControlSelect"), 1);
    EXPECT_EQ(saved("Sound"), 0);
    // The settings panel has not been opened yet, so the objects' own active flags are read here
    // instead of their visibility on screen.
    EXPECT_TRUE(obj("selected1")->activeSelf());
    EXPECT_FALSE(obj("selected2")->activeSelf());
    // "Sound" is 0 while the sound is on, and the object named soundOff is the button that
    // switches it off. It is therefore the active one of the pair when sound plays; pressing it
    // stores 1 and brings out sound_on.
    EXPECT_TRUE(obj("soundOff")->activeSelf());
    EXPECT_FALSE(obj("sound_on")->activeSelf());
    EXPECT_EQ(engine.audio().listenerVolume(), 1.f);
    EXPECT_FALSE(sound().mainMenuBgMusic.get()->isPlaying());

    seconds(1);
    EXPECT_TRUE(isShown("main_menu_panel"));
    EXPECT_FALSE(isShown("loading_panel"));
    EXPECT_TRUE(sound().mainMenuBgMusic.get()->isPlaying());
    EXPECT_EQ(obj("slider")->get<Slider>()->value(), 1.f);
    EXPECT_EQ(text("coins[0]"), "0");
    // The garage and the upgrade panel wrote their first-run values.
    EXPECT_EQ(saved("BuyItem1"), 1);
    EXPECT_EQ(saved("SelectIem"), 0);
    // Each truck has a current load capacity and a limit it can be upgraded to. Truck 1 starts at
    // 1500 of 3000, which the garage shows as "1500/3000" with the bar half full; truck 2 starts
    // at 3000 of 5000.
    EXPECT_EQ(savedFloat("SetTruck1CurrentCapacity"), 1500.f);
    EXPECT_EQ(savedFloat("SetTruck1Capacity"), 3000.f);
    EXPECT_EQ(savedFloat("SetTruck2CurrentCapacity"), 3000.f);
    EXPECT_EQ(savedFloat("SetTruck2Capacity"), 5000.f);
    EXPECT_EQ(saved("SetCapacity"), 1);
    EXPECT_EQ(savedFloat("Volume"), 1.f);
    for (const char* assist : {"SetABS", "SetESP", "SetTCS"}) EXPECT_EQ(saved(assist), 0) << assist;
    for (const char* tick : {"abs_tick", "esp_tick", "tcs_tick"}) EXPECT_FALSE(obj(tick)->activeSelf()) << tick;
}

TEST_F(MainMenuTest, FromTheIntroTheMenuOpensOnTheModesAndNextTimeOnTheMainMenu) {
    openOnModes();
    EXPECT_TRUE(isShown("mode_selectionPanel"));
    EXPECT_TRUE(isShown("MainCanvas"));
    EXPECT_TRUE(isShown("Garage"));
    EXPECT_TRUE(isShown("items[0]"));
    // The camera behind the mode panel is cleared with the colour of the main sky material, so the
    // two are compared with each other and no fixed colour is written down here.
    EXPECT_EQ(obj("MenuCamera")->get<Camera>()->clearColor, NewInApp::instance.get()->Sky_main->color);
    auto* scroll = obj("scrollAnim")->get<SimpleAnimation>();
    EXPECT_TRUE(scroll->isPlaying());
    // The mode panel being shown sends the next menu start to the main-menu panel.
    EXPECT_EQ(saved("gameplay_intro"), 0);
    // The scroll animation is still running after the opening frame plus 3.0 s and has ended 0.1 s
    // later. The same wait takes the test well past the one-second mark at which the main-menu
    // panel would appear on an ordinary start, so its absence below is meaningful.
    seconds(3.0);
    EXPECT_TRUE(scroll->isPlaying());
    seconds(0.1);
    EXPECT_FALSE(scroll->isPlaying());
    EXPECT_FALSE(isShown("main_menu_panel"));

    // Opened without setting the flag again, so this start depends on the 0 that the mode panel
    // stored.
    openMenu();
    seconds(1);
    EXPECT_TRUE(isShown("main_menu_panel"));
    EXPECT_FALSE(isShown("mode_selectionPanel"));
}

TEST_F(MainMenuTest, PlayWritesTheIntroFlagAndLoadsTheIntroTenSecondsLater) {
    openMenu();
    seconds(1);
    ASSERT_TRUE(click("play_btn"));
    // The flag is stored at the click, ten seconds before the intro loads. It is the value with
    // which openOnModes() begins, so a menu start after the intro lands on the modes.
    EXPECT_EQ(saved("gameplay_intro"), 1);
    EXPECT_TRUE(isShown("loading_panel"));
    EXPECT_TRUE(logged("main_menu_play"));
    expectLoadAfterTenSeconds("Game_intro");
}

TEST_F(MainMenuTest, NextLevelFlagOpensTheLevelSelectionWithTheNewProgress) {
    // With a highest level of 4, buttons 0 to 3 carry the cleared mark, button 4 is open and
    // unmarked, button 5 offers a video, and button 6 is the first locked one.
    keys::HighestLevel.set(engine.state(), 4);
    keys::modeSelected_is.set(engine.state(), 1);
    // This flag is a static, not a saved key, so it outlives the scene load. The menu start
    // consumes it, as the check after openMenu() shows, and it must be set again before each
    // opening that should land on a level list.
    main_UI::isFromNext = true;
    openMenu();
    EXPECT_FALSE(main_UI::isFromNext);
    EXPECT_TRUE(isShown("level_selection_panel"));
    EXPECT_TRUE(isShown("carrer_level"));
    EXPECT_TRUE(isShown("clear_btns[3]"));
    EXPECT_FALSE(isShown("clear_btns[4]"));
    EXPECT_TRUE(interactable("level_btn[4]"));
    EXPECT_TRUE(isShown("WatchAd_btns[5]"));
    EXPECT_TRUE(isShown("lock_btns[6]"));
    EXPECT_FALSE(interactable("level_btn[6]"));
    EXPECT_TRUE(sound().mainMenuBgMusic.get()->isPlaying());
    // "gameplay_intro" 0 still brings the main-menu panel over it a second later.
    seconds(1);
    EXPECT_TRUE(isShown("main_menu_panel"));

    ASSERT_TRUE(click("backFromLevelSelection_btn"));
    EXPECT_FALSE(isShown("level_selection_panel"));
    EXPECT_TRUE(isShown("mode_selectionPanel"));
    EXPECT_TRUE(logged("level_selection_back"));
}

TEST_F(MainMenuTest, CareerChoiceGoesThroughTheGarageAndTheLevelListToPlay) {
    openOnModes();
    ASSERT_TRUE(click("modeSelection_btn[2]"));
    EXPECT_EQ(saved("SelectMode"), 2);
    // Two keys come from one choice: "SelectMode" is the mode that will be played, while
    // "modeSelected_is" tells the level selection which list to show, 1 for career and 2 for
    // parking.
    EXPECT_EQ(saved("modeSelected_is"), 1);
    EXPECT_FALSE(isShown("mode_selectionPanel"));
    EXPECT_TRUE(isShown("gerage"));
    EXPECT_TRUE(isShown("loading_panel"));
    // Here the loading panel covers the garage for ten seconds without a scene change. The garage
    // is already active underneath, so the test checks that the cover goes and the scene name
    // stays the same.
    seconds(9.9);
    EXPECT_TRUE(isShown("loading_panel"));
    seconds(0.1);
    EXPECT_FALSE(isShown("loading_panel"));
    EXPECT_EQ(engine.activeScene(), "Main_menu screen");

    // The garage of a fresh install.
    EXPECT_TRUE(isShown("items[0]"));
    EXPECT_FALSE(isShown("items[1]"));
    EXPECT_TRUE(isShown("select"));
    EXPECT_FALSE(isShown("buyBtn"));
    EXPECT_FALSE(isShown("lockImage"));
    EXPECT_FALSE(interactable("back_btn"));
    EXPECT_EQ(text("t_capacity"), "1500/3000");
    EXPECT_FLOAT_EQ(obj("imageFill")->get<Image>()->fillAmount, 0.5f);
    EXPECT_TRUE(interactable("upgradeButton"));

    ASSERT_TRUE(click("select"));
    EXPECT_FALSE(isShown("gerage"));
    EXPECT_TRUE(isShown("level_selection_panel"));
    EXPECT_TRUE(isShown("carrer_level"));
    EXPECT_FALSE(isShown("parking_level"));
    // No level is finished yet, so button 0 is open, button 1 can be opened by a video and locks
    // start at button 2.
    EXPECT_TRUE(interactable("level_btn[0]"));
    EXPECT_TRUE(isShown("WatchAd_btns[1]"));
    EXPECT_TRUE(isShown("lock_btns[2]"));

    ASSERT_TRUE(click("level_btn[0]"));
    EXPECT_EQ(saved("SelectLevel"), 1);
    EXPECT_TRUE(isShown("loading_panel"));
    expectLoadAfterTenSeconds("Game_Play");
    EXPECT_EQ(saved("SelectMode"), 2);
    EXPECT_EQ(saved("SelectLevel"), 1);
    EXPECT_EQ(saved("SelectIem"), 0);
    // The whole list is compared, which also fixes the order and shows that choosing the truck in
    // between logs nothing.
    const std::vector<std::string> events = {"mode_selection_career_mode", "level_selection_level_1"};
    EXPECT_EQ(analytics.names(), events);
}

TEST_F(MainMenuTest, ALevelFromTheCareerListIsPlayedAsACareerLevelWhateverCameBefore) {
    // A fresh player going GARAGE -> SELECT, and one back from a free-mode game.
    for (int32_t before : {0, 1}) {
        SCOPED_TRACE(before);
        // The route through GARAGE skips the mode panel, so nothing before the level button writes
        // the mode. That button must store career mode itself, or the play scene would start with
        // the leftover 0 or 1. The value is planted anew in each round because the previous round
        // leaves 2 behind.
        keys::SelectMode.set(engine.state(), before);
        openMenu();
        seconds(1);
        ASSERT_TRUE(click("goToGerageShop_btn"));
        ASSERT_TRUE(click("select"));
        ASSERT_TRUE(click("level_btn[0]"));
        EXPECT_EQ(saved("SelectMode"), 2);
        expectLoadAfterTenSeconds("Game_Play");
        // One frame is run in the play scene before its manager is read, to confirm that the saved
        // choice arrived there: mode 2 and level 1, levels being counted from 1 while the buttons
        // count from 0.
        frames(1);
        ASSERT_TRUE(GameManager::Instance);
        EXPECT_EQ(GameManager::Instance.get()->i_mode, 2);
        EXPECT_EQ(GameManager::Instance.get()->i_level, 1);
    }
}

// Only 2 and 3 lead to the garage and choose a level list. The other values tried, including 0 and
// 7, are stored as they come but handled like free mode: its event, and the play scene ten seconds
// later.
TEST_F(MainMenuTest, ModeValuesPickTheNextScreenAndTheEvent) {
    struct Case {
        int val;
        bool garage;
        int listKey;  // "modeSelected_is" after the choice (9: untouched)
        const char* event;
    };
    const Case cases[] = {{1, false, 9, "mode_selection_free_mode"},
                          {2, true, 1, "mode_selection_career_mode"},
                          {3, true, 2, "mode_selection_parking_mode"},
                          {0, false, 9, "mode_selection_free_mode"},
                          {7, false, 9, "mode_selection_free_mode"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.val);
        analytics.events.clear();
        // 9 is neither of the two list values, so finding it afterwards proves that the choice
        // left the key alone.
        keys::modeSelected_is.set(engine.state(), 9);
        openOnModes();
        // Called on the component, not through a button, so that values such as 0 and 7 can be
        // passed too.
        obj("ModeSelection")->get<ModeSelection>()->modeSelection(c.val);
        EXPECT_EQ(saved("SelectMode"), c.val);
        EXPECT_EQ(saved("modeSelected_is"), c.listKey);
        EXPECT_EQ(isShown("gerage"), c.garage);
        EXPECT_EQ(analytics.names(), std::vector<std::string>{c.event});
        if (c.garage) {
            // Half a second beyond the usual ten, so a scene change wrongly started along with the
            // garage would have happened by now.
            seconds(10.5);
            EXPECT_EQ(engine.activeScene(), "Main_menu screen");
        } else {
            expectLoadAfterTenSeconds("Game_Play");
        }
    }
}

TEST_F(MainMenuTest, ParkingListOpensFromTheSavedParkingLevel) {
    struct Case {
        int parkingLevel;
        int open;  // entries of the list open
    };
    // The saved level counts the open entries: 3 opens buttons 0, 1 and 2, and the locks start at
    // button 3. Values outside the list are held to its ends, so -4 opens none and INT_MAX opens
    // all 19.
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{19, 19}, Case{-4, 0}, Case{INT_MAX, 19}}) {
        SCOPED_TRACE(c.parkingLevel);
        keys::parkingLevel.set(engine.state(), c.parkingLevel);
        openOnModes();
        ASSERT_TRUE(click("modeSelection_btn[3]"));
        seconds(10);
        ASSERT_TRUE(click("select"));
        EXPECT_TRUE(isShown("parking_level"));
        EXPECT_FALSE(isShown("carrer_level"));
        // The separate select button above the numbered entries stays usable even when none of
        // them is open, as in the cases 0 and -4.
        EXPECT_TRUE(interactable("parkinglevel_select_btn"));
        for (int k = 0; k < 19; ++k) {
            const std::string b = "parkinglevel_btn[" + std::to_string(k) + "]";
            EXPECT_EQ(interactable(b), k < c.open) << b;
            EXPECT_EQ(isShown("parkinglock_btns[" + std::to_string(k) + "]"), k >= c.open) << b;
        }
    }
}

TEST_F(MainMenuTest, ChoosingAnEarlierParkingLevelStoresItAndLoadsParking) {
    keys::parkingLevel.set(engine.state(), 5);
    // The list value 2 together with isFromNext brings the menu up directly on the parking list,
    // without going through the modes and the garage.
    keys::modeSelected_is.set(engine.state(), 2);
    main_UI::isFromNext = true;
    openMenu();
    ASSERT_TRUE(click("parkinglevel_btn[1]"));
    // Button 1 is level 2. The choice overwrites the saved progress of 5 in the same key, so going
    // back to an earlier level also lowers what the list opens next time.
    EXPECT_EQ(saved("parkingLevel"), 2);
    EXPECT_TRUE(logged("level_selection_parking_2"));
    expectLoadAfterTenSeconds("ParkingMode");
}

TEST_F(MainMenuTest, CareerButtonsFollowTheHighestLevel) {
    struct Case {
        int hl;
        int cleared;  // buttons 0..cleared-1 show the cleared mark
        int watch;    // button with the watch-video offer, or -1
        int firstLocked;
    };
    // For a highest level h within the list, buttons below h are cleared, h itself is open, h + 1
    // has the video offer and h + 2 starts the locks: 5 gives 5, 6 and 7. At 28 the offer falls on
    // the last button, 29, and no lock remains. At 29 there is nothing left to offer. Negative
    // values lock the whole list, level 0 included, and INT_MAX counts as all 30 cleared, so h + 1
    // must not be allowed to overflow.
    const Case cases[] = {{0, 0, 1, 2},   {5, 5, 6, 7},          {28, 28, 29, 30},   {29, 29, -1, 30},
                          {-3, 0, -1, 0}, {INT_MAX, 30, -1, 30}, {INT_MIN, 0, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hl);
        keys::HighestLevel.set(engine.state(), c.hl);
        keys::modeSelected_is.set(engine.state(), 1);
        // Set inside the loop because each menu start consumes it; otherwise the second case would
        // not open the level list.
        main_UI::isFromNext = true;
        openMenu();
        for (int i = 0; i < 30; ++i) {
            const std::string n = "[" + std::to_string(i) + "]";
            EXPECT_EQ(isShown("clear_btns" + n), i < c.cleared) << i;
            EXPECT_EQ(isShown("WatchAd_btns" + n), i == c.watch) << i;
            EXPECT_EQ(isShown("lock_btns" + n), i >= c.firstLocked) << i;
            EXPECT_EQ(interactable("level_btn" + n), i < c.firstLocked) << i;
        }
    }
}

TEST_F(MainMenuTest, SettingsSoundComesBackOnAtTheNextMenuStart) {
    openMenu();
    seconds(1);
    ASSERT_TRUE(click("show_setting_btn"));
    EXPECT_TRUE(isShown("setting_panel"));
    EXPECT_TRUE(logged("main_menu_setting"));
    ASSERT_TRUE(click("soundOff"));
    EXPECT_EQ(saved("Sound"), 1);
    EXPECT_EQ(engine.audio().listenerVolume(), 0.f);
    EXPECT_TRUE(isShown("sound_on"));
    EXPECT_FALSE(isShown("soundOff"));
    ASSERT_TRUE(click("sound_on"));
    EXPECT_EQ(saved("Sound"), 0);
    EXPECT_EQ(engine.audio().listenerVolume(), 1.f);
    // The sound is left off on purpose, so that the next start has something to undo.
    ASSERT_TRUE(click("soundOff"));

    openMenu();
    EXPECT_EQ(saved("Sound"), 0);
    EXPECT_EQ(engine.audio().listenerVolume(), 1.f);
    EXPECT_TRUE(obj("soundOff")->activeSelf());
}

TEST_F(MainMenuTest, SoundOffAndTheVolumeLastThroughPlayUntilTheNextMenuStart) {
    openMenu();
    seconds(1);
    ASSERT_TRUE(click("show_setting_btn"));
    ASSERT_TRUE(click("soundOff"));
    // Set while the sound is off: the volume is a separate saved value, and unlike the sound flag
    // it must survive the next menu start.
    obj("slider")->get<Slider>()->setValue(0.2f);

    // The play scene brings its own sound-service copy, which gives way and changes nothing.
    keys::SelectMode.set(engine.state(), 2);
    // The play scene takes its mode and level from the save, so both are planted before it is
    // loaded directly, without the menu's ten-second wait.
    keys::SelectLevel.set(engine.state(), 2);
    engine.loadSceneNow(*engine.scenePosition("Game_Play"));
    seconds(5);
    EXPECT_EQ(saved("Sound"), 1);
    EXPECT_FLOAT_EQ(savedFloat("Volume"), 0.2f);
    // Dismissing this dialog takes the play scene to the point where its music would be heard, so
    // the silence checked next comes from the saved flag.
    ASSERT_TRUE(click("ok_btn"));
    frames(1);
    EXPECT_FALSE(sound().gamePlayBgMusic.get()->isPlaying()) << "sound is off";

    openMenu();
    seconds(1);
    EXPECT_EQ(saved("Sound"), 0) << "the menu switches it on again";
    EXPECT_FLOAT_EQ(savedFloat("Volume"), 0.2f);
    EXPECT_FLOAT_EQ(obj("slider")->get<Slider>()->value(), 0.2f);
    EXPECT_FLOAT_EQ(sound().mainMenuBgMusic.get()->volume, 0.2f);
}

TEST_F(MainMenuTest, SettingsSteeringUnitAndVolume) {
    openMenu();
    seconds(1);
    ASSERT_TRUE(click("show_setting_btn"));

    ASSERT_TRUE(click("contrel_set_btn[2]"));
    EXPECT_EQ(saved("ControlSelect"), 2);
    EXPECT_FALSE(isShown("selected1"));
    EXPECT_TRUE(isShown("selected2"));
    // 5 is passed directly to show that the steering choice is stored as given, without a range
    // check, and that the mark already on selected2 stays there.
    obj("main_UI")->get<main_UI>()->contrel_set(5);
    EXPECT_EQ(saved("ControlSelect"), 5);
    EXPECT_TRUE(isShown("selected2"));

    auto& vehicles = VehicleSettings::of(engine);
    ASSERT_TRUE(click("Set_Unit_btn"));
    EXPECT_EQ(saved("SetUnits"), 1);
    EXPECT_EQ(vehicles.speedUnit, SpeedUnit::Mph);
    EXPECT_TRUE(isShown("mph"));
    EXPECT_FALSE(isShown("kmph"));
    ASSERT_TRUE(click("Set_Unit_btn"));
    EXPECT_EQ(saved("SetUnits"), 0);
    EXPECT_EQ(vehicles.speedUnit, SpeedUnit::Kmh);
    EXPECT_TRUE(isShown("kmph"));
    // A press swaps 0 and 1. Any other stored unit, here 4, is left as it is instead of being
    // forced back to a known one.
    keys::SetUnits.set(engine.state(), 4);
    ASSERT_TRUE(click("Set_Unit_btn"));
    EXPECT_EQ(saved("SetUnits"), 4);

    // 0.25 has an exact binary form, so the saved value and the music volume can be compared for
    // equality.
    obj("slider")->get<Slider>()->setValue(0.25f);
    EXPECT_EQ(savedFloat("Volume"), 0.25f);
    EXPECT_EQ(sound().mainMenuBgMusic.get()->volume, 0.25f);

    ASSERT_TRUE(click("hide_setting_btn"));
    EXPECT_FALSE(isShown("setting_panel"));
    // A control value the menu never writes is read back with the default of 1 only when absent.
    openMenu();
    EXPECT_EQ(saved("ControlSelect"), 5);
}

// Both choices are planted before the menu opens, so the labels must come from the save and not
// from a press. The two switches treat an unknown value differently: the map button turns 7 into
// 1, while the unit button leaves a 4 untouched.
TEST_F(MainMenuTest, TheMiniMapAndSpeedUnitChoicesAreShownFromTheSaveAndFlippedInTheSettings) {
    keys::MinimapHeadingUp.set(engine.state(), 1);  // chosen by a tap on the map in play
    keys::SetUnits.set(engine.state(), 1);          // mph, chosen at an earlier menu visit
    openMenu();
    seconds(1);
    ASSERT_TRUE(click("show_setting_btn"));
    EXPECT_TRUE(isShown("mph"));
    EXPECT_FALSE(isShown("kmph"));
    EXPECT_TRUE(isShown("minimapHeadingUp"));
    EXPECT_FALSE(isShown("minimapNorthUp"));
    ASSERT_TRUE(click("minimapHeading_btn"));
    EXPECT_EQ(saved("MinimapHeadingUp"), 0);
    EXPECT_TRUE(isShown("minimapNorthUp"));
    EXPECT_FALSE(isShown("minimapHeadingUp"));
    ASSERT_TRUE(click("minimapHeading_btn"));
    EXPECT_EQ(saved("MinimapHeadingUp"), 1);
    // A value the game never writes reads as north-up, and a press makes it heading-up.
    keys::MinimapHeadingUp.set(engine.state(), 7);
    openMenu();
    seconds(1);
    ASSERT_TRUE(click("show_setting_btn"));
    EXPECT_TRUE(isShown("minimapNorthUp"));
    ASSERT_TRUE(click("minimapHeading_btn"));
    EXPECT_EQ(saved("MinimapHeadingUp"), 1);
}

TEST_F(MainMenuTest, AssistTogglesStoreAndShowTheirState) {
    keys::SetESP.set(engine.state(), 1);
    // A tick stands for exactly 1. The planted 3 therefore shows no tick, although it is not 0.
    keys::SetTCS.set(engine.state(), 3);
    openMenu();
    EXPECT_FALSE(obj("abs_tick")->activeSelf());
    EXPECT_TRUE(obj("esp_tick")->activeSelf());
    EXPECT_FALSE(obj("tcs_tick")->activeSelf());
    seconds(1);
    ASSERT_TRUE(click("show_setting_btn"));
    ASSERT_TRUE(click("setABS_btn"));
    EXPECT_EQ(saved("SetABS"), 1);
    EXPECT_TRUE(isShown("abs_tick"));
    ASSERT_TRUE(click("setABS_btn"));
    EXPECT_EQ(saved("SetABS"), 0);
    EXPECT_FALSE(isShown("abs_tick"));
    ASSERT_TRUE(click("setESP_btn"));
    EXPECT_EQ(saved("SetESP"), 0);
    // A stored value other than 0 or 1 is left alone.
    ASSERT_TRUE(click("setTCS_btn"));
    EXPECT_EQ(saved("SetTCS"), 3);
}

TEST_F(MainMenuTest, PanelsOpenAndCloseAndPagesOpen) {
    openMenu();
    seconds(1);
    struct Case {
        const char* open;
        const char* panel;
        const char* close;
        const char* event;  // "" for none
    };
    const Case cases[] = {
        {"show_store_pannel_btn", "store_pannel", "back_from_store_pannel_btn", ""},
        {"show_WATCHVideoPanel_btn", "watch_video_panel", "back_from_watch_video_btn", ""},
        {"show_daily_reward_btn", "daily_reward_landscape", "closeCalendar_btn", "main_menu_daily_reward"},
        {"goToGerageShop_btn", "gerage", "BackFromGerageShop_btn", "main_menu_garage_shop"},
        {"exit_btn", "exit_panel", "no_btn", ""},
    };
    // Each panel is opened from the main menu and closed before the next one, so every round
    // starts from, and must return to, the main-menu panel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        ASSERT_TRUE(click(c.open));
        EXPECT_TRUE(isShown(c.panel));
        // An empty string has its terminator as first character, so this skips the rows without an
        // event.
        if (*c.event) {
            EXPECT_TRUE(logged(c.event));
        }
        ASSERT_TRUE(click(c.close));
        EXPECT_FALSE(isShown(c.panel));
        EXPECT_TRUE(isShown("main_menu_panel"));
    }

    ASSERT_TRUE(click("rate_us_btn"));
    ASSERT_TRUE(click("more_game_btn"));
    ASSERT_TRUE(click("privacy_policy_btn"));
    // Compared as a list, so the pages must have been opened in the order of the three clicks
    // above, and no other page along with them.
    const std::vector<std::string> pages = {cfg.storePageOfThisGame(), cfg.developerPage, cfg.privacyPolicyPage};
    EXPECT_EQ(engine.device().openedPages(), pages);
    EXPECT_TRUE(logged("main_menu_rate_us"));
    EXPECT_TRUE(logged("main_menu_more_games"));
    EXPECT_TRUE(logged("main_menu_privacy_policy"));

    ASSERT_TRUE(click("exit_btn"));
    ASSERT_TRUE(click("yes_btn"));
    EXPECT_TRUE(engine.device().quitRequested());
    EXPECT_TRUE(logged("main_menu_exit"));
}

TEST_F(MainMenuTest, OfflineNothingIsLoggedAndEveryButtonStillWorks) {
    // Set before the menu opens, so the whole route is walked offline. It is the same route that
    // logs two events in the career test; here the list must stay empty while each step still
    // works.
    engine.device().setReachability(Reachability::Offline);
    openOnModes();
    ASSERT_TRUE(click("modeSelection_btn[2]"));
    seconds(10);
    ASSERT_TRUE(click("select"));
    ASSERT_TRUE(click("level_btn[0]"));
    expectLoadAfterTenSeconds("Game_Play");
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(MainMenuTest, SideGamesLoadByNameAfterTheCover) {
    // The entries of a braced list must share one type to be looped over. Each std::tuple deduces
    // three const char* members from its literals, so both rows agree.
    for (const auto& [button, scene, event] : {std::tuple{"ChaseGame_btn", "CarChaseGame", "mode_selection_ChaseGame"},
                                               std::tuple{"ZigZagGame_btn", "CS_Game", "mode_selection_ZigZagGame"}}) {
        SCOPED_TRACE(button);
        // The previous round ended in another scene and the mode panel reset its flag, so the menu
        // is opened on the modes again for each game.
        openOnModes();
        ASSERT_TRUE(click(button));
        EXPECT_TRUE(logged(event));
        EXPECT_TRUE(isShown("loading_panel"));
        expectLoadAfterTenSeconds(scene);
    }
}

TEST_F(MainMenuTest, DailyGiftClaimIsToldAndAddedUp) {
    openMenu();
    seconds(1);
    ASSERT_TRUE(click("show_daily_reward_btn"));
    EXPECT_TRUE(isShown("daily_reward"));
    EXPECT_TRUE(isShown("daily_reward_landscape"));
    EXPECT_FALSE(interactable("dayButtons[1]"));
    // The day open now has the focus: Enter claims it.
    frames(1);
    const Button* f = engine.ui().focused();
    // With nothing focused an empty name is compared, so the test stops with a readable failure
    // instead of dereferencing null.
    ASSERT_EQ(f ? f->object().name() : "", "dayButtons[0]");
    engine.input().pressKey("Return");
    engine.input().releaseKey("Return");
    frames(1);
    EXPECT_TRUE(isShown("rewardPanel"));
    EXPECT_EQ(text("rewardText"), "You got 100 Coins!");
    EXPECT_EQ(saved("deathcash"), 100);
    EXPECT_EQ(saved("TotalCash"), 100);
    EXPECT_EQ(text("coins[0]"), "100");
    EXPECT_TRUE(isShown("claimedMarks[0]"));
    // The second click on the same day must be refused. The unchanged sum after it shows that the
    // gift is paid once.
    EXPECT_FALSE(click("dayButtons[0]"));
    EXPECT_EQ(saved("deathcash"), 100);
}

// ---- Garage ---------------------------------------------------------------------------------

class GarageTest : public MainMenuTest {
protected:
    // The balance is saved before the menu opens, so the coin labels start from it. The ASSERT
    // leaves only this helper when it fails, as in any void function under GoogleTest; the calling
    // test runs on with a failure recorded.
    void openGarage(int cash) {
        keys::TotalCash.set(engine.state(), cash);
        openMenu();
        seconds(1);
        ASSERT_TRUE(click("goToGerageShop_btn"));
    }
    // Fetched on each call, because opening the menu builds the scene again and a reference from
    // before would belong to the old one.
    item_selection& garage() { return *item_selection::instance.get(); }
};

TEST_F(GarageTest, BrowsingFixesTheArrowsAndShowsEachTruck) {
    openGarage(0);
    // The number of trucks comes from the garage itself, so these checks hold when trucks are
    // added. Two is the least that leaves a truck for sale next to the free one.
    const int n = garage().truckCount();
    ASSERT_GE(n, 2);
    EXPECT_FALSE(interactable("back_btn"));
    ASSERT_TRUE(click("next_btn"));
    EXPECT_EQ(item_selection::item_counter, 1);
    EXPECT_TRUE(interactable("back_btn"));
    EXPECT_TRUE(isShown("items[1]"));
    EXPECT_FALSE(isShown("items[0]"));
    EXPECT_TRUE(isShown("buyBtn"));
    EXPECT_TRUE(isShown("lockImage"));
    EXPECT_FALSE(isShown("select"));
    EXPECT_FALSE(isShown("upgradeButton"));
    EXPECT_EQ(text("cashBarText"), std::to_string(garage().price(1)));
    EXPECT_TRUE(isShown("Particles[0]"));
    seconds(1.5);
    EXPECT_FALSE(isShown("Particles[0]"));

    // One step has already been made, so n - 2 more clicks reach the last truck: with three
    // trucks, a single one.
    for (int i = 1; i < n - 1; ++i) ASSERT_TRUE(click("next_btn"));
    EXPECT_EQ(item_selection::item_counter, n - 1);
    EXPECT_FALSE(interactable("next_btn"));
    // Still on the last truck, the particles play again.
    garage().next_item();
    EXPECT_EQ(item_selection::item_counter, n - 1);
    EXPECT_TRUE(isShown("items[" + std::to_string(n - 1) + "]"));
    EXPECT_TRUE(isShown("Particles[1]"));

    ASSERT_TRUE(click("back_btn"));
    EXPECT_TRUE(interactable("next_btn"));
    while (item_selection::item_counter > 0) ASSERT_TRUE(click("back_btn"));
    EXPECT_FALSE(interactable("back_btn"));
    EXPECT_TRUE(isShown("select"));
    EXPECT_EQ(text("TruckPrice"), std::to_string(garage().price(0)) + " $");
}

TEST_F(GarageTest, BuyingTakesTheExactPriceOrShowsTheNotice) {
    openGarage(0);
    const int32_t price = garage().price(1);
    ASSERT_GT(price, 0);
    ASSERT_TRUE(click("next_btn"));
    // The balance is changed in the save after the garage has opened, so the purchase has to read
    // it at the moment of the click. One coin short must take nothing and leave the truck unowned.
    keys::TotalCash.set(engine.state(), price - 1);
    ASSERT_TRUE(click("buyBtn"));
    EXPECT_TRUE(isShown("not_enough_cash"));
    EXPECT_EQ(saved("TotalCash"), price - 1);
    // Purchase keys count trucks from 1 and the garage counts from 0, so "BuyItem2" belongs to the
    // truck at index 1.
    EXPECT_EQ(saved("BuyItem2"), 0);
    seconds(1);
    EXPECT_FALSE(isShown("not_enough_cash"));

    // A balance equal to the price is enough, and it is used up to exactly 0.
    keys::TotalCash.set(engine.state(), price);
    ASSERT_TRUE(click("buyBtn"));
    EXPECT_EQ(saved("TotalCash"), 0);
    EXPECT_EQ(saved("BuyItem2"), 1);
    EXPECT_EQ(text("coins[0]"), "0");
    EXPECT_TRUE(isShown("select"));
    EXPECT_TRUE(isShown("paintBtn"));
    EXPECT_TRUE(isShown("upgradeButton"));
    EXPECT_FALSE(isShown("lockImage"));
    EXPECT_FALSE(isShown("buyBtn"));
    EXPECT_EQ(text("t_capacity"), "3000/5000");

    ASSERT_TRUE(click("select"));
    EXPECT_EQ(saved("SelectIem"), 1);
    // The next garage start puts the chosen truck back to 0.
    openMenu();
    EXPECT_EQ(saved("SelectIem"), 0);
    EXPECT_EQ(item_selection::item_counter, 0);
}

// Browsing by keys: the focus stays on the arrow the player moved to while BUY and SELECT take
// turns under the trucks, and on it when it goes out of use at the end of the row, so Enter
// browses and never buys.
TEST_F(GarageTest, TheFocusStaysOnTheArrowWhileBrowsingByKeys) {
    // There is money for a purchase, so a focus that slipped onto BUY would really buy a truck and
    // show up in the balance and purchase checks below.
    openGarage(1000000);
    frames(1);
    auto press = [&](const char* key) {
        engine.input().pressKey(key);
        engine.input().releaseKey(key);
        frames(2);  // the press, and the frame that sees what it changed
    };
    auto focusName = [&] {
        const Button* f = engine.ui().focused();
        return f ? f->object().name() : std::string();
    };
    ASSERT_EQ(focusName(), "select");
    press("Up");
    // The number of presses is capped so that a focus that never arrives ends in the failed ASSERT
    // and not in an endless loop.
    for (int i = 0; i < 8 && focusName() != "next_btn"; ++i) press("Right");
    ASSERT_EQ(focusName(), "next_btn");
    const int n = garage().truckCount();
    // The loop runs one press beyond the last truck. With three trucks the counter reads 1, 2 and
    // again 2, and the focus must still be on the arrow, which by then is out of use.
    for (int i = 1; i <= n; ++i) {
        press("Return");
        EXPECT_EQ(item_selection::item_counter, std::min(i, n - 1));
        EXPECT_EQ(focusName(), "next_btn") << "after " << i << " presses";
    }
    EXPECT_FALSE(interactable("next_btn"));
    for (int i = 1; i < n; ++i) EXPECT_EQ(saved("BuyItem" + std::to_string(i + 1)), 0) << "bought truck " << i;
    EXPECT_EQ(saved("TotalCash"), 1000000);
    press("Left");
    for (int i = 0; i < 8 && focusName() != "back_btn"; ++i) press("Left");
    ASSERT_EQ(focusName(), "back_btn");
    // The mirror image going back, again with one press too many: three trucks give 1, 0 and 0.
    for (int i = n - 2; i >= -1; --i) {
        press("Return");
        EXPECT_EQ(item_selection::item_counter, std::max(i, 0));
        EXPECT_EQ(focusName(), "back_btn");
    }
    // Moved off, the arrow out of use is passed over.
    press("Down");
    EXPECT_NE(focusName(), "back_btn");
    // An empty name would mean that the focus was lost altogether, not moved to another button.
    EXPECT_NE(focusName(), "");
    press("Up");
    EXPECT_NE(focusName(), "back_btn");
}

// The price label speaks of the owned truck on show only: never a stale price beside a truck for
// sale, the price of a truck just bought, nothing on the free one.
TEST_F(GarageTest, ThePriceLabelFollowsTheOwnedTruckOnShow) {
    openGarage(0);
    const int32_t price = garage().price(1);
    ASSERT_EQ(garage().price(0), 0);
    EXPECT_FALSE(isShown("TruckPrice"));
    ASSERT_TRUE(click("next_btn"));
    ASSERT_TRUE(click("back_btn"));
    EXPECT_FALSE(isShown("TruckPrice")) << "the free truck";
    ASSERT_TRUE(click("next_btn"));
    EXPECT_FALSE(isShown("TruckPrice")) << "for sale: the price bar shows " << text("cashBarText");
    keys::TotalCash.set(engine.state(), price);
    ASSERT_TRUE(click("buyBtn"));
    EXPECT_TRUE(isShown("TruckPrice"));
    EXPECT_EQ(text("TruckPrice"), std::to_string(price) + " $");
    ASSERT_TRUE(click("back_btn"));
    EXPECT_FALSE(isShown("TruckPrice"));
    ASSERT_TRUE(click("next_btn"));
    EXPECT_EQ(text("TruckPrice"), std::to_string(price) + " $");
    // Text and visibility are checked separately, since a hidden label can still hold the text of
    // an earlier truck.
    EXPECT_TRUE(isShown("TruckPrice"));
}

TEST_F(GarageTest, OpeningThePaintPanelUnlocksEverySlotOfTheTruckOnShow) {
    openGarage(0);
    // Ownership is written straight into the save after the garage has opened; stepping to the
    // truck reads it again and brings out the paint button.
    engine.state().setInt("BuyItem2", 1);
    ASSERT_TRUE(click("next_btn"));
    ASSERT_TRUE(click("paintBtn"));
    EXPECT_TRUE(isShown("paintPanel"));
    EXPECT_FALSE(isShown("gerage"));
    const int slots = static_cast<int>(garage().unlockPaintButton.size());
    ASSERT_EQ(slots, 3);
    for (int p = 1; p <= slots; ++p) {
        // These keys count the truck from 0 and the paint slot from 1, so "Car1Lock1" is the first
        // slot of the second truck. "SelectCar2Color" below counts the same truck from 1.
        EXPECT_EQ(saved("Car1Lock" + std::to_string(p)), 1);
        EXPECT_FALSE(isShown("paintButtonLock[" + std::to_string(p - 1) + "]"));
    }
    EXPECT_EQ(saved("Car0Lock1"), 0);
    // Unlocking goes through the slots in turn and leaves the last one chosen. Slot p wears
    // material p, which is why 3 slots end on car2_mat[3]; material 0 is the truck's own paint and
    // has no slot here.
    EXPECT_EQ(saved("SelectCar2Color"), slots);
    auto* body = garage().truck2_body.at(0).get()->get<MeshRenderer>();
    EXPECT_EQ(body->materials[0], garage().car2_mat[3]);

    ASSERT_TRUE(click("change_color_btn[1]"));
    EXPECT_EQ(saved("SelectCar2Color"), 1);
    EXPECT_EQ(saved("SelectColor"), 1);
    EXPECT_EQ(body->materials[0], garage().car2_mat[1]);
    EXPECT_TRUE(isShown("paintBackButton"));
    ASSERT_TRUE(click("paintBackButton"));
    EXPECT_TRUE(isShown("gerage"));
    EXPECT_FALSE(isShown("paintPanel"));
}

TEST_F(GarageTest, TheMenuShowsEachTruckInItsSavedPaint) {
    struct Case {
        int32_t paint1, paint2;
        // The third case covers values past the end and below zero: 99 and -1 both leave the body
        // on material 0.
        int want1, want2;  // index into the paints; a paint that does not exist leaves the own one
    };
    const Case cases[] = {{2, 3, 2, 3}, {0, 1, 0, 1}, {99, -1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.paint1 << " " << c.paint2);
        keys::SelectCar1Color.set(engine.state(), c.paint1);
        keys::SelectCar2Color.set(engine.state(), c.paint2);
        openMenu();
        // Taken after openMenu(), so that the bodies and materials compared are those of the scene
        // just built.
        item_selection& g = garage();
        EXPECT_EQ(g.truck1_body.at(0).get()->get<MeshRenderer>()->materials[0], g.car1_mat[c.want1]);
        EXPECT_EQ(g.truck2_body.at(0).get()->get<MeshRenderer>()->materials[0], g.car2_mat[c.want2]);
    }
}

TEST_F(GarageTest, TrucksBeyondTheFirstTwoTakeNoPaint) {
    openGarage(0);
    // The third truck has no paint keys of its own. A colour change there still stores the general
    // "SelectColor", whatever the value, but must not touch the keys or the body of the first two.
    garage().show_item(2);
    auto* body0 = garage().truck1_body.at(0).get()->get<MeshRenderer>();
    const MaterialPtr before = body0->materials[0];
    for (int val : {2, 99, -1, INT_MAX}) {
        garage().change_color(val);
        EXPECT_EQ(saved("SelectColor"), val);
        EXPECT_EQ(saved("SelectCar1Color"), 0);
        EXPECT_EQ(saved("SelectCar2Color"), 0);
        EXPECT_EQ(body0->materials[0], before);
    }
    // A paint index that names no paint of truck 0 is stored, the body keeps its paint.
    garage().show_item(0);
    garage().change_color(99);
    EXPECT_EQ(saved("SelectCar1Color"), 99);
    EXPECT_EQ(body0->materials[0], before);
}

TEST_F(GarageTest, OutOfRangeTrucksFromAnyCallerAreHarmless) {
    openGarage(50000);
    // The values lie just below zero, past the last truck and at both ends of int, where a further
    // step up or down would overflow. After each one the actions that work on the truck on show
    // are run in turn, and an unchanged balance shows that none of them charged for a truck that
    // does not exist.
    for (int val : {-1, 5, 10, 11, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(val);
        garage().show_item(val);
        garage().select_vehicle(val);
        garage().buy_item();
        garage().change_color(1);
        garage().showPaintButton();
        obj("VehicheUpgarde")->get<VehicheUpgarde>()->upgradeTruck();
        EXPECT_EQ(saved("TotalCash"), 50000);
    }
    for (const char* key : {"BuyItem6", "BuyItem10"}) EXPECT_EQ(saved(key), 0) << key;
}

TEST_F(GarageTest, UpgradesRaiseCapacityInStepsUntilTheLimit) {
    // A step adds 500 of capacity for 500 coins, so 1500 coins pay for exactly the three steps
    // from 1500 to the limit of 3000. Balance and capacity run out together, and at the limit the
    // button goes out of use.
    openGarage(1500);
    EXPECT_EQ(text("t_capacity"), "1500/3000");
    for (const char* expected : {"2000/3000", "2500/3000", "3000/3000"}) {
        ASSERT_TRUE(click("upgradeButton"));
        EXPECT_EQ(text("t_capacity"), expected);
    }
    EXPECT_EQ(saved("TotalCash"), 0);
    EXPECT_EQ(text("coins[0]"), "0");
    EXPECT_EQ(savedFloat("SetTruck1CurrentCapacity"), 3000.f);
    EXPECT_FLOAT_EQ(obj("imageFill")->get<Image>()->fillAmount, 1.f);
    EXPECT_FALSE(interactable("upgradeButton"));
}

TEST_F(GarageTest, AnUpgradeOneCoinShortNamesTheMissingAmount) {
    // A step costs 500, so 499 leaves exactly one coin missing. Nothing may be taken and the
    // capacity must stay as it was.
    openGarage(499);
    ASSERT_TRUE(click("upgradeButton"));
    EXPECT_TRUE(isShown("Not_enough_Panel"));
    EXPECT_EQ(text("Not_enough_text"), "You Need 1 more Coins to Upgrade");
    EXPECT_EQ(saved("TotalCash"), 499);
    EXPECT_EQ(savedFloat("SetTruck1CurrentCapacity"), 1500.f);
    // This notice waits to be closed by hand, unlike the one for a truck that is too dear, which
    // is gone after a second.
    seconds(5);
    EXPECT_TRUE(isShown("Not_enough_Panel"));
    ASSERT_TRUE(click("closeNotEnough_btn"));
    EXPECT_FALSE(isShown("Not_enough_Panel"));
}

TEST_F(GarageTest, CapacityDisplaySurvivesSavedValuesThatAreNoNumbers) {
    // On a first run the menu fills in the capacities and sets this key to 1. Planting the 1
    // beforehand keeps it from replacing the odd values written below.
    keys::SetCapacity.set(engine.state(), 1);
    keys::SetTruck1CurrentCapacity.set(engine.state(), std::numeric_limits<float>::quiet_NaN());
    keys::SetTruck1Capacity.set(engine.state(), 0.f);
    openGarage(0);
    // Not-a-number is shown as 0, and a limit of 0 gives an empty bar instead of the result of a
    // division by zero.
    EXPECT_EQ(text("t_capacity"), "0/0");
    EXPECT_EQ(obj("imageFill")->get<Image>()->fillAmount, 0.f);
    // 1e30 is far beyond what an int can hold, so a plain conversion for the label would be
    // undefined. The test leaves the shown number open and checks the "/5000" after it and a bar
    // that stops at full.
    keys::SetTruck2CurrentCapacity.set(engine.state(), 1e30f);
    keys::SetTruck2Capacity.set(engine.state(), 5000.f);
    openGarage(0);
    garage().show_item(1);
    obj("VehicheUpgarde")->get<VehicheUpgarde>()->showCapacity();
    EXPECT_EQ(text("t_capacity").substr(text("t_capacity").size() - 5), "/5000");
    EXPECT_EQ(obj("imageFill")->get<Image>()->fillAmount, 1.f);
}

// ---- Rewarded videos ------------------------------------------------------------------------

TEST_F(MainMenuTest, MenuStartAsksForTheBannerAndARewardedVideo) {
    withAds();
    // The scene is loaded directly because openMenu() would complete the network's initialisation
    // and wipe the record in one go. Here the first start runs on an uninitialised network; the
    // second one, with a clean record, is the one that is counted.
    engine.loadSceneNow(*engine.scenePosition("Main_menu screen"));
    frames(1);
    net.finishInit();
    // A second menu start, with the manager initialised and nothing loaded yet.
    net.calls.clear();
    openMenu();
    EXPECT_EQ(net.count("load", AdFormat::Rewarded), 1);
    EXPECT_EQ(net.callsOf("createAdView").size(), 1u);
    // Reporting the banner as loaded is what lets it be shown; within the next four seconds
    // exactly one show call is expected.
    net.fireLoaded(AdFormat::Banner, cfg.bannerAdUnitId);
    seconds(4);
    EXPECT_EQ(net.callsOf("showAdView").size(), 1u);
    obj("main_UI")->get<main_UI>()->Mediationdebug();
    EXPECT_EQ(net.callsOf("debugger").size(), 1u);
}

TEST_F(MainMenuTest, FreeCoinsVideoGrantsTwoHundredOnceWhenWatched) {
    withAds();
    keys::TotalCash.set(engine.state(), 100);
    openMenu();
    seconds(1);
    ASSERT_TRUE(click("show_store_pannel_btn"));
    ASSERT_TRUE(click("callRewardedVideo_btn"));
    EXPECT_TRUE(isShown("rewardedUnavailable"));
    EXPECT_EQ(text("rewardedUnavailableText"),
              "Oops! Reward is not available check your internet connection or try again latter");
    EXPECT_EQ(net.count("show", AdFormat::Rewarded), 0);
    EXPECT_TRUE(logged("main_menu_watch_video"));
    ASSERT_TRUE(click("closeRewardedUnavailable_btn"));

    net.setReady(AdFormat::Rewarded, cfg.rewardedAdUnitId, true);
    ASSERT_TRUE(click("callRewardedVideo_btn"));
    // "giveReward" records what the video was started for, so the later reward callback knows what
    // to pay. 1 is the free coins, and the tests below meet 3 for the bonus, 4 for a paint and 5
    // for a level.
    EXPECT_EQ(saved("giveReward"), 1);
    EXPECT_EQ(net.count("show", AdFormat::Rewarded), 1);
    EXPECT_FALSE(isShown("rewardedUnavailable"));
    // Closed early: nothing.
    net.fireHidden(AdFormat::Rewarded, cfg.rewardedAdUnitId);
    EXPECT_EQ(saved("TotalCash"), 100);
    EXPECT_FALSE(isShown("rewardedUnavailable"));

    ASSERT_TRUE(click("callRewardedVideo_btn"));
    // The coins hang on the reward callback alone: a video that was merely hidden paid nothing
    // above, and this one takes the balance from 100 to 300.
    net.fireRewardReceived(cfg.rewardedAdUnitId);
    EXPECT_EQ(saved("TotalCash"), 300);
    EXPECT_TRUE(isShown("rewardedUnavailable"));
    EXPECT_EQ(text("rewardedUnavailableText"), "Congratulations! You Got 200 Coins");
    EXPECT_EQ(text("coins[0]"), "300");
    EXPECT_EQ(text("coins[1]"), "300");
}

TEST_F(MainMenuTest, PaintAndLevelVideosGrantThroughTheAdManager) {
    withAds();
    keys::modeSelected_is.set(engine.state(), 1);
    openOnModes();
    ASSERT_TRUE(click("modeSelection_btn[2]"));
    seconds(10);
    ASSERT_TRUE(click("paintBtn"));

    // No video: the notice for a second and nothing else.
    item_selection& g = *item_selection::instance.get();
    ASSERT_TRUE(click("change_color_btn[0]"));
    // Called directly with paint 2. Without a video neither the purpose nor the wanted paint may
    // be stored, or a later reward could be paid out as this paint.
    g.RewardPaint(2);
    EXPECT_TRUE(isShown("Ad_not"));
    EXPECT_EQ(saved("paintSelected"), 0);
    seconds(1);
    EXPECT_FALSE(isShown("Ad_not"));

    net.setReady(AdFormat::Rewarded, cfg.rewardedAdUnitId, true);
    g.RewardPaint(2);
    EXPECT_EQ(saved("giveReward"), 4);
    // The wanted paint is kept in the save while the video runs, and it becomes the truck's colour
    // only when the reward arrives.
    EXPECT_EQ(saved("paintSelected"), 2);
    net.fireRewardReceived(cfg.rewardedAdUnitId);
    EXPECT_EQ(saved("SelectCar1Color"), 2);
    EXPECT_EQ(g.truck1_body.at(0).get()->get<MeshRenderer>()->materials[0], g.car1_mat[2]);

    ASSERT_TRUE(click("paintBackButton"));
    ASSERT_TRUE(click("select"));
    EXPECT_TRUE(isShown("WatchAd_btns[1]"));
    ASSERT_TRUE(click("WatchAd_btns[1]"));
    EXPECT_EQ(saved("giveReward"), 5);
    net.fireRewardReceived(cfg.rewardedAdUnitId);
    // The reward raises the highest level from 0 to 1, and the list follows at once: button 0 gets
    // the cleared mark, button 1 opens, and the offer moves on to button 2, which loses its lock.
    EXPECT_EQ(saved("HighestLevel"), 1);
    EXPECT_TRUE(isShown("clear_btns[0]"));
    EXPECT_FALSE(isShown("WatchAd_btns[1]"));
    EXPECT_TRUE(isShown("WatchAd_btns[2]"));
    EXPECT_FALSE(isShown("lock_btns[2]"));
}

TEST_F(MainMenuTest, LevelUnlockWithoutAVideoShowsTheNoticeForASecond) {
    keys::modeSelected_is.set(engine.state(), 1);
    main_UI::isFromNext = true;
    openMenu();
    ASSERT_TRUE(click("WatchAd_btns[1]"));
    EXPECT_TRUE(isShown("Text_Ad"));
    // No video could be started, so no purpose may be left behind for a later reward to pay out.
    EXPECT_EQ(saved("giveReward"), 0);
    seconds(1);
    EXPECT_FALSE(isShown("Text_Ad"));
}

TEST_F(MainMenuTest, LeavingWithAnInterstitialShowsItNowOrFiveSecondsAfterALoad) {
    withAds();
    openMenu();
    seconds(1);
    ASSERT_TRUE(click("play_btn"));
    EXPECT_EQ(net.count("load", AdFormat::Interstitial), 1);
    EXPECT_EQ(net.count("show", AdFormat::Interstitial), 0);
    // Five seconds fall inside the ten-second wait for the intro, so the delayed interstitial
    // comes up before the scene changes.
    seconds(5);
    EXPECT_EQ(net.count("show", AdFormat::Interstitial), 1);

    net.setReady(AdFormat::Interstitial, cfg.interstitialAdUnitId, true);
    openOnModes();
    // Cleared after the menu has opened, so the counts below belong to the click alone: an
    // interstitial that is ready is shown at once and no load is asked for.
    net.calls.clear();
    ASSERT_TRUE(click("modeSelection_btn[1]"));
    EXPECT_EQ(net.count("show", AdFormat::Interstitial), 1);
    EXPECT_EQ(net.count("load", AdFormat::Interstitial), 0);
}

TEST_F(MainMenuTest, BonusCoinsArePaidOnlyForAVideoWatchedToTheEnd) {
    withAds();
    keys::TotalCash.set(engine.state(), 1000);
    openMenu();
    seconds(1);
    ASSERT_TRUE(click("show_WATCHVideoPanel_btn"));
    // No video: the notice for a second, a load asked for, no coins.
    net.calls.clear();
    ASSERT_TRUE(click("ShowAd_btn"));
    EXPECT_TRUE(isShown("noVideo"));
    EXPECT_EQ(net.count("load", AdFormat::Rewarded), 1);
    seconds(1);
    EXPECT_FALSE(isShown("noVideo"));

    net.setReady(AdFormat::Rewarded, cfg.rewardedAdUnitId, true);
    // The taps may start a video but must not pay by themselves; five of them make a payment per
    // tap easy to see in the balance.
    for (int tap = 0; tap < 5; ++tap) ASSERT_TRUE(click("ShowAd_btn"));
    EXPECT_EQ(saved("giveReward"), 3);
    EXPECT_EQ(saved("TotalCash"), 1000) << "taps pay nothing";
    net.fireHidden(AdFormat::Rewarded, cfg.rewardedAdUnitId);
    EXPECT_EQ(saved("TotalCash"), 1000) << "closed early";

    ASSERT_TRUE(click("ShowAd_btn"));
    net.fireRewardReceived(cfg.rewardedAdUnitId);
    // One reward pays 250 once, however many taps and closed videos went before it.
    EXPECT_EQ(saved("TotalCash"), 1250);
    EXPECT_EQ(text("coins[0]"), "1250");
    EXPECT_EQ(text("coins[1]"), "1250");
}

TEST_F(MainMenuTest, EveryCoinLabelShowsTheBalanceAfterEachGrantOrPurchase) {
    withAds();
    struct Case {
        const char* what;
        std::function<void()> act;
        int32_t cash;
    };
    const Case cases[] = {
        {"free-coins video",
         [&] {
             // EXPECT is used because ASSERT inside a lambda would leave just the lambda. The
             // actions capture by reference and run later, in the loop, when the menu is open and
             // a video is ready.
             EXPECT_TRUE(click("show_store_pannel_btn"));
             EXPECT_TRUE(click("callRewardedVideo_btn"));
             net.fireRewardReceived(cfg.rewardedAdUnitId);
         },
         5200},
        {"bonus video",
         [&] {
             EXPECT_TRUE(click("show_WATCHVideoPanel_btn"));
             EXPECT_TRUE(click("ShowAd_btn"));
             net.fireRewardReceived(cfg.rewardedAdUnitId);
         },
         5250},
        {"daily gift",
         [&] {
             EXPECT_TRUE(click("show_daily_reward_btn"));
             EXPECT_TRUE(click("dayButtons[0]"));
         },
         5100},
        {"truck bought",
         [&] {
             EXPECT_TRUE(click("goToGerageShop_btn"));
             EXPECT_TRUE(click("next_btn"));
             EXPECT_TRUE(click("buyBtn"));
         },
         2000},
        {"capacity upgrade",
         [&] {
             EXPECT_TRUE(click("goToGerageShop_btn"));
             EXPECT_TRUE(click("upgradeButton"));
         },
         4500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from 5000 coins with the second truck unowned, so the expected balances
        // do not depend on the order: 5000 + 200, + 250 and + 100 for the grants, 5000 - 3000 for
        // the truck and 5000 - 500 for the upgrade.
        keys::TotalCash.set(engine.state(), 5000);
        engine.state().setInt("BuyItem2", 0);
        openMenu();
        seconds(1);
        net.setReady(AdFormat::Rewarded, cfg.rewardedAdUnitId, true);
        c.act();
        EXPECT_EQ(saved("TotalCash"), c.cash);
        EXPECT_EQ(text("coins[0]"), std::to_string(c.cash));
        EXPECT_EQ(text("coins[1]"), std::to_string(c.cash));
    }
}

TEST_F(MainMenuTest, CoinGrantsStopAtTheLargestBalance) {
    // The balance starts 100 below the limit of int, so a grant of more than 100 would overflow in
    // a plain addition. It has to stop at INT_MAX instead of wrapping to a negative balance.
    keys::TotalCash.set(engine.state(), INT_MAX - 100);
    openMenu();
    NewInApp::instance.get()->RewardedFunc();
    EXPECT_EQ(saved("TotalCash"), INT_MAX);
    EXPECT_EQ(text("coins[0]"), std::to_string(INT_MAX));
}

}  // namespace cs::test

namespace cs::test {

// Each promoted game has a picture of its own (its name over a street with a vehicle), and only
// the parts of the picture on display show as the panel turns.
TEST_F(MainMenuTest, OurGamesShowsAPictureOfEachGameAndOnlyTheOneOnDisplay) {
    // Set before the menu opens, because the panel takes its games from the configuration when the
    // scene starts.
    cfg.promotedGames = {{"Curbside Parking", "https://store.test/parking"},
                         {"Curbside Chase", "https://store.test/chase"}};
    openMenu();
    seconds(2);
    // Three rounds for two games, five seconds apart, so the check also covers the panel coming
    // round to its beginning.
    for (int turn = 0; turn < 3; ++turn) {
        int onDisplay = 0;
        for (int i = 0; i < 2; ++i) {
            Object& pic = need("gamesImages[" + std::to_string(i) + "]");
            // The picture's own Image tells whether this game is on display, and its parts must
            // agree with it. A part still shown on a hidden picture would lie over the current
            // one.
            const bool shown = pic.get<Image>()->enabled();
            onDisplay += shown;
            EXPECT_GE(pic.children().size(), 4u) << "more than a plain colour block";
            for (const auto& part : pic.children())
                EXPECT_EQ(part->shown(), shown) << part->name() << " on turn " << turn;
            EXPECT_EQ(text(pic.name() + "_name"), cfg.promotedGames[static_cast<std::size_t>(i)].name);
        }
        EXPECT_EQ(onDisplay, 1) << "turn " << turn;
        seconds(5);
    }
}

}  // namespace cs::test

namespace cs::test {

// The music volume is a slider, which the focus never lands on: the steps beside it are buttons
// Tab (or the arrows) reach and Enter presses.
TEST_F(MainMenuTest, TheMusicVolumeStepsByKeys) {
    openMenu();
    seconds(2);
    ASSERT_TRUE(click("show_setting_btn"));
    frames(1);
    auto press = [&](const char* key) {
        engine.input().pressKey(key);
        engine.input().releaseKey(key);
        frames(1);
    };
    // Looks before it presses, so a button already in focus counts without moving. After twenty
    // Tabs it gives up and returns false, which the callers turn into a failed ASSERT.
    auto focusOn = [&](const std::string& name) {
        for (int i = 0; i < 20; ++i) {
            const Button* f = engine.ui().focused();
            if (f && f->object().name() == name) return true;
            press("Tab");
        }
        return false;
    };
    const Slider& music = *obj("slider")->get<Slider>();
    ASSERT_EQ(music.value(), 1.f);
    ASSERT_TRUE(focusOn("music_down_btn"));
    press("Return");
    press("Return");
    // Two presses take 1.0 down to 0.8, a tenth each. Tenths have no exact binary form, hence the
    // small tolerance.
    EXPECT_NEAR(music.value(), 0.8f, 1e-5f);
    EXPECT_NEAR(savedFloat("Volume"), 0.8f, 1e-5f);
    ASSERT_TRUE(focusOn("music_up_btn"));
    // Two presses bring 0.8 back to 1.0 and the other two must change nothing. The end value is
    // compared exactly because the slider stops at its maximum.
    for (int i = 0; i < 4; ++i) press("Return");
    EXPECT_EQ(music.value(), 1.f) << "no louder than the top";
    EXPECT_EQ(savedFloat("Volume"), 1.f);
}

}  // namespace cs::test
