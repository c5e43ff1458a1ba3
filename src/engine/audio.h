#pragma once
// Audio state. The desktop backend mixes what these say; headless keeps the same state.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/object.h"

namespace cs {

// Global listener and clip catalogue, owned by the engine.
class AudioState {
public:
    float listenerVolume() const { return listenerVolume_; }
    void setListenerVolume(float v) { listenerVolume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
    // Clip lengths in seconds; unknown clips last kDefaultClipLength.
    static constexpr float kDefaultClipLength = 1.0f;
    void setClipLength(const std::string& clip, float seconds) { lengths_[clip] = seconds; }
    float clipLength(const std::string& clip) const;

    // One-shots started since the last take (the backend drains them to mix them).
    struct OneShot {
        std::string clip;
        float volume;
        float pitch;
    };
    void pushOneShot(OneShot s) { oneShots_.push_back(std::move(s)); ++oneShotCount_; }
    std::vector<OneShot> takeOneShots() { return std::exchange(oneShots_, {}); }
    long oneShotCount() const { return oneShotCount_; }

private:
    float listenerVolume_ = 1;
    std::unordered_map<std::string, float> lengths_;
    std::vector<OneShot> oneShots_;
    long oneShotCount_ = 0;
};

class AudioSource : public Component {
public:
    std::string clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnCreate = false;
    bool mute = false;

    void play();
    void stop();
    void pause();
    void resume();
    void playOneShot(const std::string& clip, float volumeScale = 1);
    bool isPlaying() const { return playing_ && !paused_; }
    bool paused() const { return paused_; }
    float time() const { return time_; }
    // Bumps each time play() restarts the clip, so the backend can restart its voice.
    unsigned playCount() const { return playCount_; }

    void onCreate() override;
    void onDisable() override { stop(); }
    void update() override;
    void describe(nlohmann::json& out) const override;

private:
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    unsigned playCount_ = 0;
};

}  // namespace cs
