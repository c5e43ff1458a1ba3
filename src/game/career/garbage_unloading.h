#pragma once
// Unloading at the dumping yard: the sensor at the truck's back that sees a drop point and
// runs the 6 s unloading, and the truck's gate opener for the yard's four gates.
#include <cstdint>

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace cs {

// The unloading sensor; its forward direction points out of the truck's rear.
class GarbageThrow : public Component {
public:
    static Ref<GarbageThrow> instance;
    static constexpr float kReach = 5.f;

    Ref<Object> Vehicle;
    Ref<Object> VehicleDoor;  // carries an Animator
    Ref<Object> garbageSpawn;
    RefList<Object> Particles;
    Ref<AudioSource> Sound;
    int32_t i_level = 0;

    void onCreate() override;
    void onStart() override;
    void update() override;

    Sequence GarbageThrowAnim();
    Sequence showObject(Ref<Object> obj);
};

// On the garbage truck: opens the yard's gates as the truck drives through their volumes.
class GarbageTruckControler : public Component {
public:
    Ref<Object> triggerButton;
    Ref<Object> door_open, door_open2, door_open3, door_open4;  // each with an Animator
    bool is_enter = false, is_enter2 = false, is_enter3 = false, is_enter4 = false;
    int32_t i_level = 0;
    Ref<Object> obj;

    void onStart() override;
    void onTriggerEnter(Object& other) override;
    void onTriggerExit(Object& other) override;
    void common();
    void describe(nlohmann::json& out) const override;
};

}  // namespace cs
