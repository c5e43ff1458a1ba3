/*
 * Reacts to "check_point" triggers and turns an indicator towards its target. A walking player's
 * checkpoint is used up on entry, while the truck's stays in the world, so its button can be shown
 * on entry and hidden again on exit.
 */
#include "game/career/vehicle_control.h"

#include "engine/engine.h"
#include "game/actors/look.h"
#include "game/career/game_manager.h"
#include "game/career/vehicle_body.h"
#include "game/core/saved_keys.h"

namespace cs {

void player::onStart() { i_level = keys::SelectLevel.get(engine().state()); }

void player::onTriggerEnter(Object& other) {
    if (other.tag() != "check_point") return;
    GameManager::Instance.with([](GameManager& gm) { gm.changePersonToVehicleControl(); });
    // Reached once: the checkpoint goes.
    engine().world().destroy(other);
}

void TruckController::onStart() { setActive(triggerButton, false); }

void TruckController::onTriggerEnter(Object& other) {
    if (other.tag() != "check_point") return;
    setActive(triggerButton, true);
    // The stop's volume is longer than the truck: room to brake inside it.
    brakeToStop(&object(), 5);
    // Freezing alone stops the body but leaves canControl on, so driving input is cut separately.
    setControllable(&object(), false);
}

void TruckController::onTriggerExit(Object& other) {
    if (other.tag() != "check_point") return;
    setActive(triggerButton, false);
    GameManager::Instance.with([](GameManager& gm) { setActive(gm.slowDownText, false); });
}

void TargetIndicator::update() {
    Object* t = target.get();
    if (!t) return;
    const glm::vec3 to = t->position() - object().position();
    if (glm::dot(to, to) < 1e-8f) return;
    // At speed 4 a 0.016 s frame turns 0.064 of the remaining way; the clamp keeps a frame over
    // 0.25 s from overshooting.
    const float f = glm::clamp(rotationSpeed * engine().clock().deltaTime(), 0.f, 1.f);
    object().setRotation(glm::slerp(object().rotation(), lookRotation(to), f));
}

}  // namespace cs
