/*
 * Turns trigger and collision callbacks on one object into a win or a loss, then hands the result
 * on. A trigger tagged Finish sets won_, while barrier hits raise hitCount, from which lost() is
 * derived. Either ending makes the body kinematic before its pause and leaves a coroutine to call
 * ParkingManager once the pause is over.
 */
#include "game/modes/parking_level.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/physics/rigid_body.h"
#include "game/modes/parking_manager.h"
#include "services/vehicle_controller.h"

namespace cs {

void ParkingLevel::onStart() {
    hitCount = 0;
    won_ = false;
}

void ParkingLevel::onTriggerEnter(Object& other) {
    if (other.tag() != "Finish" || lost()) return;
    won_ = true;
    other.setActive(false);
    if (auto* body = object().get<RigidBody>()) body->setKinematic(true);
    if (auto* controller = object().get<VehicleController>()) controller->setEnabled(false);
    start(WaitforWin());
}

void ParkingLevel::onCollisionEnter(const Collision& c) {
    Object* other = c.other.get();
    if (!other || other->tag() != "Barrier") return;
    ++hitCount;
    // A barrier counts once, however long the vehicle scrapes along it.
    other->setTag("cube");
    if (hitCount <= kHearts) showHeartsLeft();
    start(WaitForDanger());
    // Equality rather than >= keeps a fourth hit from starting a second fail sequence.
    if (hitCount == kHearts) start(WaitForFail());
}

void ParkingLevel::showHeartsLeft() {
    // After two hits left is 1: icon 0 keeps kHeartHeld, icons 1 and 2 turn kHeartLost.
    const int32_t left = kHearts - hitCount;
    for (int32_t i = 0; i < kHearts; ++i)
        if (Image* img = componentOf<Image>(hearts.at(i))) img->color = i < left ? kHeartHeld : kHeartLost;
}

void ParkingLevel::describe(nlohmann::json& out) const {
    out["hitCount"] = hitCount;
    out["won"] = won_;
}

Sequence ParkingLevel::WaitforWin() {
    setActive(particles, true);
    setActive(endingCam, true);
    co_await seconds(4);
    ParkingManager::instance.with([](ParkingManager& m) { m.LevelComplete(); });
}

Sequence ParkingLevel::WaitForFail() {
    if (auto* body = object().get<RigidBody>()) body->setKinematic(true);
    co_await seconds(2);
    ParkingManager::instance.with([](ParkingManager& m) { m.LevelFail(); });
}

Sequence ParkingLevel::WaitForDanger() {
    setActive(heartsAnim, true);
    co_await seconds(1);
    setActive(heartsAnim, false);
}

}  // namespace cs
