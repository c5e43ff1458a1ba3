#include "engine/engine.h"

#include "engine/log.h"

namespace cs {

Engine::Engine(std::unique_ptr<SavedState> state, std::unique_ptr<Device> device)
    : state_(std::move(state)), device_(std::move(device)), world_(std::make_unique<World>(*this)) {}

Engine::~Engine() {
    world_->clear();
    scheduler_.clear();
}

void Engine::addScene(std::string name, std::function<void(Engine&)> build) {
    buildList_.push_back({std::move(name), std::move(build)});
}

std::optional<int> Engine::scenePosition(std::string_view name) const {
    for (std::size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i].name == name) return static_cast<int>(i);
    return std::nullopt;
}

bool Engine::loadScene(std::string_view name) {
    auto pos = scenePosition(name);
    if (!pos) {
        log().warn("scene '{}' is not in the build list", name);
        return false;
    }
    pendingScene_ = *pos;
    return true;
}

bool Engine::loadScene(int position) {
    if (position < 0 || position >= static_cast<int>(buildList_.size())) {
        log().warn("no scene at build position {}", position);
        return false;
    }
    pendingScene_ = position;
    return true;
}

void Engine::loadSceneNow(int position) {
    if (position < 0 || position >= static_cast<int>(buildList_.size())) return;
    performSceneLoad(position);
}

void Engine::performSceneLoad(int position) {
    pendingScene_.reset();
    // A scene load is a pause the player expects: the moment to fold the saved game's log in.
    state_->checkpoint();
    world_->unloadNonPersistent();
    world_->flushDestroys();
    const SceneDef& def = buildList_[static_cast<std::size_t>(position)];
    activeScene_ = def.name;
    history_.push_back({def.name, clock_.unscaledTime()});
    world_->beginBuild();
    if (def.build) def.build(*this);
    world_->endBuild();
    log().info("scene '{}' loaded", def.name);
}

void Engine::frame(double realDt) {
    if (!foreground_) return;
    state_->retryIfDue();
    clock_.beginFrame(realDt);
    world_->runStarts();
    // Enter, Escape and the focus keys press their buttons as a click would: with the input.
    ui_.frame(*world_, input_);
    world_->runStarts();

    lastSteps_ = 0;
    if (clock_.timeScale() > 0) {
        fixedAccumulator_ += realDt * clock_.timeScale();
        // Cap the catch-up so a long hitch can't snowball into ever longer frames.
        constexpr int kMaxSteps = 8;
        while (fixedAccumulator_ + Clock::kTimeEpsilon >= Clock::kFixedStep && lastSteps_ < kMaxSteps) {
            fixedAccumulator_ -= Clock::kFixedStep;
            clock_.setInFixedStep(true);
            world_->forEachLive(World::kFixedUpdate);
            if (physics_) physics_->step(static_cast<float>(Clock::kFixedStep));
            clock_.setInFixedStep(false);
            ++lastSteps_;
            world_->runStarts();
        }
        if (lastSteps_ == kMaxSteps && fixedAccumulator_ > Clock::kFixedStep) fixedAccumulator_ = 0;
    }

    world_->forEachLive(World::kUpdate);
    scheduler_.run();
    world_->runStarts();
    world_->forEachLive(World::kLateUpdate);

    world_->flushDestroys();
    if (pendingScene_) performSceneLoad(*pendingScene_);
    input_.endFrame();
}

void Engine::setForeground(bool fg) {
    if (fg == foreground_) return;
    foreground_ = fg;
    // A press meant for the screen a full-screen ad (or the home button) took away is not played
    // onto whatever has the focus when the game comes back.
    if (!fg) input_.releaseAll();
    if (fg) input_.dropPresses();
    world_->broadcastFocus(fg);
}

}  // namespace cs
