#pragma once
// The game clock. Game time advances by real time x time scale; unscaled time by real time.
// During a physics step deltaTime() reads the fixed step, as handlers of that step expect.
namespace cs {

class Clock {
public:
    static constexpr double kFixedStep = 0.02;
    // Two game-time instants closer than this count as the same moment.
    static constexpr double kTimeEpsilon = 1e-6;

    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0.f ? 0.f : s; }

    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    float deltaTime() const { return inFixedStep_ ? static_cast<float>(kFixedStep) : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDelta_; }
    long frameCount() const { return frames_; }

    // Engine only.
    void beginFrame(double realDt) {
        unscaledDelta_ = static_cast<float>(realDt);
        deltaTime_ = static_cast<float>(realDt * timeScale_);
        unscaledTime_ += realDt;
        time_ += realDt * timeScale_;
        ++frames_;
    }
    void setInFixedStep(bool v) { inFixedStep_ = v; }

private:
    float timeScale_ = 1.f;
    double time_ = 0;
    double unscaledTime_ = 0;
    float deltaTime_ = 0;
    float unscaledDelta_ = 0;
    long frames_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace cs
