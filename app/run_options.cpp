/*
 * Parses the texts of command-line options into typed values: saved-state entries, static
 * settings, seeds and timed actions. A text is taken whole or refused, so a number with trailing
 * characters fails. Refusal is nullopt, with the reason in the caller's string except for
 * parseSeed, which gives none. Nothing is applied here; a static's variable is looked up but not
 * written.
 */
#include "run_options.h"

#include "cli_checks.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace cs::app {

namespace {
bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old value would look like a
    // failure. It also accepts "inf" and "nan", which isfinite turns away. `out` is written even
    // when the result is false.
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end == s.c_str() + s.size() && std::isfinite(out);
}
}  // namespace

// The letter before the colon picks the stored type: "i:5" is an int32, "f:5" a float and "s:5"
// the text "5". `why` may be null.
std::optional<SavedState::Value> parseTypedValue(const std::string& text, std::string* why) {
    auto fail = [why](const char* reason) -> std::optional<SavedState::Value> {
        if (why) *why = reason;
        return std::nullopt;
    };
    constexpr const char* kForms = "VALUE must be i:N, f:X or s:TEXT";
    if (text.size() < 2 || text[1] != ':') return fail(kForms);
    const std::string body = text.substr(2);
    switch (text[0]) {
        case 'i': {
            int32_t v = 0;
            auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
            // On overflow from_chars still moves p past the digits, so "i:3000000000" gets the
            // range message while "i:3000000000x" gets the general one.
            if (ec == std::errc::result_out_of_range && p == body.data() + body.size())
                return fail("an i: value must be between -2147483648 and 2147483647");
            if (ec != std::errc() || p != body.data() + body.size() || body.empty()) return fail(kForms);
            return SavedState::Value{v};
        }
        case 'f': {
            double d = 0;
            if (!parseDouble(body, d)) return fail(kForms);
            // Checked before the cast, as a double beyond float's range has no defined conversion.
            // The bound lies just under the largest float.
            if (std::fabs(d) > 3.4e38) return fail("an f: value must be within a float's range (about 3.4e38)");
            return SavedState::Value{static_cast<float>(d)};
        }
        // The text may be empty or hold more colons: "s:a:b" stores "a:b".
        case 's': return SavedState::Value{body};
        default: return fail(kForms);
    }
}

std::optional<StaticSetting> parseStatic(const std::string& text, std::string& error) {
    const auto eq = text.find('=');
    // Without '=' eq is npos and name is the whole text, so this is well defined before the check
    // below.
    const std::string name = text.substr(0, eq);
    if (eq == std::string::npos || name.find('.') == std::string::npos) {
        error = "--static expects CLASS.FIELD=VALUE, got '" + oneLine(text) + "'";
        return std::nullopt;
    }
    StaticSetting out;
    out.target = findGameStatic(name);
    if (!out.target) {
        std::string known;
        for (const GameStatic& g : gameStaticTable()) known += (known.empty() ? "" : ", ") + std::string(g.name);
        error = "--static: no cross-scene static '" + oneLine(name) + "' (there are " + known + ")";
        return std::nullopt;
    }
    const std::string v = text.substr(eq + 1);
    const std::string what = "--static " + oneLine(text) + ": ";
    // The type of the static found, not the look of the text, decides the reading: "1" is refused
    // for a bool but accepted for an int32.
    if (std::holds_alternative<bool*>(out.target->value)) {
        if (v != "true" && v != "false") {
            error = what + "expects true or false";
            return std::nullopt;
        }
        out.value = v == "true";
    } else if (std::holds_alternative<int32_t*>(out.target->value)) {
        int32_t i = 0;
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), i);
        if (v.empty() || ec != std::errc() || p != v.data() + v.size()) {
            error = what + "expects a whole number from -2147483648 to 2147483647";
            return std::nullopt;
        }
        out.value = i;
    } else {
        double d = 0;
        if (!parseDouble(v, d) || std::fabs(d) > 3.4e38) {
            error = what + "expects a number from -3.4e38 to 3.4e38";
            return std::nullopt;
        }
        out.value = static_cast<float>(d);
    }
    return out;
}

// Takes plain decimal digits up to the 64-bit maximum; a sign, a space or an overflow gives
// nullopt.
std::optional<uint64_t> parseSeed(const std::string& text) {
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

// Splits at the first two colons only, so an argument may contain more. "2.5:axis:Horizontal=-1"
// gives at 2.5, verb "axis", target "Horizontal" and value -1.
std::optional<ScriptedAction> parseAction(const std::string& text, std::string& error) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        error = "--at expects T:ACTION, got '" + oneLine(text) + "'";
        return std::nullopt;
    }
    ScriptedAction a;
    a.text = text;
    if (auto why = numberProblem(text.substr(0, colon), 0, kMaxRunSeconds); !why.empty()) {
        error = "--at: the time " + why + " (in '" + oneLine(text) + "')";
        return std::nullopt;
    }
    // The result is not looked at because numberProblem has already accepted this same text.
    parseDouble(text.substr(0, colon), a.at);
    const std::string rest = text.substr(colon + 1);
    const auto c2 = rest.find(':');
    a.verb = rest.substr(0, c2);
    // "click" and "click:" both leave arg empty and are refused alike by needArg; by the same rule
    // "background:" passes as "background".
    const std::string arg = c2 == std::string::npos ? "" : rest.substr(c2 + 1);
    auto needArg = [&]() {
        if (arg.empty()) error = "--at: action '" + oneLine(a.verb) + "' needs an argument in '" + oneLine(text) + "'";
        return !arg.empty();
    };
    if (a.verb == "click" || a.verb == "key" || a.verb == "ad") {
        if (!needArg()) return std::nullopt;
        a.target = arg;
        // Only the ad words are checked against a list; the target of a click or key is passed on
        // as written.
        if (a.verb == "ad" && arg != "close" && arg != "watch" && arg != "click") {
            error = "--at: unknown ad action '" + oneLine(arg) + "' (close, watch, click)";
            return std::nullopt;
        }
        return a;
    }
    if (a.verb == "slider" || a.verb == "axis") {
        if (!needArg()) return std::nullopt;
        // The last '=' splits, so a name may itself contain one: "a=b=0.5" sets "a=b" to 0.5. An
        // empty name is refused.
        const auto eq = arg.rfind('=');
        double v = 0;
        if (eq == std::string::npos || eq == 0 || !parseDouble(arg.substr(eq + 1), v)) {
            error = "--at: " + a.verb + " expects NAME=V in '" + oneLine(text) + "'";
            return std::nullopt;
        }
        a.target = arg.substr(0, eq);
        a.value = static_cast<float>(v);
        // parseDouble accepts the whole range of a double, so 1e39 gets this far and is infinite
        // as a float.
        if (!std::isfinite(a.value)) {
            error = "--at: the value must be between -3.4e38 and 3.4e38 (in '" + oneLine(text) + "')";
            return std::nullopt;
        }
        return a;
    }
    if (a.verb == "background" || a.verb == "foreground") {
        if (!arg.empty()) {
            error = "--at: '" + oneLine(a.verb) + "' takes no argument";
            return std::nullopt;
        }
        return a;
    }
    error = "--at: unknown action '" + oneLine(a.verb) + "' in '" + oneLine(text) + "'";
    return std::nullopt;
}

}  // namespace cs::app
