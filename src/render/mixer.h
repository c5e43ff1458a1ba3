#pragma once
// A small software mixer for the engine's audio state: one voice per playing AudioSource
// (restarted when its playCount changes, silenced while paused, faded out when stopped), plus
// the one-shots, under the listener volume. Sound stands still while the app is in the
// background. follow() runs on the main thread and mix() on the audio thread: the caller
// serialises them (SDL_LockAudioDevice).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "render/synth.h"

namespace cs::render {

class Mixer {
public:
    explicit Mixer(int sampleRate);

    int sampleRate() const { return rate_; }
    // A clip to synthesise at start: its name, the synthesiser voice and length, looping or not.
    struct ClipSpec {
        std::string name;
        std::string voice;
        float seconds = 0;
        bool loops = false;
    };
    void loadClips(const std::vector<ClipSpec>& clips);
    void addClip(const std::string& name, SynthClip clip);

    void follow(Engine& e);
    // Interleaved stereo float frames.
    void mix(float* out, int frames);

    int voiceCount() const { return static_cast<int>(voices_.size()); }
    static constexpr int kMaxVoices = 48;

private:
    struct Clip {
        std::vector<float> samples;
        double rateRatio = 1;  // clip samples per output sample at pitch 1
    };
    struct Voice {
        const Clip* clip = nullptr;
        std::string clipName;
        Ref<AudioSource> source;
        bool attached = false;  // follows a source (one-shots and released voices don't)
        unsigned playCount = 0;
        double pos = 0;
        double step = 1;
        float gain = 0, target = 1;
        bool loop = false, paused = false, releasing = false, done = false;
    };
    const Clip& clipFor(const std::string& name);
    static double step(const Clip& c, float pitch);

    int rate_;
    std::unordered_map<std::string, std::unique_ptr<Clip>> clips_;
    std::vector<Voice> voices_;
    std::vector<float> scratch_;
    float master_ = 0, masterTarget_ = 1;
    bool suspended_ = false;
};

}  // namespace cs::render
