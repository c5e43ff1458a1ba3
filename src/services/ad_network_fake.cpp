/*
 * Keeps a small readiness table, logs the two ad-view calls that need formatting, and turns each
 * fire call into a direct call of the matching handler. A test usually sets readiness or calls
 * finishInit first, lets the code under test make its requests, then fires events and checks the
 * log through callsOf or count. Firing changes neither the log nor the readiness table, so a test
 * sets readiness itself.
 */
#include "services/ad_network_fake.h"

#include <fmt/format.h>

#include <algorithm>

namespace cs {

bool FakeAdNetwork::isAdReady(AdFormat format, const std::string& id) const {
    for (auto& [key, ready] : ready_)
        if (key.first == format && key.second == id) return ready;
    // A pair that was never scripted reads as not ready.
    return false;
}

void FakeAdNetwork::setReady(AdFormat format, const std::string& id, bool ready) {
    for (auto& [key, r] : ready_)
        if (key.first == format && key.second == id) {
            // Updating in place keeps one entry per format and id, so isAdReady can stop at its
            // first match.
            r = ready;
            return;
        }
    ready_.push_back({{format, id}, ready});
}

void FakeAdNetwork::createAdView(AdFormat format, const std::string& id, AdViewPosition pos) {
    note("createAdView", format, id, fmt::format("{}", static_cast<int>(pos)));
}

void FakeAdNetwork::setAdViewBackgroundColor(const std::string& id, Color c) {
    note("background", {}, id, fmt::format("{},{},{},{}", c.r, c.g, c.b, c.a));
}

AdInfo FakeAdNetwork::info(AdFormat f, const std::string& id, double revenue, const std::string& network) const {
    return {id, std::string(adFormatName(f)), network, revenue};
}

void FakeAdNetwork::finishInit() {
    // Set before the handler runs, so a handler that asks isInitialized gets true.
    initialized = true;
    if (onSdkInitialized) onSdkInitialized(configuration);
}

void FakeAdNetwork::fireLoaded(AdFormat f, const std::string& id) {
    // An event with no handler attached is dropped without error.
    if (auto& h = events(f).loaded) h(id, info(f, id));
}

void FakeAdNetwork::fireLoadFailed(AdFormat f, const std::string& id, AdErrorCode code) {
    if (auto& h = events(f).loadFailed) h(id, {code, "scripted failure"});
}

void FakeAdNetwork::fireDisplayFailed(AdFormat f, const std::string& id, AdErrorCode code) {
    if (auto& h = events(f).displayFailed) h(id, {code, "scripted failure"}, info(f, id));
}

void FakeAdNetwork::fireHidden(AdFormat f, const std::string& id) {
    if (auto& h = events(f).hidden) h(id, info(f, id));
}

void FakeAdNetwork::fireClicked(AdFormat f, const std::string& id, const std::string& network) {
    if (auto& h = events(f).clicked) h(id, info(f, id, 0, network));
}

void FakeAdNetwork::fireRevenuePaid(AdFormat f, const std::string& id, double revenue, const std::string& network) {
    if (auto& h = events(f).revenuePaid) h(id, info(f, id, revenue, network));
}

void FakeAdNetwork::fireRewardReceived(const std::string& id) {
    if (auto& h = events(AdFormat::Rewarded).rewardReceived) h(id, {"coins", 1}, info(AdFormat::Rewarded, id));
}

std::vector<FakeAdNetwork::Call> FakeAdNetwork::callsOf(const std::string& op) const {
    std::vector<Call> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [&](const Call& c) { return c.op == op; });
    return out;
}

// Calls noted without a format carry AdFormat{}, so they count under that value alone.
int FakeAdNetwork::count(const std::string& op, AdFormat f) const {
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.op == op && c.format == f; }));
}

}  // namespace cs
