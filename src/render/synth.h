#pragma once
// The game's sounds, synthesised at start: no audio files ship with the game. Every clip of
// engine/audio_clips.h comes out exactly as long as its table says; looping clips (engine hum,
// horn, music) join end to start without a click. Mono float samples in -1..1.
#include <string_view>
#include <vector>

namespace cs::render {

struct SynthClip {
    std::vector<float> samples;
    int sampleRate = 48000;
};

// The clip of that name; an unknown name gets a soft generic blip.
SynthClip synthesize(std::string_view name, int sampleRate);

inline constexpr float kBlipSeconds = 0.15f;

}  // namespace cs::render
