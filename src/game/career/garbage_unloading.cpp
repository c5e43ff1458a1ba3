/*
 * Handles the truck's arrival at the yard: gates that open on contact, and a sensor that starts
 * the unloading. On sensing a drop, GarbageThrow freezes the truck, moves it to a fixed pose and
 * plays the unloading, which ends by calling GameManager::SliderFunctionTruck to judge the load.
 * GarbageTruckControler works independently of this, through trigger events and its own flags for
 * the gates.
 */
#include "game/career/garbage_unloading.h"

#include <nlohmann/json.hpp>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "game/career/game_manager.h"
#include "game/career/vehicle_body.h"
#include "game/core/saved_keys.h"

namespace cs {

Ref<GarbageThrow> GarbageThrow::instance;

// ---- Unloading sensor -----------------------------------------------------------------------

void GarbageThrow::onCreate() {
    if (!instance) instance = this;
}

void GarbageThrow::onStart() { i_level = keys::SelectLevel.get(engine().state()); }

void GarbageThrow::update() {
    Object* hit = sense(object(), kReach);
    if (!hit || hit->tag() != "drop") return;
    Ref<Object> drop = hit;
    // Hidden at once, because the sensor runs every frame and would otherwise start both sequences
    // again on the next one.
    hit->setActive(false);
    freeze(Vehicle);
    // The move takes place only if both the vehicle and the pose object exist.
    Vehicle.with(
        [&](Object& v) { garbageSpawn.with([&](Object& pose) { teleport(v, pose.position(), pose.rotation()); }); });
    start(GarbageThrowAnim());
    start(showObject(drop));
}

Sequence GarbageThrow::showObject(Ref<Object> obj) {
    // Counted from the moment of the hit, whatever the unloading led to.
    co_await seconds(70);
    setActive(obj, true);
}

// The door opens after 1 s and the load is judged 5 s later, so the outcome comes 6 s after the
// truck was sensed. The particles run until then.
Sequence GarbageThrow::GarbageThrowAnim() {
    Sound.with([](AudioSource& s) { s.play(); });
    for (const auto& p : Particles) setActive(p, true);
    co_await seconds(1);
    if (auto* door = componentOf<Animator>(VehicleDoor)) {
        door->setBool("isDoorOpen", true);
        door->setBool("isDoorClose", false);
    }
    co_await seconds(3);
    co_await seconds(2);
    GameManager::Instance.with([](GameManager& gm) { gm.SliderFunctionTruck(); });
    for (const auto& p : Particles) setActive(p, false);
}

// ---- Yard gates -----------------------------------------------------------------------------

void GarbageTruckControler::onStart() {
    is_enter = is_enter2 = is_enter3 = is_enter4 = false;
    i_level = keys::SelectLevel.get(engine().state());
}

void GarbageTruckControler::onTriggerEnter(Object& other) {
    const std::string& tag = other.tag();
    if (tag == "check_point") {
        setActive(triggerButton, true);
        // Remembers which check point was entered, along with showing its button.
        obj = other;
        return;
    }
    // Door and flag are held as references, so setting opened below writes the member itself: the
    // tag door_open3 sets is_enter3.
    struct Gate {
        const char* tag;
        Ref<Object>& door;
        bool& opened;
    };
    const Gate gates[] = {{"door_open", door_open, is_enter},
                          {"door_open2", door_open2, is_enter2},
                          {"door_open3", door_open3, is_enter3},
                          {"door_open4", door_open4, is_enter4}};
    for (const Gate& g : gates) {
        if (tag != g.tag) continue;
        if (g.opened) return;  // a gate opens once per scene
        // Set even if the door has no Animator, so the hint in common() is given once per gate.
        g.opened = true;
        if (auto* a = componentOf<Animator>(g.door)) {
            a->setBool("is_door_close", false);
            a->setBool("is_door_open", true);
        }
        common();
        return;
    }
}

void GarbageTruckControler::common() {
    // The hint about reversing belongs to level 2 alone.
    if (i_level != 2) return;
    GameManager::Instance.with([](GameManager& gm) {
        setActive(gm.tautorial_bar, true);
        setText(gm.t_tautorail, "Bring truck in reverse to throw garbage at empty space");
    });
}

// Leaving any trigger clears the button and the slow-down notice, whichever object it was.
void GarbageTruckControler::onTriggerExit(Object& /*other*/) {
    setActive(triggerButton, false);
    GameManager::Instance.with([](GameManager& gm) { setActive(gm.slowDownText, false); });
}

void GarbageTruckControler::describe(nlohmann::json& out) const {
    // Written as an array of four flags in gate order.
    out["is_enter"] = {is_enter, is_enter2, is_enter3, is_enter4};
}

}  // namespace cs
