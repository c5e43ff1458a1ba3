#pragma once
// What the pickup, unloading and control rules do to a vehicle: freeze it (its body kinematic,
// it no longer moves under physics), release it, cut or give back its driving input, and the
// sensors' rays, which look past the vehicle they are mounted on.
#include <glm/glm.hpp>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/object.h"

namespace cs {

void freeze(const Ref<Object>& vehicle);
void release(const Ref<Object>& vehicle);
// Freezes a vehicle where the game takes the wheel from the player: a moving one brakes to a
// stop over about a second (sooner if it must stop within `room` metres) instead of stopping
// dead, and its HandOverStop, when it has one, gives the cue.
void brakeToStop(const Ref<Object>& vehicle, float room);
// Off: the vehicle's controller takes no driving input.
void setControllable(const Ref<Object>& vehicle, bool on);
// Puts a vehicle at a pose; a moving body stops there.
void teleport(Object& vehicle, glm::vec3 position, glm::quat rotation);
void placeVehicle(const Ref<Object>& vehicle, const Ref<Object>& pose);

// The object of the first solid thing a sensor sees along a ray, ignoring the body the sensor
// is mounted on; null when nothing is within reach or the scene has no physics.
Object* castRay(const Object& sensor, glm::vec3 direction, float reach);
// A sensor's forward ray.
inline Object* sense(const Object& sensor, float reach) { return castRay(sensor, sensor.forward(), reach); }

// The vehicle the player drives now, and its repair.
Object* activePlayerVehicle(Engine& engine);
void repairPlayerVehicle(Engine& engine);

// Disables the box collider of an object (a ray passes through it afterwards).
void disableBoxCollider(Object& o);

// Carries a frozen vehicle on along its way, slowing evenly to a standstill, and says the game
// has taken over: a short sound and a notice.
class HandOverStop : public Component {
public:
    static constexpr float kSeconds = 1.0f;
    Ref<Object> notice;       // shown for noticeSeconds
    Ref<AudioSource> sound;   // played once
    float noticeSeconds = 2.0f;

    void begin(glm::vec3 velocity, float room);
    bool stopping() const { return elapsed_ < duration_; }
    void update() override;

private:
    void hideNotice() { setActive(notice, false); }
    glm::vec3 start_{0}, velocity_{0};
    float duration_ = 0, elapsed_ = 0;
};

}  // namespace cs
