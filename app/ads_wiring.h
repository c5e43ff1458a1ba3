#pragma once
// The ads outside the game: deployment settings, the local ad network and the attribution sink,
// provided to the engine as services, and the runner's --ads modes, ad actions and dump key.
//
//   none   no ad network and no ad manager; the deployment settings are still provided (pages)
//   ready  every load succeeds after 0.5 s, every show succeeds
//   fail   every load fails (NoFill) after 0.5 s
#include <filesystem>
#include <memory>
#include <optional>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/engine.h"
#include "services/ad_network_local.h"
#include "services/attribution.h"
#include "services/deploy_config.h"

namespace cs::app {

class Session;

// The deployment settings as read at a start.
struct DeploySettings {
    std::optional<DeployConfig> config;  // nullopt: a missing file taken in mode none
    std::string missing;                 // then why, for the run's log
};

// The deployment settings, checked at every start whatever the ad mode: a malformed file, or a
// folder in its place, throws UsageError naming the file and line. A missing file is taken in
// mode none (no config: external pages stay closed).
DeploySettings loadDeploySettings(const std::string& mode);

class AdsRuntime {
public:
    // Takes the deployment settings loadDeploySettings read. Throws UsageError for an unknown
    // mode. The engine must not be used after this object is gone.
    AdsRuntime(Engine& engine, const std::string& mode, const std::filesystem::path& dataDir,
               DeploySettings settings);

    // Creates the persistent ad manager before the first scene, as the game's first scene does.
    void createManager();
    // Every frame with the real frame time, also while the app is in the background.
    void tick(double realDt);
    // ad:close, ad:watch, ad:click. Throws UsageError for another verb or nothing to act on.
    void action(const std::string& verb);
    // {"mode", "records": [...], "overlays": [...], "manager": {...}}
    void describe(nlohmann::json& out) const;

    LocalAdNetwork* network() { return network_.get(); }
    const DeployConfig* config() const { return config_.get(); }

private:
    Engine& engine_;
    std::string mode_;
    std::unique_ptr<DeployConfig> config_;
    std::unique_ptr<LocalAdNetwork> network_;
    std::unique_ptr<LocalAttribution> attribution_;
};

// Hooks the ads into a runner session: services, the manager (unless none), the ticker, the
// ad actions and the "ads" dump key. Call before the session's first scene loads. The first
// form reads the deployment settings itself (throwing as loadDeploySettings does); the second
// takes those the program already read at its start.
void installAds(Session& session, const std::string& mode);
void installAds(Session& session, const std::string& mode, DeploySettings settings);

}  // namespace cs::app
