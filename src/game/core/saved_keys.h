#pragma once
// Every key of the saved game state, with its kind and the value a fresh install has, in one
// table: a misspelt key is a compile error, and a key is always read and written as its kind.
// Keys are the game's own, letter for letter ("SelectIem" included).
#include <cstdint>
#include <string>

#include "engine/saved_state.h"

namespace cs {

template <class T>
struct SavedKey {
    std::string name;
    T first{};  // what a fresh install has: the first-run write, or a read of the missing key

    T get(const SavedState& s) const { return get(s, first); }
    // For the readers that must tell "never written" from the first-run value.
    T get(const SavedState& s, T def) const {
        if constexpr (std::is_same_v<T, int32_t>)
            return s.getInt(name, def);
        else if constexpr (std::is_same_v<T, float>)
            return s.getFloat(name, def);
        else
            return s.getString(name, def);
    }
    void set(SavedState& s, T v) const {
        if constexpr (std::is_same_v<T, int32_t>)
            s.setInt(name, v);
        else if constexpr (std::is_same_v<T, float>)
            s.setFloat(name, v);
        else
            s.setString(name, v);
    }
    void writeFirstRun(SavedState& s) const { set(s, first); }
    // Int keys only: adds and returns the new value, saturating at the 32-bit range.
    int32_t add(SavedState& s, int64_t amount) const requires std::is_same_v<T, int32_t> {
        return s.addInt(name, amount);
    }
};
using IntKey = SavedKey<int32_t>;
using FloatKey = SavedKey<float>;
using TextKey = SavedKey<std::string>;

namespace keys {

// Coins and progress
inline const IntKey TotalCash{"TotalCash"};
inline const IntKey HighestLevel{"HighestLevel"};
inline const IntKey parkingLevel{"parkingLevel"};

// Selection handed from the menus to the play scenes
inline const IntKey SelectMode{"SelectMode"};
inline const IntKey modeSelected_is{"modeSelected_is"};
inline const IntKey SelectLevel{"SelectLevel"};
inline const IntKey SelectIem{"SelectIem"};
inline const IntKey gameplay_intro{"gameplay_intro"};

// Garage: ownership and paint. "BuyItem1" … "BuyItem10" own garage index n-1.
inline IntKey BuyItem(int32_t n) { return {"BuyItem" + std::to_string(n)}; }
inline const IntKey SelectCar1Color{"SelectCar1Color"};
inline const IntKey SelectCar2Color{"SelectCar2Color"};
inline const IntKey SelectColor{"SelectColor"};
// Paint slot p (from 1) of the truck at index t (from 0) unlocked: "Car0Lock2".
inline IntKey CarLock(int32_t t, int32_t p) { return {"Car" + std::to_string(t) + "Lock" + std::to_string(p)}; }
inline const IntKey paintSelected{"paintSelected"};

// Truck capacity (kg) and driving assists
inline const IntKey SetCapacity{"SetCapacity"};
inline const FloatKey SetTruck1Capacity{"SetTruck1Capacity", 3000.f};
inline const FloatKey SetTruck1CurrentCapacity{"SetTruck1CurrentCapacity", 1500.f};
inline const FloatKey SetTruck2Capacity{"SetTruck2Capacity", 5000.f};
inline const FloatKey SetTruck2CurrentCapacity{"SetTruck2CurrentCapacity", 3000.f};
inline const IntKey SetABS{"SetABS"};
inline const IntKey SetESP{"SetESP"};
inline const IntKey SetTCS{"SetTCS"};

// Settings
inline const IntKey Sound{"Sound"};  // 0 on, 1 off
inline const FloatKey Volume{"Volume", 1.f};
inline const FloatKey FirstVolume{"FirstVolume", 1.f};
inline const IntKey ControlSelect{"ControlSelect", 1};  // 1 buttons, 2 steering wheel
inline const IntKey SetUnits{"SetUnits"};
inline const IntKey MinimapHeadingUp{"MinimapHeadingUp"};  // 0 north-up, 1 turned with the truck

// Rewarded-video hand-over
inline const IntKey giveReward{"giveReward"};

// Side modes. The controllers and the kits keep the names of the mode keys in fields that a scene
// may set; these are their defaults. The kits, a layer below, name "Money", "CurrentCar",
// "MusicVolume", "SoundVolume" and the shop items' keys themselves.
inline const IntKey unlock_Zigzag_Mode{"unlock_Zigzag_Mode"};
inline IntKey chaseHighScore(const std::string& scene) { return {scene + "HighScore"}; }
inline IntKey zigzagHighScore(const std::string& scene) { return {scene + "_HighScore"}; }
inline const IntKey Money{"Money"};
inline const IntKey CurrentPlayer{"CurrentPlayer"};
inline const IntKey TimesOfDay{"TimesOfDay"};

// Consent and daily reward
inline const IntKey result_gdpr{"result_gdpr"};
inline const IntKey result_gdpr_sdk{"result_gdpr_sdk"};
inline const IntKey deathcash{"deathcash"};
inline const TextKey LastRewardTime{"LastRewardTime"};
inline const IntKey LastReward{"LastReward"};
inline const IntKey DebugTime{"DebugTime"};

}  // namespace keys

// Capacities are saved as floats; play and the garage count whole kilograms, the fraction
// dropped. Beyond the integer range a value saturates; a value that is no number is 0.
int32_t wholeKilograms(float kg);

}  // namespace cs
