#include "game/modes/parking_manager.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/text.h"
#include "game/ads/admob_ads_manager.h"
#include "game/ads/screen_flow.h"
#include "game/core/saved_keys.h"
#include "game/modes/parking_level.h"
#include "services/vehicle_controller.h"

namespace cs {

Ref<ParkingManager> ParkingManager::instance;

void ParkingManager::onCreate() {
    if (!instance) instance = this;
}

void ParkingManager::onStart() {
    // A stored index outside the levels (an old or edited save) plays the nearest real level;
    // next and the final-level check then follow the level actually played.
    const int32_t stored = keys::parkingLevel.get(engine().state());
    currentLevel = std::clamp(stored, 0, kLastParkingLevel);
    if (currentLevel != stored)
        log().warn("parkingLevel {} is outside the parking levels; playing level {}", stored, currentLevel);

    for (const Ref<Object>& level : levels) setActive(level, false);
    setActive(levels.at(currentLevel), true);
    // A moved body is teleported by the next physics step, its velocities cleared.
    copyPose(player, spawnPoints.at(currentLevel));
    levelNumberText.with([&](Label& l) { l.setText(text::twoDigits(currentLevel + 1)); });
    setActive(loadingPanel, false);

    const int32_t control = keys::ControlSelect.get(engine().state(), 0);
    auto& vehicles = VehicleSettings::of(engine());
    if (control == 2) vehicles.mobileSteering = MobileSteering::SteeringWheel;
    if (control == 1) vehicles.mobileSteering = MobileSteering::TouchScreen;
    // The same choice picks the controls on screen, as at the career's wheel; an unset choice
    // keeps the controls as the scene laid them out.
    if (control == 1 || control == 2) {
        for (const Ref<Object>& b : steeringButtons) setActive(b, control == 1);
        setActive(steeringWheel, control == 2);
    }

    screen::offerBanner(*this, &ParkingManager::NewBanner);
}

void ParkingManager::update() {
    const int32_t cash = keys::TotalCash.get(engine().state());
    if (cash != cashShown_ || cashText_.empty()) {
        cashShown_ = cash;
        cashText_ = std::to_string(cash);
    }
    for (const Ref<Label>* l : {&coin_text, &coin_text_one, &coin_text_two, &coin_text_three})
        if (Label* label = l->get(); label && label->text() != cashText_) label->setText(cashText_);
}

// Read before the vehicle's own step, so nothing drives under a panel or the cover, not even
// a key held since before it came up.
void ParkingManager::fixedUpdate() {
    if (auto* drive = componentOf<VehicleController>(player)) drive->canControl = !coverUp();
}

bool ParkingManager::coverUp() const {
    for (const Ref<Object>* cover :
         {&pausePanel, &loadingPanel, &levelCompletePanel, &FinalCompletePanel, &levelFailPanel})
        if (const Object* o = cover->get(); o && o->shown()) return true;
    return false;
}

void ParkingManager::describe(nlohmann::json& out) const {
    out["currentLevel"] = currentLevel;
    out["instance"] = instance == this;
}

void ParkingManager::PauseBtn() { setActive(pausePanel, true); }

void ParkingManager::resume() { leave(3); }

void ParkingManager::restart() { leave(1); }

void ParkingManager::next() {
    keys::parkingLevel.set(engine().state(), currentLevel + 1);
    leave(1);
}

void ParkingManager::home() {
    keys::gameplay_intro.set(engine().state(), 0);
    leave(2);
}

void ParkingManager::leave(int index) {
    screen::leaveBehindCover(*this, loadingPanel, [this, index] { moveOn(index); });
    screen::offerInterstitial(*this);
}

void ParkingManager::moveOn(int index) {
    if (index == 1) {
        if (auto pos = engine().scenePosition(engine().activeScene())) engine().loadScene(*pos);
    } else if (index == 2) {
        engine().loadScene("Main_menu screen");
    } else if (index == 3) {
        setActive(pausePanel, false);
        setActive(loadingPanel, false);
    }
}

void ParkingManager::LevelComplete() {
    if (currentLevel == kLastParkingLevel) {
        setActive(FinalCompletePanel, true);
    } else {
        setActive(levelCompletePanel, true);
        if (AdmobAdsManager* ads = AdmobAdsManager::Instance.get()) setActive(rewardAdBtn, ads->IsRewardedAdReady());
    }
    SavedState& saved = engine().state();
    keys::TotalCash.add(saved, kParkingReward);
}

void ParkingManager::LevelFail() { setActive(levelFailPanel, true); }

void ParkingManager::watchVideo() {
    AdmobAdsManager* ads = AdmobAdsManager::Instance.get();
    if (!ads || !ads->IsRewardedAdReady()) return;
    keys::giveReward.set(engine().state(), 2);
    ads->ShowRewardedVideoBtnEvent();
}

void ParkingManager::close() {
    if (Object* panel = levelCompletePanel.get()) {
        const auto& pages = panel->children();
        if (!pages.empty()) pages[0]->setActive(false);
        if (pages.size() > 1) pages[1]->setActive(true);
    }
    if (AdmobAdsManager* ads = AdmobAdsManager::Instance.get())
        if (ads->IsInterstitialAdReady()) ads->ShowInterstitial();
}

void ParkingManager::stickPlayer() { setKinematic(player, true); }

void ParkingManager::non_stickPlayer() {
    // A level that is won or lost keeps its truck where it ended, through pause and resume.
    if (const auto* rules = componentOf<ParkingLevel>(player); rules && rules->over()) return;
    setKinematic(player, false);
}

void ParkingManager::NewBanner() { screen::showBanner(); }

void ParkingManager::NewInterstial() { screen::showInterstitial(); }

}  // namespace cs
