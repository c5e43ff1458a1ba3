#pragma once
// Garbage pickup: the trash boxes at the road side, the sensor at the truck's front that stops
// the truck at a box and offers Attach, and the 7 s cycle that lifts the box, empties it into
// the truck and puts it back.
#include <cstdint>

#include "engine/object.h"
#include "engine/ref.h"

namespace cs {

// On every trash box.
class GarbageHide : public Component {
public:
    Ref<Object> garbage;  // the box's garbage model
    float garbageWeight = 0;
};

// The sensor at the truck's front; its forward direction points out of the truck.
class GarbageAttach : public Component {
public:
    static Ref<GarbageAttach> instance;
    static constexpr float kReach = 1.5f;

    Ref<Object> t_fulluLoaded;
    Ref<Object> t_fill;
    Ref<Object> garbageAnim;  // carries the hook's Animator

    void onCreate() override;
    void update() override;
};

// Sits beside GameManager and runs the pickup cycle.
class GarbageTruckHandle : public Component {
public:
    RefList<Object> truckGarbage_dumper;  // per truck, with an Animator
    RefList<Object> truckGarbage;
    RefList<Object> backAttachment;
    RefList<Object> roomEnterence;
    Ref<Object> arrow;
    Ref<Object> dropText;
    Ref<Object> dropText01;
    int32_t i_selectTruck = 0;

    static constexpr double kCycleSeconds = 7;

    void onStart() override;

    void AttachDumper();
    Sequence wait();
    void DumperDoorOpen();
    void DumperDoorClose();
    void DeAttach();
    void HideText();
    void HideTautorail();
    Sequence ShowDoorCloseBtn();
    Sequence ShowHookSlider();

private:
    // The box on the hook has been counted: the manual door close and the cycle's own count it once.
    bool boxCounted_ = false;
};

}  // namespace cs
