/*
 * Opens a stereo float output device and lets SDL's audio thread pull sound from the mixer through
 * callback, while update brings the mixer in line with the engine from the game's side. The device
 * lock keeps those two apart. A mixer is made on every path, so update needs no check for it.
 */
#include "render/audio_output.h"

#include "engine/log.h"

namespace cs::render {

AudioOutput::AudioOutput(const std::vector<Mixer::ClipSpec>& clips) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log().warn("no audio: {}", SDL_GetError());
        mixer_ = std::make_unique<Mixer>(48000);
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &AudioOutput::callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    // Made after opening because the device may choose another rate, say 44100, and the mixer must
    // match it.
    mixer_ = std::make_unique<Mixer>(device_ ? have.freq : 48000);
    if (!device_) {
        log().warn("no audio device: {}", SDL_GetError());
        return;
    }
    mixer_->loadClips(clips);
    log().info("audio: {} Hz on '{}'", have.freq, SDL_GetCurrentAudioDriver());
    // The device opens paused; it starts only now, when the mixer exists and its clips are loaded.
    SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
    // Closing ends the callbacks before mixer_ is destroyed, which happens after this body.
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void AudioOutput::update(Engine& e) {
    if (device_) SDL_LockAudioDevice(device_);
    mixer_->follow(e);
    if (device_) SDL_UnlockAudioDevice(device_);
}

void AudioOutput::callback(void* self, Uint8* stream, int len) {
    auto* out = reinterpret_cast<float*>(stream);
    // A stereo frame is 8 bytes, so 4096 bytes make 512 frames.
    static_cast<AudioOutput*>(self)->mixer_->mix(out, len / static_cast<int>(2 * sizeof(float)));
}

}  // namespace cs::render
