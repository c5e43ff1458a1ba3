#pragma once
// The parking mode's controller: shows the one parking level to play, puts the vehicle on its
// spawn point, keeps the coin labels current and answers the pause, level-complete and
// level-failed panels. The level's own rules (ParkingLevel, on the vehicle) call back into it.
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/ui.h"

namespace cs {

// Parking levels 0 .. kParkingLevels - 1; the last one ends the mode with the final panel.
inline constexpr int32_t kParkingLevels = 20;
inline constexpr int32_t kLastParkingLevel = kParkingLevels - 1;
inline constexpr int32_t kParkingReward = 200;

class ParkingManager : public Component {
public:
    // The live controller; one left behind by an earlier scene reads as none.
    static Ref<ParkingManager> instance;

    Ref<Object> pausePanel;
    // Its first child is shown on completion; close swaps it for the second.
    Ref<Object> levelCompletePanel;
    Ref<Object> FinalCompletePanel;
    Ref<Object> levelFailPanel;
    Ref<Object> loadingPanel;
    RefList<Object> levels;
    int32_t currentLevel = 0;
    Ref<Object> player;
    RefList<Object> spawnPoints;
    Ref<Object> rewardAdBtn;
    Ref<Label> coin_text;
    Ref<Label> coin_text_one;
    Ref<Label> coin_text_two;
    Ref<Label> coin_text_three;
    // The HUD's level number (1-based, two digits).
    Ref<Label> levelNumberText;
    // The driving controls that depend on the steering choice: the left and right buttons, and
    // the steering wheel that stands in for them.
    RefList<Object> steeringButtons;
    Ref<Object> steeringWheel;

    void onCreate() override;
    void onStart() override;
    void update() override;
    void fixedUpdate() override;
    void describe(nlohmann::json& out) const override;

    void PauseBtn();
    void resume();
    void restart();
    void next();
    void home();
    void LevelComplete();
    void LevelFail();
    void watchVideo();
    void close();
    void stickPlayer();
    void non_stickPlayer();
    void NewBanner();
    void NewInterstial();
    // After the cover: 1 the level again (as now saved), 2 the main menu, 3 back to play.
    void moveOn(int index);

    // A panel or the loading cover stands over the lot.
    bool coverUp() const;

private:
    void leave(int index);

    // The coins last shown, so a frame that changes nothing formats nothing.
    int32_t cashShown_ = 0;
    std::string cashText_;
};

}  // namespace cs
