// The truck's own settings at the wheel of "Game_Play": the assist buttons start from what the
// menu saved and switch the driven truck only, the horn sounds while held, repair mends.
#include "game/menus/system_setting.h"

#include "engine/audio.h"
#include "game/core/saved_keys.h"
#include "game/core/sound_manager.h"
#include "support/play_fixture.h"

namespace cs::test {

using SystemSettingTest = PlayTest;

// The two cases are opposites, so each assist is tried both from saved on and from saved off. Two
// presses bring the truck back to its saved state before the next button is tried.
TEST_F(SystemSettingTest, AssistButtonsStartFromTheSavedSettingsAndSwitchTheDrivenTruckOnly) {
    struct Case {
        int abs, tcs, esp;  // "SetABS", "SetTCS", "SetESP" as the menu saved them
    };
    for (const Case c : {Case{1, 0, 1}, Case{0, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.abs << c.tcs << c.esp);
        // The settings have to be saved before start, because the level hands them to the truck as
        // it loads.
        keys::ControlSelect.set(engine.state(), 1);
        keys::SetABS.set(engine.state(), c.abs);
        keys::SetTCS.set(engine.state(), c.tcs);
        keys::SetESP.set(engine.state(), c.esp);
        start(2, 9);
        EXPECT_FALSE(isShown("SystemSetting")) << "only at the wheel";
        takeTheWheel();
        ASSERT_TRUE(isShown("SystemSetting"));
        VehicleController& drive = *truck().get<VehicleController>();
        struct Button {
            const char* name;
            int saved;
            // A pointer to member lets one loop check three different flags of the same truck.
            bool VehicleController::*assist;
        };
        for (const Button b : {Button{"abs_btn", c.abs, &VehicleController::antiLockBraking},
                               Button{"tcs_btn", c.tcs, &VehicleController::tractionControl},
                               Button{"esp_btn", c.esp, &VehicleController::stabilityControl}}) {
            SCOPED_TRACE(b.name);
            const std::string on = std::string(b.name) + "_on", off = std::string(b.name) + "_off";
            const bool saved = b.saved == 1;
            ASSERT_EQ(drive.*b.assist, saved) << "the level applies the menu's setting";
            EXPECT_EQ(isShown(on), saved) << "the button shows what the truck has";
            EXPECT_EQ(isShown(off), !saved);
            ASSERT_TRUE(click(b.name));
            // A button that began out of step with the truck would show here: its first press
            // would merely repeat the state the truck already had.
            EXPECT_EQ(drive.*b.assist, !saved) << "the first press changes the truck";
            EXPECT_EQ(isShown(on), !saved);
            EXPECT_EQ(isShown(off), saved);
            ASSERT_TRUE(click(b.name));
            EXPECT_EQ(drive.*b.assist, saved);
            EXPECT_EQ(isShown(on), saved);
        }
        EXPECT_EQ(keys::SetABS.get(engine.state()), c.abs) << "in play nothing is stored";
        EXPECT_EQ(keys::SetTCS.get(engine.state()), c.tcs);
        EXPECT_EQ(keys::SetESP.get(engine.state()), c.esp);
    }
}

TEST_F(SystemSettingTest, TheHornSoundsWhileHeldAndRepairMendsTheDrivenTruck) {
    keys::ControlSelect.set(engine.state(), 1);
    start(2, 9);
    takeTheWheel();
    const AudioSource& horn = *SoundManager::Instance.get()->aud_horn.get();
    Button& hornButton = *need("horn_btn").get<Button>();
    // The horn follows the held state, not a click, so the test sets the state and gives the game
    // one frame to see it.
    hornButton.setPressed(true);
    frames(1);
    EXPECT_TRUE(horn.isPlaying());
    hornButton.setPressed(false);
    frames(1);
    EXPECT_FALSE(horn.isPlaying());
    // The horn keys hold it as the button does, and the button shows the key.
    EXPECT_EQ(engine.ui().keyHint(hornButton.object()), "H");
    for (const char* key : {"h", "PadY"}) {
        engine.input().pressKey(key);
        frames(1);
        EXPECT_TRUE(horn.isPlaying()) << key;
        // Half a second more tells a held horn from one that sounds just on the frame of the
        // press.
        frames(30);
        EXPECT_TRUE(horn.isPlaying()) << key << " held";
        engine.input().releaseKey(key);
        frames(1);
        EXPECT_FALSE(horn.isPlaying()) << key;
    }
    // Let go out of sight (the driver steps out): the horn stops with its buttons.
    hornButton.setPressed(true);
    frames(1);
    // The button is not released here; hiding its panel has to be enough to silence the horn.
    need("SystemSetting").setActive(false);
    frames(1);
    EXPECT_FALSE(horn.isPlaying());

    VehicleController& drive = *truck().get<VehicleController>();
    // The contact is handed straight to the truck, so no second body or real crash is needed. The
    // check that damage rose above zero comes before the repair, as a repair of an unhurt truck
    // would prove nothing.
    Collision knock;
    knock.relativeSpeed = 20;
    drive.onCollisionEnter(knock);
    ASSERT_GT(drive.damage(), 0);
    // Repair reaches the truck through the panel's Instance, so this works on the truck whose
    // wheel was taken above.
    SystemSetting::Instance.get()->RepairCar();
    EXPECT_EQ(drive.damage(), 0);
    SystemSetting::Instance.get()->checkSystemStabiltySetting();
    EXPECT_TRUE(drive.antiLockBraking && drive.tractionControl && drive.stabilityControl);
    EXPECT_TRUE(SystemSetting::Instance.get()->is_speed);
    // Compared with the truck's own tuning instead of a number, so retuning the truck does not
    // break the test.
    EXPECT_EQ(SystemSetting::Instance.get()->topSpeed, drive.tuning.topSpeed);
}

}  // namespace cs::test
