#include "game/menus/system_setting.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/input.h"
#include "game/core/saved_keys.h"
#include "game/core/sound_manager.h"
#include "services/vehicle_controller.h"

namespace cs {

Ref<SystemSetting> SystemSetting::Instance;

namespace {
bool& assistOf(VehicleController& c, SystemSetting::Assist a) {
    switch (a) {
        case SystemSetting::Assist::ABS:
            return c.antiLockBraking;
        case SystemSetting::Assist::TCS:
            return c.tractionControl;
        case SystemSetting::Assist::ESP:
            break;
    }
    return c.stabilityControl;
}
}  // namespace

void SystemSetting::onStart() {
    Instance = this;
    is_speed = false;
    // The buttons start from the truck as the level set it up from the menu's saved assists, so
    // the first press switches what is really on off (not an assist that was never on). Without
    // a truck to read, from the saved keys themselves.
    SavedState& saved = engine().state();
    VehicleController* driven = VehicleController::active(engine());
    auto start = [&](int32_t& counter, Assist a, const IntKey& key) {
        const bool on = driven ? assistOf(*driven, a) : key.get(saved) == 1;
        counter = on ? 0 : 1;
    };
    start(abs_counnter, Assist::ABS, keys::SetABS);
    start(tcs_counnter, Assist::TCS, keys::SetTCS);
    start(esp_counnter, Assist::ESP, keys::SetESP);
    showFaces();
}

void SystemSetting::update() {
    const Input& in = engine().input();
    if (!horn_ && in.buttonDown(kHornButton)) playBusHorn();
    if (horn_ && !in.button(kHornButton)) stopBusHorn();
}

void SystemSetting::onDisable() {
    // A horn held while its button goes away must not sound on for ever.
    if (horn_) stopBusHorn();
}

void SystemSetting::showFaces() {
    setActive(abs_on, abs_counnter == 0);
    setActive(abs_off, abs_counnter != 0);
    setActive(tcs_on, tcs_counnter == 0);
    setActive(tcs_off, tcs_counnter != 0);
    setActive(esp_on, esp_counnter == 0);
    setActive(esp_off, esp_counnter != 0);
}

void SystemSetting::toggle(Assist which) {
    int32_t& counter = which == Assist::ABS ? abs_counnter : which == Assist::TCS ? tcs_counnter : esp_counnter;
    const bool nowOn = counter != 0;  // counter 0 means on, so this press switches it off
    counter = nowOn ? 0 : 1;
    if (VehicleController* driven = VehicleController::active(engine())) assistOf(*driven, which) = nowOn;
    showFaces();
}

void SystemSetting::SetABS() { toggle(Assist::ABS); }
void SystemSetting::SetTCS() { toggle(Assist::TCS); }
void SystemSetting::SetESP() { toggle(Assist::ESP); }

void SystemSetting::checkSystemStabiltySetting() {
    VehicleController* driven = VehicleController::active(engine());
    if (!driven) return;
    driven->antiLockBraking = driven->tractionControl = driven->stabilityControl = true;
    is_speed = true;
    topSpeed = driven->tuning.topSpeed;
}

void SystemSetting::RepairCar() {
    if (VehicleController* driven = VehicleController::active(engine())) driven->repair();
}

void SystemSetting::playBusHorn() {
    horn_ = true;
    SoundManager::Instance.with([](SoundManager& s) { s.PlayHornSound(); });
}

void SystemSetting::stopBusHorn() {
    horn_ = false;
    SoundManager::Instance.with([](SoundManager& s) { s.StopHornSound(); });
}

void SystemSetting::describe(nlohmann::json& out) const {
    out["abs_counnter"] = abs_counnter;
    out["tcs_counnter"] = tcs_counnter;
    out["esp_counnter"] = esp_counnter;
    out["is_speed"] = is_speed;
}

}  // namespace cs
