/*
 * Turns the saved level, mode and truck choice into a running scene in onStart; after that update
 * drives the countdown and starts the ad sequence whenever gameAds is raised. The pickup code adds
 * garbage to weight_colleted, and SliderFunctionTruck compares that load with i_totalWeight at
 * unloading. It then either ends the level or lets ChangeCam subtract the load and ready the truck
 * for another trip. Static values outlive the scene, so onStart must put flags and counters back
 * before play. Completion and time-out both lead to the same end scene and differ only in
 * is_complete.
 */
#include "game/career/game_manager.h"

#include <cmath>
#include <cstdint>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/text.h"
#include "game/ads/admob_ads_manager.h"
#include "game/ads/screen_flow.h"
#include "game/career/garbage_pickup.h"
#include "game/career/vehicle_body.h"
#include "game/core/saved_keys.h"
#include "game/menus/main_ui.h"
#include "services/vehicle_controller.h"

namespace cs {

Ref<GameManager> GameManager::Instance;
bool GameManager::is_complete = false;
bool GameManager::is_time = false;
float GameManager::i_time = 0;
float GameManager::i_totalWeight = 0;
int32_t GameManager::checkpoint_counter = 0;
int32_t GameManager::trash_counter = 0;
int32_t GameManager::i_score = 0;

namespace {
constexpr const char* kEndScene = "End level screen";

void showAll(const RefList<Object>& list, bool show) {
    for (const auto& r : list) setActive(r, show);
}
}  // namespace

// The newest manager replaces the previous one here, whereas GarbageAttach and GarbageThrow keep
// the first that registered.
void GameManager::onCreate() { Instance = this; }

void GameManager::onDestroy() {
    // Gives up only its own registration: if a newer manager has already taken over, destroying
    // the old one must not clear it.
    if (Instance == this) Instance.reset();
}

void GameManager::onStart() {
    SavedState& saved = engine().state();
    // The level NEXT led to has started: the flag must not open the level list at a later,
    // unrelated menu start.
    main_UI::isFromNext = false;
    VehicleSettings::of(engine()).controllerType = ControllerType::Mobile;

    is_domperOpen = is_domperplace = false;
    // Both flags are static and still hold the last level's result. A leftover is_complete would
    // make a level that runs out of time look finished.
    is_complete = is_time = false;
    garbageDropSliderCounter = 0;

    i_level = keys::SelectLevel.get(saved);
    i_mode = keys::SelectMode.get(saved);
    i_selectTruck = keys::SelectIem.get(saved);

    setActive(map, true);
    // Trucks, career levels and driving buttons are hidden first, so the mode branches below only
    // switch on what they need.
    showAll(vehicle, false);
    engine().clock().setTimeScale(1);
    // A default that setUpCareerLevel replaces with the level's own limit. Nothing is counted down
    // until is_time becomes true.
    i_time = 100;
    checkpoint_counter = 0;
    trash_counter = 0;
    setActive(weightBar, false);
    showAll(mode_2_levels, false);
    showAll(vehicleButton, false);

    if (i_mode == 2) {
        setActive(garbageStore, true);
        setActive(allTrashBox, true);
        // Level numbers start at 1 and the list at 0, so level 3 shows entry 2. Widening to 64
        // bits before subtracting keeps even the smallest int32 from overflowing.
        setActive(mode_2_levels.at(int64_t{i_level} - 1), true);
        if (auto level = careerLevel(i_level)) setUpCareerLevel(*level);
    } else if (i_mode == 1) {
        setUpFreeMode();
    }

    // A capacity the garage never wrote is the truck's first-run capacity: with 0 a new player
    // who goes straight to the free mode could pick nothing up.
    if (i_selectTruck == 0)
        truckCapacity = wholeKilograms(keys::SetTruck1CurrentCapacity.get(saved));
    else if (i_selectTruck == 1)
        truckCapacity = wholeKilograms(keys::SetTruck2CurrentCapacity.get(saved));

    // Has to follow the mode set-up, which fills str. With str still empty, showString would go
    // straight to scheduling the OK button and type nothing.
    showString();
    change_color();
    setSystem();

    screen::offerBanner(*this, &GameManager::NewBanner);
    gameAds = true;
}

// Two kinds of level part here. A cargo-truck level uses its own truck and start poses and is won
// by counting stops in pressButtonForStop; the others collect weight with the selected truck and
// share the rest of their set-up in common().
void GameManager::setUpCareerLevel(const CareerLevel& level) {
    if (level.cargoTruck) {
        setActive(allTrashBox, false);
        setActive(cargoTruck, true);
        setActive(time_bar, true);
        i_time = level.timeLimit;
        i_score = kLevelScore;
        str = careerInstruction(level);
        copyPose(player, player_poistion.at(0));
        copyPose(cargoTruck, cargoTruck_poistion.at(0));
        return;
    }
    // Set before common(), because common() prints the weight panel and the panel contains the
    // target.
    i_totalWeight = level.targetWeight;
    str = careerInstruction(level);
    if (level.number == 2) setText(t_tautorail, kJoystickTutorial);
    i_time = level.timeLimit;
    common();
}

void GameManager::setUpFreeMode() {
    setActive(vehicle.at(i_selectTruck), true);
    setActive(freeMode_level, true);
    setActive(time_bar, false);
    setActive(weightBar, true);
    setActive(allTrashBox, false);
    copyPose(player, freeMode_player_position.at(0));
    copyPose(vehicle.at(i_selectTruck), freeMode_vehicle_position.at(0));
    setActive(garbageStore, true);
    str = kFreeModeInstruction;
    // As in the career levels, the target must be in place before showWeight prints it.
    i_totalWeight = kFreeModeTarget;
    showWeight(0);
    setText(t_tautorail, kJoystickTutorial);
}

// Set-up for the weight-collecting career levels. It relies on i_level, i_selectTruck and
// i_totalWeight being set already.
void GameManager::common() {
    i_score = kLevelScore;
    setActive(weightBar, true);
    showWeight(0);
    setActive(vehicle.at(i_selectTruck), true);
    setActive(time_bar, true);
    // The two lists start at different levels: level 1 has a player pose but no entry in the
    // vehicle list. Level 3, for instance, takes player pose 2 and vehicle pose 1.
    copyPose(player, player_poistion.at(int64_t{i_level} - 1));
    copyPose(vehicle.at(i_selectTruck), mode_2_vehicle_position.at(int64_t{i_level} - 2));
}

void GameManager::showWeight(float collected) {
    setText(weightText, text::floatText(collected) + "/" + text::floatText(i_totalWeight));
}

// Types the instruction by calling itself again every 0.05 s, with one more UTF-16 unit each time.
// A text of 40 units is complete after about 2 s; the call that finds nothing left to add
// schedules the OK button one second later.
void GameManager::showString() {
    if (str_l < text::utf16Length(str)) {
        ++str_l;
        str2 = text::utf16Prefix(str, str_l);
        invoke(&GameManager::showString, 0.05);
    } else {
        invoke(&GameManager::showOK, 1);
    }
    if (Object* label = engine().world().find("instruction_text")) setText(label, str2);
}

void GameManager::showOK() { setActive(ok_btn, true); }

// Puts the saved paint on the bodies of the selected truck. A truck number other than 0 or 1 has
// no paint lists, so it is logged with paint -1 and left alone.
void GameManager::change_color() {
    const int32_t truck = keys::SelectIem.get(engine().state());
    const RefList<Object>* bodies = truck == 0 ? &car1_body : truck == 1 ? &car2_body : nullptr;
    const std::vector<MaterialPtr>* paints = truck == 0 ? &car1_mat : truck == 1 ? &car2_mat : nullptr;
    const IntKey& key = truck == 0 ? keys::SelectCar1Color : keys::SelectCar2Color;
    log().info("change_color: truck {} paint {}", truck, bodies ? key.get(engine().state()) : -1);
    if (!bodies) return;
    for (const auto& body : *bodies) {
        auto* renderer = componentOf<MeshRenderer>(body);
        if (!renderer) continue;
        const int32_t paint = key.get(engine().state());
        // A paint number the scene has no paint for leaves the body as it is.
        if (paint < 0 || static_cast<std::size_t>(paint) >= paints->size()) continue;
        // Only material slot 0 is the paint. The whole list is copied and written back so that the
        // renderer's other slots keep their materials.
        mats.assign(renderer->materials.begin(), renderer->materials.end());
        if (mats.empty())
            mats.push_back((*paints)[static_cast<std::size_t>(paint)]);
        else
            mats[0] = (*paints)[static_cast<std::size_t>(paint)];
        renderer->materials.assign(mats.begin(), mats.end());
    }
}

// Carries the saved driving aids over to the selected truck's controller.
void GameManager::setSystem() {
    SavedState& saved = engine().state();
    auto* controller = componentOf<VehicleController>(vehicle.at(keys::SelectIem.get(saved)));
    if (!controller) return;
    // Only 0 and 1 count as a choice; with another stored value the controller keeps the setting
    // it already has.
    auto apply = [&](const IntKey& key, bool& assist) {
        const int32_t v = key.get(saved);
        if (v == 1) assist = true;
        if (v == 0) assist = false;
    };
    apply(keys::SetABS, controller->antiLockBraking);
    apply(keys::SetESP, controller->stabilityControl);
    apply(keys::SetTCS, controller->tractionControl);
}

void GameManager::NewBanner() { screen::showBanner(); }

void GameManager::LoadNext() { engine().loadScene(kEndScene); }

// Loads the same scene as LoadNext and leaves is_complete untouched, which is how the end screen
// can tell a time-out from a win.
void GameManager::skipAds() { engine().loadScene(kEndScene); }

void GameManager::update() {
    if (is_time) {
        // The frame that takes the clock below zero still shows 0, since the cast cuts towards
        // zero: 0.01 s left minus a 0.016 s frame gives -0.006, shown as 0. The next frame fails
        // this test and ends the level.
        if (i_time >= 0 && !is_stop) {
            i_time -= engine().clock().deltaTime();
            const int s = static_cast<int>(i_time);
            if (Object* label = engine().world().find("t_time")) {
                // The clock reads whole seconds: its text is made again only when one passes.
                if (s != timeSecond_ || timeText_.empty()) {
                    timeSecond_ = s;
                    timeText_ = countdownText(s);
                }
                if (Label* l = label->get<Label>(); l && l->text() != timeText_) l->setText(timeText_);
            }
        } else {
            is_stop = true;
            // Stops this block from running again, so the end scene is requested once and not on
            // every frame until it loads.
            is_time = false;
            skipAds();
        }
    }
    if (gameAds) {
        // Lowered before the start, so each request yields one sequence.
        gameAds = false;
        start(gamePlayAd());
    }
    if (Label* l = CoinText.get()) {
        const int32_t cash = keys::TotalCash.get(engine().state());
        // The empty check matters on the first frame: cashShown_ starts at 0, so a player with no
        // cash would otherwise never get a text. The clock above uses the same test.
        if (cash != cashShown_ || cashText_.empty()) {
            cashShown_ = cash;
            cashText_ = std::to_string(cash);
        }
        if (l->text() != cashText_) l->setText(cashText_);
    }
}

// Runs beside the game for about 71 s: the rewarded ad is checked at 35 s and the interstitial at
// 65 s, then a notice counts down for 4.5 s and the ad follows 1.5 s after it closes. The ads
// manager is looked up again after the waits instead of being held across them.
Sequence GameManager::gamePlayAd() {
    co_await seconds(35);
    if (AdmobAdsManager* ads = AdmobAdsManager::Instance.get()) {
        if (ads->IsRewardedAdReady())
            log().info("IsRewardedAdReady to show");
        else
            ads->LoadRewardedVideo();
    }
    co_await seconds(30);
    if (AdmobAdsManager* ads = AdmobAdsManager::Instance.get()) {
        if (ads->IsInterstitialAdReady())
            log().info("IsInterstitialGamePlayAdReady to show");
        else
            ads->LoadInterstitial();
    }
    setActive(Adload, true);
    setText(Adload, "Ad is loading in .... 3");
    co_await seconds(1.5);
    setText(Adload, "Ad is loading in .... 2");
    co_await seconds(1.5);
    setText(Adload, "Ad is loading in .... 1");
    co_await seconds(1.5);
    setActive(Adload, false);
    co_await seconds(1.5);
    // Readiness is tested again because a load requested six seconds earlier may or may not have
    // finished.
    if (AdmobAdsManager* ads = AdmobAdsManager::Instance.get(); ads && ads->IsInterstitialAdReady()) {
        AdmobAdsManager::SpecialInterstitial = true;
        ads->ShowInterstitial();
    }
}

// Level 1 has one reward set for both trucks; from then on the set depends on the selected truck.
// The whole set is hidden first so that a single item remains visible.
void GameManager::Give_Reward(int index) {
    const RefList<Object>* items = i_level == 1         ? &Reward_Items
                                   : i_selectTruck == 0 ? &Reward_Items_truck
                                   : i_selectTruck == 1 ? &Reward_Items_truck2
                                                        : nullptr;
    if (!items) return;
    showAll(*items, false);
    setActive(items->at(index), true);
}

// ---- Pickup and unloading ------------------------------------------------------------------

void GameManager::SliderFunctionHook() {
    const Slider* s = componentOf<Slider>(hookSlider);
    if (!s) return;
    const float v = s->value();
    Object* hook = vehicleHook.at(i_selectTruck).get();
    if (i_selectTruck != 0 && i_selectTruck != 1) return;
    // Truck 1's hook is mounted the other way round and needs a longer swing.
    const bool truck0 = i_selectTruck == 0;
    if (hook) {
        const glm::vec3 e = hook->euler();
        // Only the pitch follows the slider, with its sign flipped for truck 0; the other two
        // angles are kept.
        hook->setEuler({truck0 ? -v : v, e.y, e.z});
    }
    // Raised far enough with the door still shut, the hook gives way to the door button. At 76
    // this applies to truck 0 but not yet to truck 1, which needs 80.
    if (v >= (truck0 ? 75.f : 80.f) && !is_domperOpen) {
        if (truck0) setText(t_tautorail, "Press door open button to throw trash in truck");
        setActive(hookSlider, false);
        setActive(DumberDoorOpenButton, true);
    } else if (v < 5 && is_domperOpen && !is_domperplace) {
        setActive(DumberDeAttactButton, true);
        if (truck0) setText(t_tautorail, "De-Attach the trash by pressing De-Attach button");
    } else {
        setActive(DumberDeAttactButton, false);
    }
}

// The value 1 set here makes the next SliderFunctionTruck call skip the weight check and go
// straight to ChangeCam.
Sequence GameManager::ShowHookSlider() {
    co_await seconds(5);
    setActive(slider, true);
    garbageDropSliderCounter = 1;
}

void GameManager::SliderFunctionTruck() {
    log().info("Slider Counter : {}", garbageDropSliderCounter);
    log().info("Weight Collected : {}", text::floatText(weight_colleted));
    log().info("Total Weight : {}", text::floatText(i_totalWeight));
    if (garbageDropSliderCounter == 0) {
        setActive(slider, false);
        setActive(garbageThrowAnim.at(i_selectTruck), true);
        // i_totalWeight is what is still owed, as ChangeCam subtracts each delivered load. With a
        // target of 500 and loads of 200, the third trip faces 100 and finishes the level.
        if (weight_colleted >= i_totalWeight) {
            is_complete = true;
            invoke(&GameManager::LoadNext, 3);
        } else {
            setActive(slider, false);
            start(ChangeCam());
        }
    } else if (garbageDropSliderCounter == 1) {
        setActive(slider, false);
        start(ChangeCam());
    }
}

// Resets the truck between trips: the door closes, and after 2 s the driving camera returns and
// the load is booked and emptied. The drop points come back a further 15 s later.
Sequence GameManager::ChangeCam() {
    if (auto* door = componentOf<Animator>(vehicleBackDoor.at(i_selectTruck))) {
        door->setBool("isDoorOpen", false);
        door->setBool("isDoorClose", true);
    }
    setActive(vehicleStoneWaste.at(i_selectTruck), false);
    co_await seconds(2);
    release(vehicle.at(i_selectTruck));
    setActive(vehicleAnimCamera.at(i_selectTruck), false);
    setActive(vehicleCamera.at(i_selectTruck), true);
    // The subtraction must come before the load is cleared, or the delivery would not reduce the
    // target.
    i_totalWeight -= weight_colleted;
    weight_colleted = 0;
    showAll(truck1_stone, false);
    showAll(truck2_stone, false);
    stone_counter = 0;
    if (auto* handle = object().get<GarbageTruckHandle>()) setActive(handle->arrow, false);
    co_await seconds(15);
    showAll(garbageDropPoints, true);
    garbageDropSliderCounter = 0;
}

// ---- On foot and at the wheel --------------------------------------------------------------

void GameManager::changePersonToVehicleControl() {
    showAll(personButton, false);
    // Control type 1 shows every driving button but the last, type 2 hides the third and fourth,
    // and other values, including the default 0, show none.
    const int32_t control = keys::ControlSelect.get(engine().state(), 0);
    if (control == 1) {
        showAll(vehicleButton, true);
        if (!vehicleButton.empty()) setActive(vehicleButton.at(vehicleButton.size() - 1), false);
    } else if (control == 2) {
        showAll(vehicleButton, true);
        setActive(vehicleButton.at(2), false);
        setActive(vehicleButton.at(3), false);
    }
    setActive(player_camera, false);
    setActive(player, false);
    // Career level 1 is driven with the cargo truck; the other career levels and the free mode use
    // the selected one.
    if (i_mode == 2 && i_level == 1) {
        release(cargoTruck);
        setActive(cargoTruckCamera, true);
    } else if ((i_mode == 2 && careerLevel(i_level)) || i_mode == 1) {
        release(vehicle.at(i_selectTruck));
        setActive(vehicleCamera.at(i_selectTruck), true);
        setText(t_tautorail, "You have to attach a trash box in front of truck hook");
    }
}

void GameManager::pressButtonForStop() {
    // The count before this stop is also the index of its three objects: the first press handles
    // entry 0, the fifth entry 4.
    const int32_t n = trash_counter;
    release(cargoTruck);
    setControllable(cargoTruck, true);
    setActive(slowDownText, false);
    setActive(garbageTrashOnRoad.at(n), true);
    setActive(garbageTrashOnTruck.at(n), false);
    setActive(l1_checkPoint.at(n), false);
    trash_counter = n + 1;
    setActive(pressBtn, false);
    setActive(slowDownText, false);
    // The fifth stop wins the level. The clock is halted too, so it cannot run out while the end
    // scene loads.
    if (trash_counter == 5) {
        is_complete = true;
        is_time = false;
        LoadNext();
    }
}

// The free mode returns the truck to its start pose, a career level to the pose belonging to the
// current checkpoint_counter.
void GameManager::ResetPosition() {
    const Ref<Object> truck = vehicle.at(keys::SelectIem.get(engine().state()));
    if (i_mode == 1)
        placeVehicle(truck, freeMode_vehicle_position.at(0));
    else if (i_mode == 2)
        placeVehicle(truck, mode_2_level3.at(checkpoint_counter));
}

void GameManager::ReloadVehicle() {
    Object* v = activePlayerVehicle(engine());
    if (!v) return;
    const glm::vec3 p = v->position();
    // Drops pitch and roll but keeps the heading, so an overturned vehicle stands upright facing
    // the same way.
    v->setEuler({0, v->euler().y, 0});
    // The height is measured from this manager's own object, not from the vehicle, so repeated
    // calls do not lift it higher and higher.
    v->setPosition({p.x, object().position().y + 3, p.z});
}

void GameManager::RepairCar() { repairPlayerVehicle(engine()); }

void GameManager::resetPlayer() {
    Object* v = vehicle.at(i_selectTruck).get();
    if (!v) return;
    const glm::vec3 p = v->position();
    // Keeps the place and rotation and changes only the height, to a fixed world value.
    v->setPosition({p.x, 16, p.z});
}

}  // namespace cs
