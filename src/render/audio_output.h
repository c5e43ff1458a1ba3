#pragma once
// The SDL audio device playing the mixer. Without a usable device (no sound card, or
// SDL_AUDIODRIVER=dummy) the game runs on silently; the mixer still follows the state.
#include <SDL.h>

#include <memory>

#include "render/mixer.h"

namespace cs::render {

class AudioOutput {
public:
    explicit AudioOutput(const std::vector<Mixer::ClipSpec>& clips);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool open() const { return device_ != 0; }
    // Once a frame, after the engine's frame.
    void update(Engine& e);

private:
    static void callback(void* self, Uint8* stream, int len);

    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<Mixer> mixer_;
};

}  // namespace cs::render
