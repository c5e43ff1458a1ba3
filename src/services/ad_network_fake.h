/*
 * Requests funnel through note, which appends one entry to a public log, while queries are
 * answered from public fields and a readiness table that the test fills in. Nothing links the two
 * sides: a load request does not make an ad ready, and a show request does not use it up. Events
 * reach the code under test when the test calls one of the fire methods, which run the handlers
 * held by the base interface.
 */
#pragma once
// A scripted ad network for tests: it records every request and does nothing by itself. The test
// says which ads are ready and fires the network's events (synchronously, on the test's thread).
#include <string>
#include <vector>

#include "services/ad_network.h"

namespace cs {

class FakeAdNetwork : public AdNetwork {
public:
    struct Call {
        // The defaults let a test build an expected entry from just the parts it needs. Having
        // this constructor also lets note construct the entry in place from four arguments.
        Call(std::string o, AdFormat f = {}, std::string id = {}, std::string d = {})
            : op(std::move(o)), format(f), adUnitId(std::move(id)), detail(std::move(d)) {}
        std::string op;  // setSdkKey, initializeSdk, load, show, createAdView, extra, background,
                         // showAdView, hideAdView, debugger
        AdFormat format = AdFormat::Interstitial;
        std::string adUnitId;
        std::string detail;  // key, key=value, position or colour
        // Equality covers all four fields, so an expected entry must match the detail text too,
        // such as "320,50" against "320, 50", which differ.
        friend bool operator==(const Call&, const Call&) = default;
    };

    void setSdkKey(const std::string& key) override { note("setSdkKey", {}, {}, key); }
    void initializeSdk() override { note("initializeSdk"); }
    bool isInitialized() const override { return initialized; }
    AdSdkConfiguration sdkConfiguration() const override { return configuration; }

    void loadAd(AdFormat format, const std::string& id) override { note("load", format, id); }
    bool isAdReady(AdFormat format, const std::string& id) const override;
    void showAd(AdFormat format, const std::string& id) override { note("show", format, id); }

    void createAdView(AdFormat format, const std::string& id, AdViewPosition pos) override;
    // Key and value are joined into one detail, so setting "a" to "b" is logged as "a=b".
    void setAdViewExtraParameter(const std::string& id, const std::string& key, const std::string& value) override {
        note("extra", {}, id, key + "=" + value);
    }
    void setAdViewBackgroundColor(const std::string& id, Color c) override;
    void showAdView(const std::string& id) override { note("showAdView", {}, id); }
    void hideAdView(const std::string& id) override { note("hideAdView", {}, id); }
    void showMediationDebugger() override { note("debugger"); }

    // Time has no effect here, so a test never has to wait or advance a clock.
    void tick(double) override {}
    std::vector<AdOverlay> overlays() const override { return {}; }
    // False means the tap was not consumed, which fits overlays being empty.
    bool tap(float, float) override { return false; }

    // Script.
    void setReady(AdFormat format, const std::string& id, bool ready);
    void finishInit();  // marks initialised and fires onSdkInitialized
    void fireLoaded(AdFormat f, const std::string& id);
    void fireLoadFailed(AdFormat f, const std::string& id, AdErrorCode code);
    void fireDisplayFailed(AdFormat f, const std::string& id, AdErrorCode code);
    void fireHidden(AdFormat f, const std::string& id);
    void fireClicked(AdFormat f, const std::string& id, const std::string& network = "FakeNetwork");
    void fireRevenuePaid(AdFormat f, const std::string& id, double revenue, const std::string& network = "FakeNetwork");
    void fireRewardReceived(const std::string& id);

    // Calls with the given op, in order.
    std::vector<Call> callsOf(const std::string& op) const;
    int count(const std::string& op, AdFormat f) const;

    // Grows in request order and is never trimmed here; a test may clear it between phases.
    std::vector<Call> calls;
    AdSdkConfiguration configuration;
    bool initialized = false;

private:
    void note(std::string op, AdFormat f = {}, std::string id = {}, std::string detail = {}) {
        calls.emplace_back(std::move(op), f, std::move(id), std::move(detail));
    }
    AdInfo info(AdFormat f, const std::string& id, double revenue = 0,
                const std::string& network = "FakeNetwork") const;
    // Holds at most one entry per format and id, which setReady ensures.
    std::vector<std::pair<std::pair<AdFormat, std::string>, bool>> ready_;
};

}  // namespace cs
