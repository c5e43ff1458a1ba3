#pragma once
// The ad network the app ships: it serves its own house ads for the ad units of the deployment
// settings. Loads complete (or fail, by its fill setting) after a latency; a shown ad stays on
// screen as an overlay until it is closed; every shown ad reports a paid impression.
//
// Overlays, bottom to top: banner and medium rectangle (while shown and loaded), the full-screen
// ad (interstitial, rewarded with its countdown, app-open), the mediation debugger.
#include <deque>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "services/ad_network.h"

namespace cs {

struct LocalAdNetworkOptions {
    double initLatency = 0;    // seconds of real time until the initialised event
    double loadLatency = 0.5;  // seconds until a load completes or fails
    bool fill = true;          // false: every load fails with failCode
    AdErrorCode failCode = AdErrorCode::NoFill;
    double rewardedSeconds = 15;  // how long a rewarded video must be watched
    ConsentGeography geography = ConsentGeography::Others;
};

class LocalAdNetwork : public AdNetwork {
public:
    // One entry per ad unit id the network serves, with the format it was set up for.
    LocalAdNetwork(std::map<std::string, AdFormat> units, LocalAdNetworkOptions options = {});

    void setSdkKey(const std::string& key) override { sdkKey_ = key; }
    void initializeSdk() override;
    bool isInitialized() const override { return initialized_; }
    AdSdkConfiguration sdkConfiguration() const override { return {options_.geography}; }

    void loadAd(AdFormat format, const std::string& adUnitId) override;
    bool isAdReady(AdFormat format, const std::string& adUnitId) const override;
    void showAd(AdFormat format, const std::string& adUnitId) override;

    void createAdView(AdFormat format, const std::string& adUnitId, AdViewPosition pos) override;
    void setAdViewExtraParameter(const std::string& adUnitId, const std::string& key,
                                 const std::string& value) override;
    void setAdViewBackgroundColor(const std::string& adUnitId, Color c) override;
    void showAdView(const std::string& adUnitId) override;
    void hideAdView(const std::string& adUnitId) override;

    void showMediationDebugger() override;

    void tick(double realDt) override;
    std::vector<AdOverlay> overlays() const override;
    bool tap(float x, float y) override;

    // Player actions on what is on screen (the runner's ad:close, ad:watch, ad:click).
    // Closes the topmost closable overlay (debugger, then the full-screen ad).
    bool closeTop();
    // The ring starts on the close control, so Enter, as Escape, gets the player back to the game
    // and never clicks through by reflex; the app-open ad's is on its "Continue", which closes it.
    bool key(AdKey k) override;
    // Watches the rewarded video on screen to the end (earning the reward) and closes it.
    bool watchToEnd();
    // Clicks the topmost ad: the full-screen ad, else the medium rectangle, else the banner.
    bool clickTop();

    double realTime() const { return now_; }
    static double revenueOf(AdFormat f);
    static constexpr const char* kNetworkName = "Curbside House Ads";

    // Everything the network was asked and did, oldest first (the last kMaxRecords).
    struct Record {
        double realTime = 0;
        std::string event;  // load, loaded, loadFailed, show, displayFailed, impression, click,
                            // reward, hidden
        AdFormat format = AdFormat::Interstitial;
        std::string adUnitId;
        std::string error;   // error code name, when there is one
        double revenue = 0;  // impressions
    };
    static constexpr std::size_t kMaxRecords = 4096;
    const std::deque<Record>& records() const { return records_; }
    // {"records": [...], "overlays": [...]} for the runner's dump.
    void describe(nlohmann::json& out) const;

private:
    struct Unit {
        AdFormat format = AdFormat::Interstitial;
        bool loaded = false;
        bool loading = false;
        int creative = 0;  // bumps with each filled load
        // Banner and medium rectangle only.
        bool created = false;
        bool visible = false;
        int paidCreative = 0;  // last creative that reported its impression
        AdViewPosition position = AdViewPosition::TopRight;
        Color background{0, 0, 0, 1};
        std::map<std::string, std::string> extras;
    };
    struct Showing {
        AdFormat format;
        std::string adUnitId;
        double watched = 0;
        bool rewarded = false;
        bool firstAppOpen = false;  // the run's first app-open ad greets rather than welcomes back
        AdOverlay::Focus focus = AdOverlay::Focus::Close;
    };
    struct Pending {
        double due;
        uint64_t order;
        std::function<void()> fn;
    };

    Unit* unit(AdFormat format, const std::string& adUnitId);
    AdInfo infoFor(AdFormat f, const std::string& adUnitId, double revenue = 0) const;
    void post(double delay, std::function<void()> fn);
    void record(std::string event, AdFormat f, const std::string& adUnitId, std::string error = {}, double revenue = 0);
    void startLoad(AdFormat format, const std::string& adUnitId);
    void finishLoad(AdFormat format, const std::string& adUnitId);
    void failLater(AdFormat format, const std::string& adUnitId, AdErrorCode code);
    void displayFailLater(AdFormat format, const std::string& adUnitId, AdErrorCode code);
    void payImpression(AdFormat format, const std::string& adUnitId);
    void payAdViewIfShown(Unit& u, const std::string& adUnitId);
    void earnReward();
    bool click(AdFormat f, const std::string& adUnitId);
    // The full-screen ad's own button: the app-open ad's "Continue" closes it, the others click through.
    bool pressAction();
    void closeFullscreen();
    AdOverlay adViewOverlay(const std::string& id, const Unit& u) const;

    std::map<std::string, Unit> units_;
    LocalAdNetworkOptions options_;
    std::string sdkKey_;
    bool initializing_ = false;
    bool initialized_ = false;
    std::optional<Showing> showing_;
    int appOpensShown_ = 0;
    bool debuggerOpen_ = false;
    double now_ = 0;
    uint64_t order_ = 0;
    std::vector<Pending> pending_;
    std::deque<Record> records_;
};

}  // namespace cs
