/*
 * Simulates an ad network on its own clock: requests change state at once, but the game's handlers
 * run later, out of a queue that tick drains. A load goes from startLoad through the queue to
 * finishLoad, which marks the unit loaded and numbers its creative. Showing a full-screen ad uses
 * up that load and fills the single showing_ slot, while banners and medium rectangles stay loaded
 * and pay once per creative. Taps and keys act on the same state that overlays draws from. Without
 * regular ticks, no event arrives and no rewarded countdown moves.
 */
#include "services/ad_network_local.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace cs {

namespace {

constexpr float kBannerW = 320, kBannerH = 50;
constexpr float kMRecW = 300, kMRecH = 250;

CanvasRect fullscreenRect(glm::vec2 screen) { return {0, 0, screen.x, screen.y}; }
// Leaves a 24 margin at the top and right: on a 1280 wide screen it spans x 1208 to 1256.
CanvasRect closeRect(glm::vec2 screen) { return {screen.x - 72, 24, 48, 48}; }
// The button at the foot of the full-screen ad's card, and of the medium rectangle.
CanvasRect fullscreenActionRect(const CanvasRect& ad) {
    // The card is inset by 12% of the shorter side. For a 1280 by 720 ad that is 86.4, giving a
    // card 1107.2 by 547.2 and a button at x 510, y 537.6, which ends 32 above the card's foot.
    const float in = std::min(ad.w, ad.h) * 0.12f;
    const CanvasRect card{ad.x + in, ad.y + in, ad.w - 2 * in, ad.h - 2 * in};
    return {card.x + card.w / 2 - 130, card.y + card.h - 96, 260, 64};
}
// In a 300 by 250 view the button starts 70 from the left and 194 from the top, leaving 16 below
// it.
CanvasRect mrecActionRect(const CanvasRect& view) { return {view.x + view.w / 2 - 80, view.y + view.h - 56, 160, 40}; }

// The view sits flush against the screen edges, with no margin. A 320 by 50 banner at BottomCenter
// of a 1280 by 720 screen lands at x 480, y 670. TopLeft keeps the zero defaults.
CanvasRect placeView(AdViewPosition p, float w, float h, glm::vec2 screen) {
    const float W = screen.x, H = screen.y;
    float x = 0, y = 0;
    switch (p) {
        case AdViewPosition::TopLeft:
            break;
        case AdViewPosition::TopCenter:
            x = (W - w) / 2;
            break;
        case AdViewPosition::TopRight:
            x = W - w;
            break;
        case AdViewPosition::Centered:
            x = (W - w) / 2;
            y = (H - h) / 2;
            break;
        case AdViewPosition::BottomLeft:
            y = H - h;
            break;
        case AdViewPosition::BottomCenter:
            x = (W - w) / 2;
            y = H - h;
            break;
        case AdViewPosition::BottomRight:
            x = W - w;
            y = H - h;
            break;
    }
    return {x, y, w, h};
}

AdOverlay::Kind overlayKind(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            return AdOverlay::Kind::Interstitial;
        case AdFormat::Rewarded:
            return AdOverlay::Kind::Rewarded;
        case AdFormat::Banner:
            return AdOverlay::Kind::Banner;
        case AdFormat::MRec:
            return AdOverlay::Kind::MRec;
        case AdFormat::AppOpen:
            return AdOverlay::Kind::AppOpen;
    }
    // Reached only when the value is none of the formats above.
    return AdOverlay::Kind::Banner;
}

bool isFullscreenKind(AdOverlay::Kind k) {
    return k == AdOverlay::Kind::Interstitial || k == AdOverlay::Kind::Rewarded || k == AdOverlay::Kind::AppOpen;
}

std::string_view overlayKindName(AdOverlay::Kind k) {
    switch (k) {
        case AdOverlay::Kind::Banner:
            return "banner";
        case AdOverlay::Kind::MRec:
            return "mrec";
        case AdOverlay::Kind::Interstitial:
            return "interstitial";
        case AdOverlay::Kind::Rewarded:
            return "rewarded";
        case AdOverlay::Kind::AppOpen:
            return "appOpen";
        case AdOverlay::Kind::MediationDebugger:
            return "mediationDebugger";
    }
    return "";
}

}  // namespace

LocalAdNetwork::LocalAdNetwork(std::map<std::string, AdFormat> units, LocalAdNetworkOptions options)
    : options_(options) {
    // Indexing creates the unit with its defaults, so it starts unloaded, hidden and with creative
    // 0.
    for (auto& [id, format] : units) units_[id].format = format;
}

double LocalAdNetwork::revenueOf(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            return 0.0125;
        case AdFormat::Rewarded:
            return 0.02;
        case AdFormat::Banner:
            return 0.0005;
        case AdFormat::MRec:
            return 0.001;
        case AdFormat::AppOpen:
            return 0.006;
    }
    return 0;
}

// Never runs fn on the spot: even a delay of 0 waits for tick, so a caller can finish changing
// state before handlers see it. The growing order number keeps entries with equal due times in
// posting order.
void LocalAdNetwork::post(double delay, std::function<void()> fn) {
    pending_.push_back({now_ + delay, order_++, std::move(fn)});
}

void LocalAdNetwork::record(std::string event, AdFormat f, const std::string& adUnitId, std::string error,
                            double revenue) {
    records_.push_back({now_, std::move(event), f, adUnitId, std::move(error), revenue});
    // Dropping the oldest entry keeps the log bounded during a long run.
    if (records_.size() > kMaxRecords) records_.pop_front();
}

// Null means either an unknown id or an id set up for another format. The pointer stays valid
// while other units are touched, because std::map does not move its elements.
LocalAdNetwork::Unit* LocalAdNetwork::unit(AdFormat format, const std::string& adUnitId) {
    auto it = units_.find(adUnitId);
    return it != units_.end() && it->second.format == format ? &it->second : nullptr;
}

AdInfo LocalAdNetwork::infoFor(AdFormat f, const std::string& adUnitId, double revenue) const {
    return {adUnitId, std::string(adFormatName(f)), kNetworkName, revenue};
}

void LocalAdNetwork::initializeSdk() {
    // Calls made while starting or after it are ignored, so the initialised event is posted once.
    if (initialized_ || initializing_) return;
    if (sdkKey_.empty()) log().warn("ad network started without an SDK key");
    initializing_ = true;
    post(options_.initLatency, [this] {
        // Both flags change before the handler runs, so it can request loads straight away without
        // getting NotInitialized.
        initialized_ = true;
        initializing_ = false;
        if (onSdkInitialized) onSdkInitialized(sdkConfiguration());
    });
}

void LocalAdNetwork::failLater(AdFormat format, const std::string& adUnitId, AdErrorCode code) {
    post(options_.loadLatency, [this, format, adUnitId, code] {
        record("loadFailed", format, adUnitId, std::string(adErrorCodeName(code)));
        if (auto& h = events(format).loadFailed) h(adUnitId, {code, "the ad could not be loaded"});
    });
}

void LocalAdNetwork::startLoad(AdFormat format, const std::string& adUnitId) {
    // Recorded before the checks, so refused requests and those that join a running load show up
    // in the log too.
    record("load", format, adUnitId);
    Unit* u = unit(format, adUnitId);
    if (!u) {
        log().warn("ad network: '{}' is not a {} ad unit of this app", adUnitId, adFormatKey(format));
        failLater(format, adUnitId, AdErrorCode::InvalidAdUnitId);
        return;
    }
    // Tested when the request is made. A load asked for during start-up fails even if start-up
    // ends before the failure is delivered.
    if (!initialized_) {
        failLater(format, adUnitId, AdErrorCode::NotInitialized);
        return;
    }
    // A request while one is in flight joins it, as the real networks do.
    if (u->loading) return;
    // Stays set until finishLoad, so a unit has at most one load completion in the queue.
    u->loading = true;
    post(options_.loadLatency, [this, format, adUnitId] { finishLoad(format, adUnitId); });
}

void LocalAdNetwork::finishLoad(AdFormat format, const std::string& adUnitId) {
    // Cannot be null here: startLoad found the unit before posting this, and units are not removed
    // after construction.
    Unit* u = unit(format, adUnitId);
    u->loading = false;
    if (!options_.fill) {
        u->loaded = false;
        record("loadFailed", format, adUnitId, std::string(adErrorCodeName(options_.failCode)));
        if (auto& h = events(format).loadFailed) h(adUnitId, {options_.failCode, "no ad to show"});
        return;
    }
    u->loaded = true;
    // Numbered before the handler runs. If the handler shows the view itself, that call pays for
    // the new creative, and the check at the end of this method then finds it already paid.
    ++u->creative;
    record("loaded", format, adUnitId);
    if (auto& h = events(format).loaded) h(adUnitId, infoFor(format, adUnitId));
    payAdViewIfShown(*u, adUnitId);
}

void LocalAdNetwork::loadAd(AdFormat format, const std::string& adUnitId) {
    // Refused without an event, so the caller gets only the log line.
    if (!isFullscreen(format)) {
        log().warn("ad network: {} ads load through createAdView", adFormatKey(format));
        return;
    }
    startLoad(format, adUnitId);
}

bool LocalAdNetwork::isAdReady(AdFormat format, const std::string& adUnitId) const {
    auto it = units_.find(adUnitId);
    return initialized_ && it != units_.end() && it->second.format == format && it->second.loaded;
}

// Logs the refused show at once with its error, then delivers displayFailed through the queue, so
// the caller of showAd is never re-entered from inside its own call.
void LocalAdNetwork::displayFailLater(AdFormat format, const std::string& adUnitId, AdErrorCode code) {
    record("show", format, adUnitId, std::string(adErrorCodeName(code)));
    post(0, [this, format, adUnitId, code] {
        record("displayFailed", format, adUnitId, std::string(adErrorCodeName(code)));
        if (auto& h = events(format).displayFailed)
            h(adUnitId, {code, "the ad could not be shown"}, infoFor(format, adUnitId));
    });
}

void LocalAdNetwork::payImpression(AdFormat format, const std::string& adUnitId) {
    // Taken once so that the log and the event carry the same amount.
    const double revenue = revenueOf(format);
    record("impression", format, adUnitId, {}, revenue);
    if (auto& h = events(format).revenuePaid) h(adUnitId, infoFor(format, adUnitId, revenue));
}

void LocalAdNetwork::showAd(AdFormat format, const std::string& adUnitId) {
    Unit* u = unit(format, adUnitId);
    // The order of these checks decides which error is reported. A wrong ad unit asked for before
    // start-up, for example, gives InvalidAdUnitId rather than NotInitialized.
    if (!isFullscreen(format) || !u) return displayFailLater(format, adUnitId, AdErrorCode::InvalidAdUnitId);
    if (!initialized_) return displayFailLater(format, adUnitId, AdErrorCode::NotInitialized);
    if (showing_) return displayFailLater(format, adUnitId, AdErrorCode::FullscreenAdAlreadyShowing);
    if (!u->loaded) return displayFailLater(format, adUnitId, AdErrorCode::FullscreenAdNotReady);

    record("show", format, adUnitId);
    u->loaded = false;  // a shown ad is used up
    // Filled at once rather than with the displayed event, so a second showAd before the next tick
    // is refused as already showing.
    showing_ = Showing{format, adUnitId};
    if (format == AdFormat::AppOpen) {
        // The counter is compared before it grows: the first app-open ad sees 0 and is marked
        // first, the second sees 1 and is not.
        showing_->firstAppOpen = appOpensShown_++ == 0;
        showing_->focus = AdOverlay::Focus::Action;
    }
    post(0, [this, format, adUnitId] {
        // The game learns that it is covered before it hears which ad was displayed or what it
        // paid.
        if (onFullscreen) onFullscreen(true);
        if (auto& h = events(format).displayed) h(adUnitId, infoFor(format, adUnitId));
        payImpression(format, adUnitId);
    });
}

void LocalAdNetwork::createAdView(AdFormat format, const std::string& adUnitId, AdViewPosition pos) {
    if (isFullscreen(format)) {
        log().warn("ad network: {} is not a banner format", adFormatKey(format));
        return;
    }
    // Calling this again for the same unit moves the view and requests a new load, but leaves its
    // visibility alone. With an unknown unit the step is skipped, and startLoad reports the
    // failure.
    if (Unit* u = unit(format, adUnitId)) {
        u->created = true;
        u->position = pos;
    }
    startLoad(format, adUnitId);
}

void LocalAdNetwork::setAdViewExtraParameter(const std::string& adUnitId, const std::string& key,
                                             const std::string& value) {
    auto it = units_.find(adUnitId);
    if (it != units_.end()) it->second.extras[key] = value;
}

void LocalAdNetwork::setAdViewBackgroundColor(const std::string& adUnitId, Color c) {
    auto it = units_.find(adUnitId);
    if (it != units_.end()) it->second.background = c;
}

// Called from both showAdView and finishLoad, because either the show or the load can come last.
// Creative 1 pays when first visible and sets paidCreative to 1, so hiding and showing it again
// pays nothing; creative 2 pays once more.
void LocalAdNetwork::payAdViewIfShown(Unit& u, const std::string& adUnitId) {
    if (isFullscreen(u.format) || !u.visible || !u.loaded || u.paidCreative == u.creative) return;
    // Marked before the impression is delivered, so another show before the next tick does not
    // queue a second payment.
    u.paidCreative = u.creative;
    post(0, [this, format = u.format, adUnitId] { payImpression(format, adUnitId); });
}

void LocalAdNetwork::showAdView(const std::string& adUnitId) {
    auto it = units_.find(adUnitId);
    if (it == units_.end() || !it->second.created) {
        log().warn("ad network: show of ad view '{}' that was never created", adUnitId);
        return;
    }
    Unit& u = it->second;
    // Only a change from hidden to visible is logged; repeated shows are silent.
    if (!u.visible) record("show", u.format, adUnitId);
    u.visible = true;
    payAdViewIfShown(u, adUnitId);
}

void LocalAdNetwork::hideAdView(const std::string& adUnitId) {
    auto it = units_.find(adUnitId);
    // The load is kept, so the view can return without a new request.
    if (it != units_.end()) it->second.visible = false;
}

void LocalAdNetwork::showMediationDebugger() { debuggerOpen_ = true; }

void LocalAdNetwork::earnReward() {
    // Called by tick and watchToEnd. The rewarded flag makes a second call do nothing, so one
    // showing earns one reward.
    if (!showing_ || showing_->format != AdFormat::Rewarded || showing_->rewarded) return;
    showing_->rewarded = true;
    // The id is copied into the callback because the ad may be closed, and showing_ emptied,
    // before it runs.
    post(0, [this, adUnitId = showing_->adUnitId] {
        record("reward", AdFormat::Rewarded, adUnitId);
        if (auto& h = events(AdFormat::Rewarded).rewardReceived)
            h(adUnitId, {"coins", 1}, infoFor(AdFormat::Rewarded, adUnitId));
    });
}

void LocalAdNetwork::closeFullscreen() {
    if (!showing_) return;
    // Copied because the slot is emptied now while the hidden event still needs its format and id.
    Showing s = *showing_;
    // Emptied at once, so a new full-screen ad can be requested before the hidden event arrives.
    showing_.reset();
    // The hidden event reaches the game before it is back in the foreground.
    post(0, [this, s] {
        record("hidden", s.format, s.adUnitId);
        if (auto& h = events(s.format).hidden) h(s.adUnitId, infoFor(s.format, s.adUnitId));
        if (onFullscreen) onFullscreen(false);
    });
}

void LocalAdNetwork::tick(double realDt) {
    now_ += realDt;
    if (showing_ && showing_->format == AdFormat::Rewarded && !showing_->rewarded) {
        showing_->watched += realDt;
        // The small tolerance stops rounding in the summed frame times from costing an extra tick.
        // This runs before the limit below is read, so a reward earned now is delivered in this
        // same tick.
        if (showing_->watched + 1e-9 >= options_.rewardedSeconds) earnReward();
    }
    // Only what was due before delivery began: a handler's own requests wait for the next tick.
    const uint64_t limit = order_;
    // Each pass picks the earliest due entry, ties going to the lower order, and searches afresh
    // because a handler may have added entries. If order_ was 7 at the start, an entry posted by a
    // handler gets 7 or more and is left alone even with no delay.
    for (;;) {
        auto best = pending_.end();
        for (auto it = pending_.begin(); it != pending_.end(); ++it)
            if (it->order < limit && it->due <= now_ + 1e-9 &&
                (best == pending_.end() || it->due < best->due || (it->due == best->due && it->order < best->order)))
                best = it;
        if (best == pending_.end()) break;
        // Moved out and erased before the call: the handler may post, which can reallocate
        // pending_ and invalidate the iterator.
        auto fn = std::move(best->fn);
        pending_.erase(best);
        fn();
    }
}

// Removes one layer per call, so with the debugger open over an ad, the ad needs a second call.
// False means there was nothing to close.
bool LocalAdNetwork::closeTop() {
    if (debuggerOpen_) {
        debuggerOpen_ = false;
        return true;
    }
    if (!showing_) return false;
    closeFullscreen();
    return true;
}

bool LocalAdNetwork::key(AdKey k) {
    if (debuggerOpen_) {
        // Its close control is all it has: the ring stays there.
        if (k == AdKey::Press || k == AdKey::Back) debuggerOpen_ = false;
        // Other keys are swallowed too, so they do not reach the ad or the game underneath.
        return true;
    }
    if (!showing_) return false;
    switch (k) {
        case AdKey::Back:
            closeFullscreen();
            break;
        case AdKey::Next:
        case AdKey::Previous:
            // Two controls: either way goes to the other one.
            showing_->focus =
                showing_->focus == AdOverlay::Focus::Action ? AdOverlay::Focus::Close : AdOverlay::Focus::Action;
            break;
        case AdKey::Press:
            // What this does depends on the format: an app-open ad closes, while the others
            // register a click and stay on screen.
            if (showing_->focus == AdOverlay::Focus::Action) return pressAction();
            closeFullscreen();
            break;
    }
    return true;
}

bool LocalAdNetwork::pressAction() {
    if (!showing_) return false;
    if (showing_->format != AdFormat::AppOpen) return click(showing_->format, showing_->adUnitId);
    closeFullscreen();
    return true;
}

bool LocalAdNetwork::watchToEnd() {
    if (!showing_ || showing_->format != AdFormat::Rewarded) return false;
    // Raised to the full length so the countdown agrees with the reward; a longer watched time is
    // kept.
    showing_->watched = std::max(showing_->watched, options_.rewardedSeconds);
    // Must come before closing: earnReward needs showing_, and being posted first puts the reward
    // event ahead of the hidden one.
    earnReward();
    closeFullscreen();
    return true;
}

// Leaves the ad where it is. It returns true so that input methods can pass it on as handled.
bool LocalAdNetwork::click(AdFormat f, const std::string& adUnitId) {
    record("click", f, adUnitId);
    post(0, [this, f, adUnitId] {
        if (auto& h = events(f).clicked) h(adUnitId, infoFor(f, adUnitId));
    });
    return true;
}

bool LocalAdNetwork::clickTop() {
    if (showing_) return click(showing_->format, showing_->adUnitId);
    // The medium rectangle goes first because overlays draws it above the banner.
    for (AdFormat f : {AdFormat::MRec, AdFormat::Banner})
        for (auto& [id, u] : units_)
            if (u.format == f && u.visible && u.loaded) return click(f, id);
    return false;
}

bool LocalAdNetwork::tap(float x, float y) {
    const glm::vec2 p{x, y};
    auto all = overlays();
    // overlays lists bottom to top, so walking it backwards gives the tap to whatever is drawn on
    // top.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        // Tested before the body of the overlay, since the close control lies inside it and would
        // otherwise count as a click on the ad.
        if (it->closable && it->closeRect.contains(p)) return closeTop();
        if (!it->rect.contains(p)) continue;
        if (isFullscreenKind(it->kind) && it->actionRect.contains(p)) return pressAction();
        if (it->kind == AdOverlay::Kind::MediationDebugger) return true;
        // A tap on a full-screen ad or on a visible ad view is a click on that ad.
        AdFormat f = it->kind == AdOverlay::Kind::Banner ? AdFormat::Banner
                     : it->kind == AdOverlay::Kind::MRec ? AdFormat::MRec
                                                         : showing_->format;
        return click(f, it->adUnitId);
    }
    // The tap missed everything, so the game may use it.
    return false;
}

AdOverlay LocalAdNetwork::adViewOverlay(const std::string& id, const Unit& u) const {
    AdOverlay o;
    o.kind = overlayKind(u.format);
    o.adUnitId = id;
    o.rect = u.format == AdFormat::Banner ? placeView(u.position, kBannerW, kBannerH, screen())
                                          : placeView(u.position, kMRecW, kMRecH, screen());
    o.background = u.background;
    o.title = u.format == AdFormat::Banner ? "Curbside House Ad" : "Play more Curbside games";
    // Showing the creative number makes a newly loaded ad visibly different from the last.
    o.body = fmt::format("ad {}", u.creative);
    if (u.format == AdFormat::MRec) {
        o.action = "Learn more";
        o.actionRect = mrecActionRect(o.rect);
    }
    return o;
}

std::vector<AdOverlay> LocalAdNetwork::overlays() const {
    std::vector<AdOverlay> out;
    // Going format by format keeps banners below medium rectangles; units_ alone is sorted by id
    // and would mix them. tap depends on this order.
    for (AdFormat f : {AdFormat::Banner, AdFormat::MRec})
        for (auto& [id, u] : units_)
            if (u.format == f && u.visible && u.loaded) out.push_back(adViewOverlay(id, u));
    if (showing_) {
        AdOverlay o;
        o.kind = overlayKind(showing_->format);
        o.adUnitId = showing_->adUnitId;
        o.rect = fullscreenRect(screen());
        o.background = Color{0.08f, 0.1f, 0.16f, 1};
        o.closable = true;
        o.closeRect = closeRect(screen());
        o.actionRect = fullscreenActionRect(o.rect);
        o.action = showing_->format == AdFormat::AppOpen ? "Continue" : "Install now";
        o.focus = showing_->focus;
        switch (showing_->format) {
            case AdFormat::Rewarded: {
                o.title = "Rewarded video";
                // Held at zero once the video has run its length. With 15 seconds required and
                // 11.4 watched, 3.6 remain and the text rounds up to 4, so it does not read 0
                // while time is left.
                o.secondsLeft = std::max(0.0, options_.rewardedSeconds - showing_->watched);
                o.body = showing_->rewarded ? std::string("Reward earned")
                                            : fmt::format("Reward in {} s", static_cast<int>(std::ceil(o.secondsLeft)));
                break;
            }
            case AdFormat::AppOpen:
                o.title = showing_->firstAppOpen ? "Welcome to Curbside" : "Welcome back";
                break;
            default:
                o.title = "Curbside House Ad";
                break;
        }
        out.push_back(std::move(o));
    }
    if (debuggerOpen_) {
        AdOverlay o;
        o.kind = AdOverlay::Kind::MediationDebugger;
        o.rect = fullscreenRect(screen());
        o.background = Color{1, 1, 1, 1};
        o.title = "Mediation Debugger";
        std::string body = fmt::format("SDK {}\n", initialized_ ? "initialised" : "not initialised");
        // Lists units in id order. A unit that is reloading while still loaded reads as loaded.
        for (auto& [id, u] : units_)
            body += fmt::format("{} {}: {}\n", adFormatKey(u.format), id,
                                u.loaded    ? "loaded"
                                : u.loading ? "loading"
                                            : "not loaded");
        o.body = std::move(body);
        o.closable = true;
        o.closeRect = closeRect(screen());
        // Matches key, where the debugger has no other control to move to.
        o.focus = AdOverlay::Focus::Close;
        out.push_back(std::move(o));
    }
    return out;
}

// Replaces the two keys in out and leaves others alone. Optional fields are written only where
// they apply, so a reader must allow for their absence.
void LocalAdNetwork::describe(nlohmann::json& out) const {
    auto& recs = out["records"] = nlohmann::json::array();
    for (const Record& r : records_) {
        nlohmann::json j{
            {"realTime", r.realTime}, {"event", r.event}, {"format", adFormatKey(r.format)}, {"adUnitId", r.adUnitId}};
        if (!r.error.empty()) j["error"] = r.error;
        // Chosen by event rather than by amount, so an impression always has a revenue field.
        if (r.event == "impression") j["revenue"] = r.revenue;
        recs.push_back(std::move(j));
    }
    auto& ov = out["overlays"] = nlohmann::json::array();
    for (const AdOverlay& o : overlays()) {
        nlohmann::json j{{"kind", overlayKindName(o.kind)},
                         {"rect", {o.rect.x, o.rect.y, o.rect.w, o.rect.h}},
                         {"title", o.title},
                         {"closable", o.closable}};
        if (!o.adUnitId.empty()) j["adUnitId"] = o.adUnitId;
        if (o.kind == AdOverlay::Kind::Rewarded) j["secondsLeft"] = o.secondsLeft;
        // For the action button the focus is given as its label, such as "Continue", not as a
        // fixed word.
        if (o.focus != AdOverlay::Focus::None) j["focus"] = o.focus == AdOverlay::Focus::Action ? o.action : "close";
        ov.push_back(std::move(j));
    }
}

}  // namespace cs
