#pragma once
// Sounds synthesised at start, so no audio files ship. A voice is a named recipe (a motor hum,
// a horn, a chime, a tune...); a clip is a voice at the length its user asks for, and a looping
// clip joins end to start without a click. Mono float samples in -1..1.
#include <string_view>
#include <vector>

namespace cs::render {

struct SynthClip {
    std::vector<float> samples;
    int sampleRate = 48000;
};

// The voice at that length; an unknown voice gets a soft generic blip of that length.
SynthClip synthesize(std::string_view voice, float seconds, bool loop, int sampleRate);
bool knowsVoice(std::string_view voice);

// What a clip nobody synthesised plays.
inline constexpr float kBlipSeconds = 0.15f;
SynthClip synthesizeBlip(int sampleRate);

}  // namespace cs::render
