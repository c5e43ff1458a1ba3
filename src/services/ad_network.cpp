/*
 * Turns the ad enums into fixed text and translates game input into the few actions an ad
 * understands. The name functions are stateless switches that return views of string literals, so
 * the results stay valid for the whole run. Key input goes through the shared key binding table
 * first, and its focus moves then pass through the same mapping that direct focus moves use.
 */
#include "services/ad_network.h"

#include <cstring>

#include "engine/key_bindings.h"

namespace cs {

std::string_view adFormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            return "INTER";
        case AdFormat::Rewarded:
            return "REWARDED";
        case AdFormat::Banner:
            return "BANNER";
        case AdFormat::MRec:
            return "MREC";
        case AdFormat::AppOpen:
            return "APPOPEN";
    }
    // Reached only by a value outside the enumerators; with no default case, compilers can warn
    // when a new format lacks a name.
    return "";
}

std::string_view adFormatKey(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::Banner:
            return "banner";
        case AdFormat::MRec:
            return "mrec";
        case AdFormat::AppOpen:
            return "appOpen";
    }
    return "";
}

// Lists the formats explicitly, so a newly added one counts as not full-screen until it is named
// here.
bool isFullscreen(AdFormat f) {
    return f == AdFormat::Interstitial || f == AdFormat::Rewarded || f == AdFormat::AppOpen;
}

std::string_view adErrorCodeName(AdErrorCode c) {
    switch (c) {
        case AdErrorCode::Unspecified:
            return "Unspecified";
        case AdErrorCode::NoFill:
            return "NoFill";
        case AdErrorCode::NetworkError:
            return "NetworkError";
        case AdErrorCode::NetworkTimeout:
            return "NetworkTimeout";
        case AdErrorCode::NoNetwork:
            return "NoNetwork";
        case AdErrorCode::NotInitialized:
            return "NotInitialized";
        case AdErrorCode::FullscreenAdAlreadyShowing:
            return "FullscreenAdAlreadyShowing";
        case AdErrorCode::FullscreenAdNotReady:
            return "FullscreenAdNotReady";
        case AdErrorCode::InvalidAdUnitId:
            return "InvalidAdUnitId";
    }
    // An out-of-range code reads the same as a real Unspecified.
    return "Unspecified";
}

std::string_view consentGeographyName(ConsentGeography g) {
    switch (g) {
        case ConsentGeography::Unknown:
            return "Unknown";
        case ConsentGeography::Gdpr:
            return "Gdpr";
        case ConsentGeography::Others:
            return "Others";
    }
    return "Unknown";
}

// Matching is exact and case-sensitive. Down and right both give Next because the ring steps
// through one sequence, not a grid.
std::optional<AdKey> adKeyOfFocus(std::string_view focus) {
    if (focus == "FocusDown" || focus == "FocusRight" || focus == "FocusNext" || focus == "ShoulderNext")
        return AdKey::Next;
    if (focus == "FocusUp" || focus == "FocusLeft" || focus == "FocusPrevious" || focus == "ShoulderPrevious")
        return AdKey::Previous;
    return std::nullopt;
}

std::optional<AdKey> adKeyOf(const std::string& key) {
    for (const KeyBinding& k : keyBindings()) {
        // A key may have several rows: one without an ad meaning falls through to the next, and
        // the first row with a meaning wins.
        if (key != k.key) continue;
        // Button is tested before focus, so a row with Submit and FocusDown gives Press. strcmp
        // needs a non-null button in each matching row.
        if (std::strcmp(k.button, "Submit") == 0) return AdKey::Press;
        if (std::strcmp(k.button, "Cancel") == 0) return AdKey::Back;
        if (auto move = adKeyOfFocus(k.focus)) return move;
    }
    return std::nullopt;
}

}  // namespace cs
