#pragma once
// A headless run of the game: the data directory, the engine with its scenes and services,
// the scripted actions and the JSON dump. `curbside sim`, the bot and the window share it.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "run_options.h"
#include "services/in_game_ads.h"
#include "services/local_analytics.h"

namespace cs::app {

// A bad option or action: the runner prints it on one line and exits with code 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Session {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    // Sets up the data directory, the saved state, the services and the build list, writes the
    // --set values, and loads the first scene. Throws UsageError for an unknown scene, an
    // unusable data directory, or one another copy of the game is using.
    explicit Session(const RunOptions& opts, std::unique_ptr<Device> device = nullptr);
    ~Session();
    Session(const Session&) = delete;
    // Ends the run of a process about to exit: what the destructor writes and closes (the saved
    // state, the analytics outbox, the log) is written and closed and the data folder let go,
    // but the scene is left standing. The system takes the memory back at exit at once, where
    // tearing down every object and the physics world would only delay it.
    static void endProcess(std::unique_ptr<Session> session);
    Session& operator=(const Session&) = delete;

    Engine& engine() { return *engine_; }
    LocalAnalytics& analytics() { return *analytics_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    double realTime() const { return realTime_; }
    // The random source's seed: the one given, or the one drawn from the clock for this run.
    uint64_t seed() const { return seed_; }

    // Loads the first scene (the first step does it too): call after installing services
    // that the first scene must find.
    void begin();

    // One 1/60 s step of simulated real time: the due scripted actions, the outside services,
    // then an engine frame (none while in the background). Throws UsageError when an action
    // names no such object.
    void step();
    // Steps until the run time of the options is over.
    void run();
    void apply(const ScriptedAction& a);

    // Outside services that go on in real time, even in the background (the ad network).
    void addTicker(std::function<void(double realDt)> tick) { tickers_.push_back(std::move(tick)); }
    // Handles "ad:VERB" actions; without one they are a usage error.
    std::function<void(const std::string& verb)> adAction;
    // Extra keys of the dump (the ads).
    void addDumpSection(std::function<void(nlohmann::json&)> fn) { dumpers_.push_back(std::move(fn)); }

    nlohmann::json dump() const;
    // The dump as one line of JSON that always parses: bytes that are not UTF-8 (in a saved
    // string, say) come out as U+FFFD.
    std::string dumpText() const;
    // What a player reads: the active scene and the text of every shown label, in screen order.
    std::string screenText() const;

private:
    void recordScenes();
    void releaseFiles();

    RunOptions opts_;
    std::filesystem::path dataDir_;
    bool ownsDataDir_ = false;
    int lockFd_ = -1;  // holds <data dir>/curbside.lock while the game runs
    std::unique_ptr<LocalAnalytics> analytics_;
    LocalInGameAds inGameAds_;
    std::unique_ptr<Engine> engine_;
    std::vector<std::function<void(double)>> tickers_;
    std::vector<std::function<void(nlohmann::json&)>> dumpers_;
    std::vector<ScriptedAction> pending_;  // sorted by time, stable
    std::size_t nextAction_ = 0;
    std::vector<LoadedScene> scenes_;  // with the runner's real time
    std::size_t scenesSeen_ = 0;
    long frames_ = 0;
    int firstScene_ = 0;
    bool begun_ = false;
    double realTime_ = 0;
    uint64_t seed_ = 0;
};

}  // namespace cs::app
