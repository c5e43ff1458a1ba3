#pragma once
// Beside the garage: the load capacity of the first two trucks, raised in 500 kg steps for coins;
// and in the settings panel the three driving assists, switched on and off and stored.
#include <cstdint>

#include "engine/object.h"
#include "engine/ui.h"
#include "game/core/saved_keys.h"

namespace cs {

class VehicheUpgarde : public Component {
public:
    // The newest copy created.
    static Ref<VehicheUpgarde> Instance;

    static constexpr float kStep = 500;

    float truck1_capacity = 0;
    float truck1_currentcapacity = 0;
    float truck2_capacity = 0;
    float truck2_currentcapacity = 0;
    int32_t uogeadePrice = 0;  // coins per step
    Ref<Image> imageFill;
    Ref<Label> t_capacity;
    Ref<Label> total_cash;
    Ref<Object> upgradeButton;
    Ref<Label> Not_enough_text;
    Ref<Object> Not_enough_Panel;

    void onCreate() override;
    void onStart() override;

    void showCapacity();
    void upgradeTruck();
};

class setting : public Component {
public:
    int32_t abs_counter = 0;
    int32_t esp_counter = 0;
    int32_t tcs_counter = 0;
    Ref<Object> abs_tick;
    Ref<Object> esp_tick;
    Ref<Object> tcs_tick;

    void onStart() override;

    void setABS();
    void setESP();
    void setTCS();

private:
    void toggle(int32_t& counter, const IntKey& key, const Ref<Object>& tick);
};

}  // namespace cs
