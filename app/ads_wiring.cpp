/*
 * Builds the ad side of a run and hooks it into a session. installAds creates one AdsRuntime,
 * which checks the mode, takes over the deployment settings and, unless the mode is none, provides
 * a local ad network and an attribution sink to the engine. After that the session reaches the
 * runtime through three callbacks: a ticker, an ad action and a dump section. The constructor
 * provides the services, so the ad manager is created only after it.
 */
#include "ads_wiring.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "game/ads/admob_ads_manager.h"
#include "session.h"

namespace cs::app {

DeploySettings loadDeploySettings(const std::string& mode) {
    std::string error;
    const auto file = DeployConfig::locate();
    DeploySettings out{DeployConfig::load(file, error), {}};
    if (!out.config) {
        // A file that is there but wrong is refused whatever the ad mode, and so is one the
        // environment names; only a missing default is taken, without ads, with its pages closed.
        std::error_code ec;
        // An empty variable counts as unset, so it does not turn a missing default file into an
        // error in mode none.
        const char* named = std::getenv("CURBSIDE_DEPLOY_CONFIG");
        if (mode != "none" || std::filesystem::exists(file, ec) || (named && *named))
            throw UsageError("deployment settings: " + error);
        out.missing = error;
    }
    return out;
}

AdsRuntime::AdsRuntime(Engine& engine, const std::string& mode, const std::filesystem::path& dataDir,
                       DeploySettings settings)
    : engine_(engine), mode_(mode) {
    if (mode != "none" && mode != "ready" && mode != "fail")
        throw UsageError("--ads: unknown mode '" + mode + "' (none, ready or fail)");
    if (!settings.missing.empty())
        log().warn("deployment settings: {}; external pages stay closed", settings.missing);
    if (settings.config) {
        // The engine gets a plain pointer while config_ keeps ownership, so the settings are moved
        // to the heap first.
        config_ = std::make_unique<DeployConfig>(std::move(*settings.config));
        engine.provide<DeployConfig>(config_.get());
    }
    if (mode == "none") return;

    // From here on config_ is dereferenced, so the settings must have been loaded for this same
    // mode: loadDeploySettings returns without a config only for none.
    LocalAdNetworkOptions o;
    o.loadLatency = 0.5;
    o.fill = mode == "ready";
    // The unit ids are the map keys, so each format needs an id of its own; two formats sharing
    // one would leave a single entry.
    network_ = std::make_unique<LocalAdNetwork>(
        std::map<std::string, AdFormat>{{config_->interstitialAdUnitId, AdFormat::Interstitial},
                                        {config_->rewardedAdUnitId, AdFormat::Rewarded},
                                        {config_->bannerAdUnitId, AdFormat::Banner},
                                        {config_->mrecAdUnitIdLeft, AdFormat::MRec},
                                        {config_->appOpenAdUnitId, AdFormat::AppOpen}},
        o);
    // As on a phone: a full-screen ad takes the app to the background while it shows.
    network_->onFullscreen = [&engine](bool open) { engine.setForeground(!open); };
    engine.provide<AdNetwork>(network_.get());
    attribution_ = std::make_unique<LocalAttribution>(dataDir);
    engine.provide<AttributionService>(attribution_.get());
}

void AdsRuntime::createManager() {
    // network_ is null exactly in mode none, so it doubles as the test for whether ads run at all.
    if (network_) addAdManager(engine_);
}

void AdsRuntime::tick(double realDt) {
    if (network_) network_->tick(realDt);
}

void AdsRuntime::action(const std::string& verb) {
    if (!network_) throw UsageError("ad:" + verb + ": no ad network in this run (use --ads ready or fail)");
    bool done = false;
    if (verb == "close")
        done = network_->closeTop();
    else if (verb == "watch")
        done = network_->watchToEnd();
    else if (verb == "click")
        done = network_->clickTop();
    else
        throw UsageError("ad:" + verb + ": unknown ad action (close, watch or click)");
    // Like a player tapping where nothing is: logged, not an error, so scripts can be timed loosely.
    if (!done) log().info("ad:{}: no ad on screen to {}", verb, verb);
}

void AdsRuntime::describe(nlohmann::json& out) const {
    out["mode"] = mode_;
    if (network_) {
        network_->describe(out);
    } else {
        // Without a network the dump still carries both keys, as empty arrays.
        out["records"] = nlohmann::json::array();
        out["overlays"] = nlohmann::json::array();
    }
    if (AdmobAdsManager* m = AdmobAdsManager::Instance.get()) m->describe(out["manager"]);
}

void installAds(Session& session, const std::string& mode) { installAds(session, mode, loadDeploySettings(mode)); }

void installAds(Session& session, const std::string& mode, DeploySettings settings) {
    // The three callbacks share ownership, which keeps the runtime and the services it provided
    // alive until the last callback is dropped.
    auto ads = std::make_shared<AdsRuntime>(session.engine(), mode, session.dataDir(), std::move(settings));
    ads->createManager();
    session.addTicker([ads](double dt) { ads->tick(dt); });
    session.adAction = [ads](const std::string& verb) { ads->action(verb); };
    session.addDumpSection([ads](nlohmann::json& out) { ads->describe(out["ads"]); });
}

}  // namespace cs::app
