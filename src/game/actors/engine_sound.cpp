#include "game/actors/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/physics/rigid_body.h"
#include "game/core/saved_keys.h"
#include "services/vehicle_controller.h"

namespace cs {

void EngineSound::update() {
    AudioSource* s = source.get();
    const auto* vehicle = object().get<VehicleController>();
    if (!s || !vehicle) return;
    // A parked truck is frozen in place: its engine is off until someone takes the wheel.
    const auto* body = object().get<RigidBody>();
    const bool running = vehicle->canControl && vehicle->isActive() && !(body && body->isKinematic());
    const bool audible = running && keys::Sound.get(engine().state()) == 0;
    if (!audible) {
        if (s->isPlaying()) s->stop();
        return;
    }
    if (!s->isPlaying()) s->play();
    const float t = std::min(std::fabs(vehicle->speedKmh()) / topSpeedKmh, 1.f);
    s->pitch = idlePitch + (topPitch - idlePitch) * t;
}

}  // namespace cs
