#include "game/menus/vehicle_upgrade.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "game/menus/item_selection.h"
#include "game/menus/menu_calls.h"

namespace cs {

namespace {

struct CapacityKeys {
    const char* limit;
    const char* current;
    float firstLimit;
    float firstCurrent;
};
constexpr CapacityKeys kTruckCapacity[] = {
    {"SetTruck1Capacity", "SetTruck1CurrentCapacity", 3000, 1500},
    {"SetTruck2Capacity", "SetTruck2CurrentCapacity", 5000, 3000},
};

// Kilograms as a whole number, the fraction dropped; a saved value that is no number shows 0.
std::string wholeKg(float v) {
    if (!std::isfinite(v) || std::trunc(v) == 0) return "0";
    return fmt::format("{:.0f}", std::trunc(v));
}

}  // namespace

Ref<VehicheUpgarde> VehicheUpgarde::Instance;

void VehicheUpgarde::onCreate() { Instance = this; }

void VehicheUpgarde::onStart() {
    SavedState& s = engine().state();
    if (s.getInt("SetCapacity", 0) == 0) {
        for (const CapacityKeys& k : kTruckCapacity) {
            s.setFloat(k.limit, k.firstLimit);
            s.setFloat(k.current, k.firstCurrent);
        }
        s.setInt("SetCapacity", 1);
    }
    truck1_capacity = s.getFloat(kTruckCapacity[0].limit, 0.f);
    truck1_currentcapacity = s.getFloat(kTruckCapacity[0].current, 0.f);
    truck2_capacity = s.getFloat(kTruckCapacity[1].limit, 0.f);
    truck2_currentcapacity = s.getFloat(kTruckCapacity[1].current, 0.f);
    showCapacity();
    menus::setLabel(total_cash, std::to_string(s.getInt("TotalCash", 0)));
}

void VehicheUpgarde::showCapacity() {
    float current = 0;
    float limit = 0;
    if (item_selection::item_counter == 1) {
        current = truck2_currentcapacity;
        limit = truck2_capacity;
    } else if (item_selection::item_counter == 0) {
        current = truck1_currentcapacity;
        limit = truck1_capacity;
    } else {
        return;
    }
    menus::setLabel(t_capacity, wholeKg(current) + "/" + wholeKg(limit));
    const float fill = limit > 0 ? current / limit : 0.f;
    imageFill.with([fill](Image& i) { i.fillAmount = std::isfinite(fill) ? std::clamp(fill, 0.f, 1.f) : 0.f; });
    menus::setInteractable(upgradeButton, current != limit);
}

void VehicheUpgarde::upgradeTruck() {
    SavedState& s = engine().state();
    const int32_t balance = s.getInt("TotalCash", 0);
    const int32_t truck = item_selection::item_counter;
    if (truck != 0 && truck != 1) {
        showCapacity();
        return;
    }
    if (balance >= uogeadePrice) {
        SavedState::Group paid(s);  // the coins and the capacity they buy land together
        menus::setLabel(total_cash, std::to_string(menus::addCash(s, -int64_t{uogeadePrice})));
        float& current = truck == 0 ? truck1_currentcapacity : truck2_currentcapacity;
        current += kStep;
        s.setFloat(kTruckCapacity[truck].current, current);
    } else {
        menus::setLabel(Not_enough_text,
                        "You Need " + std::to_string(int64_t{uogeadePrice} - balance) + " more Coins to Upgrade");
        setActive(Not_enough_Panel, true);
    }
    showCapacity();
}

void setting::onStart() {
    setActive(abs_tick, false);
    setActive(esp_tick, false);
    setActive(tcs_tick, false);
    SavedState& s = engine().state();
    abs_counter = s.getInt("SetABS", 0);
    esp_counter = s.getInt("SetESP", 0);
    tcs_counter = s.getInt("SetTCS", 0);
    if (abs_counter == 1) setActive(abs_tick, true);
    if (esp_counter == 1) setActive(esp_tick, true);
    if (tcs_counter == 1) setActive(tcs_tick, true);
}

void setting::toggle(int32_t& counter, const char* key, const Ref<Object>& tick) {
    if (counter != 0 && counter != 1) return;
    counter = 1 - counter;
    engine().state().setInt(key, counter);
    setActive(tick, counter == 1);
}

void setting::setABS() { toggle(abs_counter, "SetABS", abs_tick); }
void setting::setESP() { toggle(esp_counter, "SetESP", esp_tick); }
void setting::setTCS() { toggle(tcs_counter, "SetTCS", tcs_tick); }

}  // namespace cs
