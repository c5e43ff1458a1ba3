#pragma once
// The hum of a vehicle's engine: heard while the player drives it (not while it stands parked)
// and sound effects are on, its pitch rising with the speed.
#include "engine/audio.h"
#include "engine/object.h"

namespace cs {

class EngineSound : public Component {
public:
    Ref<AudioSource> source;
    float idlePitch = 0.7f;
    float topPitch = 1.6f;
    float topSpeedKmh = 80;

    void update() override;
};

}  // namespace cs
