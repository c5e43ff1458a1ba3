/*
 * Tracks what each source is playing without producing sound itself. Sources time their clips
 * against the lengths in AudioState, and one-shots are queued there for the backend to take.
 */
#include "engine/audio.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace cs {

float AudioState::clipLength(const std::string& clip) const {
    auto it = lengths_.find(clip);
    return it == lengths_.end() ? kDefaultClipLength : it->second;
}

void AudioSource::play() {
    playing_ = true;
    paused_ = false;
    time_ = 0;
    ++playCount_;
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
}

void AudioSource::pause() {
    if (playing_) paused_ = true;
}

void AudioSource::resume() { paused_ = false; }

// Leaves the source's own clip and play state alone.
void AudioSource::playOneShot(const std::string& c, float volumeScale) {
    if (!activeAndEnabled()) return;
    engine().audio().pushOneShot({c, volume * volumeScale, pitch});
}

void AudioSource::onCreate() {
    if (playOnCreate) play();
}

void AudioSource::update() {
    // Looping sources never end by themselves, so their time isn't advanced.
    if (!playing_ || paused_ || loop) return;
    // Sound plays on in real time whatever the game clock does.
    time_ += engine().clock().unscaledDeltaTime() * (pitch > 0 ? pitch : 1);
    // Pitch shortens the wait: at pitch 2 a one-second clip ends after half a second.
    if (time_ >= engine().audio().clipLength(clip)) stop();
}

void AudioSource::describe(nlohmann::json& out) const {
    out["playing"] = isPlaying();
    out["volume"] = volume;
    out["clip"] = clip;
}

}  // namespace cs
