/*
 * Keeps the trucks' load capacity and the assist switches in step between members, saved keys and
 * widgets. For capacity, onStart fills the members from the saved state, showCapacity draws them
 * for the truck picked in item_selection, and upgradeTruck pays, saves and redraws. The assist
 * switches work alike: read once at start, then changed in member, key and tick together by one
 * shared toggle.
 */
#include "game/menus/vehicle_upgrade.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "game/ads/new_in_app.h"
#include "game/core/saved_keys.h"
#include "game/menus/item_selection.h"
#include "game/menus/menu_calls.h"

namespace cs {

namespace {

struct CapacityKeys {
    const FloatKey& limit;
    const FloatKey& current;
};
// Indexed by item_selection::item_counter, so the row order must match the truck order.
const CapacityKeys kTruckCapacity[] = {
    {keys::SetTruck1Capacity, keys::SetTruck1CurrentCapacity},
    {keys::SetTruck2Capacity, keys::SetTruck2CurrentCapacity},
};

std::string wholeKg(float v) { return std::to_string(wholeKilograms(v)); }

}  // namespace

Ref<VehicheUpgarde> VehicheUpgarde::Instance;

void VehicheUpgarde::onCreate() { Instance = this; }

void VehicheUpgarde::onStart() {
    SavedState& s = engine().state();
    // SetCapacity marks the first-run values as written; without it each start would write them
    // again over bought capacity.
    if (keys::SetCapacity.get(s) == 0) {
        for (const CapacityKeys& k : kTruckCapacity) {
            k.limit.writeFirstRun(s);
            k.current.writeFirstRun(s);
        }
        keys::SetCapacity.set(s, 1);
    }
    truck1_capacity = kTruckCapacity[0].limit.get(s, 0.f);
    truck1_currentcapacity = kTruckCapacity[0].current.get(s, 0.f);
    truck2_capacity = kTruckCapacity[1].limit.get(s, 0.f);
    truck2_currentcapacity = kTruckCapacity[1].current.get(s, 0.f);
    showCapacity();
    menus::setLabel(total_cash, std::to_string(keys::TotalCash.get(s)));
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
    // A load of 1500 out of 2000 fills 0.75 of the bar; a limit of 0 gives an empty bar instead of
    // a division by zero.
    const float fill = limit > 0 ? current / limit : 0.f;
    imageFill.with([fill](Image& i) { i.fillAmount = std::isfinite(fill) ? std::clamp(fill, 0.f, 1.f) : 0.f; });
    // The load grows by kStep, so a limit a whole number of steps above it is met exactly, and the
    // button then goes dead.
    menus::setInteractable(upgradeButton, current != limit);
}

void VehicheUpgarde::upgradeTruck() {
    SavedState& s = engine().state();
    const int32_t balance = keys::TotalCash.get(s);
    const int32_t truck = item_selection::item_counter;
    // Only two trucks have capacity keys, so any other index must leave before the table is read.
    if (truck != 0 && truck != 1) {
        showCapacity();
        return;
    }
    if (balance >= uogeadePrice) {
        SavedState::Group paid(s);  // the coins and the capacity they buy land together
        // The price is widened before it is negated, and the label takes the balance that addCash
        // returns.
        menus::setLabel(total_cash, std::to_string(menus::addCash(s, -int64_t{uogeadePrice})));
        NewInApp::showBalanceEverywhere();
        float& current = truck == 0 ? truck1_currentcapacity : truck2_currentcapacity;
        current += kStep;
        kTruckCapacity[truck].current.set(s, current);
    } else {
        // With a price of 2000 and a balance of 1500 the text asks for 500 more coins.
        menus::setLabel(Not_enough_text,
                        "You Need " + std::to_string(int64_t{uogeadePrice} - balance) + " more Coins to Upgrade");
        setActive(Not_enough_Panel, true);
    }
    showCapacity();
}

// The ticks are hidden first, so a saved value other than 1 leaves its tick off.
void setting::onStart() {
    setActive(abs_tick, false);
    setActive(esp_tick, false);
    setActive(tcs_tick, false);
    SavedState& s = engine().state();
    abs_counter = keys::SetABS.get(s);
    esp_counter = keys::SetESP.get(s);
    tcs_counter = keys::SetTCS.get(s);
    if (abs_counter == 1) setActive(abs_tick, true);
    if (esp_counter == 1) setActive(esp_tick, true);
    if (tcs_counter == 1) setActive(tcs_tick, true);
}

// 1 - counter swaps 0 and 1; any other value is ignored and stays unsaved.
void setting::toggle(int32_t& counter, const IntKey& key, const Ref<Object>& tick) {
    if (counter != 0 && counter != 1) return;
    counter = 1 - counter;
    key.set(engine().state(), counter);
    setActive(tick, counter == 1);
}

void setting::setABS() { toggle(abs_counter, keys::SetABS, abs_tick); }
void setting::setESP() { toggle(esp_counter, keys::SetESP, esp_tick); }
void setting::setTCS() { toggle(tcs_counter, keys::SetTCS, tcs_tick); }

}  // namespace cs
