#pragma once
// The driver's dashboard: the speed of the vehicle being driven in the unit the settings chose,
// its gear, and lamps that light while an assist (ABS, TCS, ESP) acts on it.
#include <string>

#include "engine/object.h"
#include "engine/ui.h"

namespace cs {

class Dashboard : public Component {
public:
    Ref<Object> gauges;  // shown while driving
    Ref<Label> speedText;
    Ref<Label> unitText;
    Ref<Label> gearText;
    Ref<Object> absLamp, tcsLamp, espLamp;
    Ref<Object> onFoot;      // while it is shown the player walks: no gauges
    RefList<Object> covers;  // panels over the screen: no gauges while one is shown
    // A lamp stays lit this long after the assist last acted, so a flicker reads as a light.
    float lampHold = 0.4f;

    void onStart() override;
    void lateUpdate() override;

private:
    float absLit_ = 0, tcsLit_ = 0, espLit_ = 0;
    // The numbers last shown and their texts.
    static constexpr int kFrozenGear = -1000;
    int speedShown_ = 0, gearShown_ = 0;
    std::string speedNumber_, gearName_;
};

// "R" backing up, "N" standing frozen, else the forward gear.
std::string gearName(int gear, bool frozen);

}  // namespace cs
