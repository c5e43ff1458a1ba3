#pragma once
// The ad mediation network as the game sees it: an SDK key, start-up with an initialised event,
// per-format events, load/show/ready by ad unit id, banner and medium rectangle placement, and
// the mediation debugging screen.
//
// Threading: everything runs on the main thread. Implementations queue their events and deliver
// them from tick(), which the app loop calls every frame with the real frame time, also while the
// app is in the background (the network goes on while a full-screen ad covers the game).
//
// Full-screen ads (interstitial, rewarded, app-open) take the app to the background while they
// show: the network calls onFullscreen(true) when one opens and, when it closes, delivers the
// format's hidden event first and then onFullscreen(false). The app wires onFullscreen to
// Engine::setForeground(!open).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ui.h"

namespace cs {

enum class AdFormat { Interstitial, Rewarded, Banner, MRec, AppOpen };
inline constexpr int kAdFormatCount = 5;

// The format name as the network spells it in its ad information.
std::string_view adFormatName(AdFormat f);
// Lower-case key used in logs and dumps ("interstitial", "rewarded", ...).
std::string_view adFormatKey(AdFormat f);
bool isFullscreen(AdFormat f);

enum class AdErrorCode {
    Unspecified,
    NoFill,
    NetworkError,
    NetworkTimeout,
    NoNetwork,
    NotInitialized,
    FullscreenAdAlreadyShowing,
    FullscreenAdNotReady,
    InvalidAdUnitId,  // not an ad unit of this app, or of another format
};
std::string_view adErrorCodeName(AdErrorCode c);

struct AdInfo {
    std::string adUnitIdentifier;
    std::string format;       // adFormatName()
    std::string networkName;  // the network that served the ad
    double revenue = 0;       // US dollars for this impression; 0 until paid
};

struct AdError {
    AdErrorCode code = AdErrorCode::Unspecified;
    std::string message;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// 0 not determined, 1 the user is where GDPR consent applies, 2 elsewhere.
enum class ConsentGeography { Unknown = 0, Gdpr = 1, Others = 2 };
std::string_view consentGeographyName(ConsentGeography g);

struct AdSdkConfiguration {
    ConsentGeography consentGeography = ConsentGeography::Unknown;
};

enum class AdViewPosition { TopLeft, TopCenter, TopRight, Centered, BottomLeft, BottomCenter, BottomRight };

// One handler per event and format; an empty handler drops the event. Each takes the ad unit id.
struct AdEvents {
    std::function<void(const std::string&, const AdInfo&)> loaded;
    std::function<void(const std::string&, const AdError&)> loadFailed;
    std::function<void(const std::string&, const AdError&, const AdInfo&)> displayFailed;
    std::function<void(const std::string&, const AdInfo&)> displayed;
    std::function<void(const std::string&, const AdInfo&)> hidden;
    std::function<void(const std::string&, const AdInfo&)> clicked;
    std::function<void(const std::string&, const AdInfo&)> revenuePaid;
    std::function<void(const std::string&, const AdReward&, const AdInfo&)> rewardReceived;
};

// What a key asks of an ad that holds the keys: press the control with the ring, close it as its
// close control would, or move the ring to the next or previous control.
enum class AdKey { Press, Back, Next, Previous };
// The key table's meaning of a key for an ad: Enter and A press, the back keys close, the arrows,
// Tab and the shoulders move the ring; nothing for the rest (the horn, the brake...).
std::optional<AdKey> adKeyOf(const std::string& key);
// The same for a focus move the frontend makes itself (the left stick): "FocusUp"...
std::optional<AdKey> adKeyOfFocus(std::string_view focus);

// What the renderer draws above the game, in canvas units (y down), bottom to top.
struct AdOverlay {
    enum class Kind { Banner, MRec, Interstitial, Rewarded, AppOpen, MediationDebugger };
    Kind kind = Kind::Banner;
    std::string adUnitId;  // empty for the debugger
    CanvasRect rect;
    Color background{0, 0, 0, 1};
    std::string title;  // headline of the ad (or of the debugger)
    std::string body;   // second line: countdown, ad unit, debugger lines joined by '\n'
    // The close control; only drawn (and hit) when closable is true.
    bool closable = false;
    CanvasRect closeRect;
    // The ad's own button, when it shows one ("Install now", "Continue", "Learn more"), and where.
    std::string action;
    CanvasRect actionRect;
    // The control the keys' ring is on (full-screen ads and the debugger hold the keys).
    enum class Focus { None, Action, Close };
    Focus focus = Focus::None;
    // Rewarded video: seconds until the reward is earned (0 once earned).
    double secondsLeft = 0;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    virtual void setSdkKey(const std::string& key) = 0;
    // Starts the network; onSdkInitialized is called (from tick) once it is ready.
    virtual void initializeSdk() = 0;
    virtual bool isInitialized() const = 0;
    // The current configuration; readable before start-up has finished.
    virtual AdSdkConfiguration sdkConfiguration() const = 0;

    // Interstitial, rewarded and app-open.
    virtual void loadAd(AdFormat format, const std::string& adUnitId) = 0;
    virtual bool isAdReady(AdFormat format, const std::string& adUnitId) const = 0;
    virtual void showAd(AdFormat format, const std::string& adUnitId) = 0;

    // Banner and medium rectangle (format Banner or MRec). Creating starts a load.
    virtual void createAdView(AdFormat format, const std::string& adUnitId, AdViewPosition pos) = 0;
    virtual void setAdViewExtraParameter(const std::string& adUnitId, const std::string& key,
                                         const std::string& value) = 0;
    virtual void setAdViewBackgroundColor(const std::string& adUnitId, Color c) = 0;
    virtual void showAdView(const std::string& adUnitId) = 0;
    virtual void hideAdView(const std::string& adUnitId) = 0;

    virtual void showMediationDebugger() = 0;

    // Advances the network by realDt seconds of real time and delivers due events.
    virtual void tick(double realDt) = 0;

    // What is on screen, for the renderer.
    virtual std::vector<AdOverlay> overlays() const = 0;
    // A tap at a canvas point (desktop frontend): close control, ad click. true when an overlay
    // took it, so the game must not see it.
    virtual bool tap(float x, float y) = 0;
    // A key while an ad holds the keys (a full-screen ad or the debugger is up): Back closes it as
    // its close control would, Next and Previous move the ring between its controls, Press presses
    // the one with the ring. true when an ad took it, so the game must not see it.
    virtual bool key(AdKey) { return false; }

    // The window in canvas units (UiState::screen): ad views keep to its edges and corners,
    // full-screen ads cover all of it. The frontend keeps it current.
    void setScreen(glm::vec2 canvasUnits) { screen_ = canvasUnits; }
    glm::vec2 screen() const { return screen_; }

    AdEvents& events(AdFormat f) { return events_[static_cast<int>(f)]; }
    const AdEvents& events(AdFormat f) const { return events_[static_cast<int>(f)]; }
    std::function<void(const AdSdkConfiguration&)> onSdkInitialized;
    std::function<void(bool open)> onFullscreen;

private:
    AdEvents events_[kAdFormatCount];
    glm::vec2 screen_{kCanvasWidth, kCanvasHeight};
};

}  // namespace cs
