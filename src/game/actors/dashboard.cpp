/*
 * Decides on each late update whether the gauges show, then copies the active vehicle's speed,
 * unit, gear and assist activity into labels and lamps. The unit lives in the shared
 * VehicleSettings, which onStart() fills from the saved choice. Cached numbers and texts keep
 * unchanged labels from being written again.
 */
#include "game/actors/dashboard.h"

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/physics/rigid_body.h"
#include "game/core/saved_keys.h"
#include "services/vehicle_controller.h"

namespace cs {

std::string gearName(int gear, bool frozen) {
    // Frozen wins over any gear. Otherwise -1 gives "R", 0 gives "1" and 3 gives "3".
    if (frozen) return "N";
    if (gear < 0) return "R";
    return std::to_string(gear < 1 ? 1 : gear);
}

void Dashboard::onStart() {
    // The unit the player chose, even when no menu ran in this session to apply it.
    const int32_t unit = keys::SetUnits.get(engine().state());
    // Any other saved value leaves the current unit alone.
    if (unit == 0 || unit == 1)
        VehicleSettings::of(engine()).speedUnit = unit == 1 ? SpeedUnit::Mph : SpeedUnit::Kmh;
}

void Dashboard::lateUpdate() {
    bool covered = false;
    for (const auto& c : covers)
        if (const Object* o = c.get(); o && o->shown()) covered = true;
    const VehicleController* v = VehicleController::active(engine());
    const Object* walker = onFoot.get();
    const bool show = v && !covered && !(walker && walker->shown());
    setActive(gauges, show);
    if (!show) return;

    const auto* body = v->object().get<RigidBody>();
    const bool frozen = body && body->isKinematic();
    const float speed = frozen ? 0.f : v->speed();
    // Texts are made only when the whole number they show changes.
    const int number = static_cast<int>(std::lround(speed));
    // The empty test covers the first pass, when a speed of 0 already equals the initial
    // speedShown_.
    if (number != speedShown_ || speedNumber_.empty()) {
        speedShown_ = number;
        speedNumber_ = std::to_string(number);
    }
    if (Label* l = speedText.get(); l && l->text() != speedNumber_) l->setText(speedNumber_);
    const char* unit = VehicleSettings::of(engine()).unitName();
    if (Label* l = unitText.get(); l && l->text() != unit) l->setText(unit);
    // The marker replaces the real gear in the cache, so freezing in gear 1 still counts as a
    // change and yields "N".
    const int gear = frozen ? kFrozenGear : v->gear();
    if (gear != gearShown_ || gearName_.empty()) {
        gearShown_ = gear;
        gearName_ = gearName(v->gear(), frozen);
    }
    if (Label* l = gearText.get(); l && l->text() != gearName_) l->setText(gearName_);

    const float dt = engine().clock().deltaTime();
    auto lamp = [&](const Ref<Object>& o, float& lit, bool on, bool acting) {
        // With a hold of 0.4 and frames of 0.25 s, a lamp has 0.15 left after one idle frame and
        // goes out on the second.
        lit = on && acting ? lampHold : std::max(0.f, lit - dt);
        setActive(o, lit > 0);
    };
    lamp(absLamp, absLit_, v->antiLockBraking, v->absActing());
    lamp(tcsLamp, tcsLit_, v->tractionControl, v->tcsActing());
    lamp(espLamp, espLit_, v->stabilityControl, v->espActing());
}

}  // namespace cs
