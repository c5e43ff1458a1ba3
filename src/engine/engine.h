#pragma once
// The engine: world, clock, scheduler, scenes, input, audio and device state, the saved game
// state and a typed registry of outside services. One frame:
//   input -> physics steps (fixed 0.02 s of game time, none at time scale 0) -> update ->
//   due delayed calls and sequences -> lateUpdate -> end of frame (destroys, scene load).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/device.h"
#include "engine/input.h"
#include "engine/physics_system.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "engine/scheduler.h"
#include "engine/ui_state.h"
#include "engine/world.h"

namespace cs {

struct SceneDef {
    std::string name;
    std::function<void(Engine&)> build;
};

struct LoadedScene {
    std::string name;
    double realTime;
};

class Engine {
public:
    explicit Engine(std::unique_ptr<SavedState> state = std::make_unique<SavedState>(),
                    std::unique_ptr<Device> device = std::make_unique<Device>());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    World& world() { return *world_; }
    const World& world() const { return *world_; }
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Scheduler& scheduler() { return scheduler_; }
    Input& input() { return input_; }
    AudioState& audio() { return audio_; }
    Device& device() { return *device_; }
    SavedState& state() { return *state_; }
    const SavedState& state() const { return *state_; }
    // The one random source of the game and its kits (seeded by the app).
    Random& random() { return random_; }
    UiState& ui() { return ui_; }
    const UiState& ui() const { return ui_; }

    // Build list.
    void addScene(std::string name, std::function<void(Engine&)> build);
    const std::vector<SceneDef>& buildList() const { return buildList_; }
    std::optional<int> scenePosition(std::string_view name) const;
    // Takes effect at the end of the frame; false for an unknown scene.
    bool loadScene(std::string_view name);
    bool loadScene(int position);
    // Loads at once (start-up, tools).
    void loadSceneNow(int position);
    const std::string& activeScene() const { return activeScene_; }
    const std::vector<LoadedScene>& sceneHistory() const { return history_; }
    bool sceneLoadPending() const { return pendingScene_.has_value(); }

    // One frame of realDt seconds. Does nothing while in the background.
    void frame(double realDt = 1.0 / 60.0);
    void setForeground(bool foreground);
    bool foreground() const { return foreground_; }

    void setPhysics(PhysicsSystem* p) { physics_ = p; }
    PhysicsSystem* physics() const { return physics_; }

    // Outside services by interface type; null when not provided.
    template <class S>
    S* service() const {
        auto id = serviceId<S>();
        return id < services_.size() ? static_cast<S*>(services_[id]) : nullptr;
    }
    template <class S>
    void provide(S* s) {
        auto id = serviceId<S>();
        if (services_.size() <= id) services_.resize(id + 1, nullptr);
        services_[id] = s;
    }

    // A service the engine owns, created on first use (settings-like state of a service).
    template <class S>
    S& ensureService() {
        if (S* s = service<S>()) return *s;
        auto owned = std::shared_ptr<S>(new S());
        ownedServices_.push_back(owned);
        provide<S>(owned.get());
        return *owned;
    }

    // Frame counters of the last frame, for benchmarks.
    int lastPhysicsSteps() const { return lastSteps_; }

private:
    static std::size_t nextServiceId() {
        static std::size_t n = 0;
        return n++;
    }
    template <class S>
    static std::size_t serviceId() {
        static const std::size_t id = nextServiceId();
        return id;
    }
    void performSceneLoad(int position);

    Clock clock_;
    Scheduler scheduler_{clock_};
    std::unique_ptr<SavedState> state_;
    std::unique_ptr<Device> device_;
    Input input_;
    Random random_;
    UiState ui_;
    AudioState audio_;
    std::vector<void*> services_;
    std::vector<std::shared_ptr<void>> ownedServices_;
    std::unique_ptr<World> world_;
    std::vector<SceneDef> buildList_;
    std::optional<int> pendingScene_;
    std::string activeScene_;
    std::vector<LoadedScene> history_;
    PhysicsSystem* physics_ = nullptr;
    double fixedAccumulator_ = 0;
    int lastSteps_ = 0;
    bool foreground_ = true;
};

}  // namespace cs
