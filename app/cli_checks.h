#pragma once
// Checks for command-line values, shared by every subcommand: each refuses a value with a message
// that says what is wrong ("not a number", "must be between 0 and 86400"), which CLI11 prints on
// one line after the option's name.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

namespace cs::app {

// The longest run of simulated time a command line may ask for: a day.
// A refusal is one line, whatever bytes the refused argument carried: control characters are
// written as escapes.
inline std::string oneLine(std::string_view text) {
    std::string out;
    for (const unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7f) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

inline constexpr double kMaxRunSeconds = 86400;

// "" when text is a finite number within [lo, hi], else what is wrong with it.
inline std::string numberProblem(const std::string& text, double lo, double hi, bool integer = false) {
    if (text.empty()) return "is empty, not a number";
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || std::isnan(v)) return "'" + oneLine(text) + "' is not a number";
    if (integer && (std::isinf(v) || v != std::floor(v))) return "'" + oneLine(text) + "' is not a whole number";
    if (!(v >= lo && v <= hi)) return fmt::format("'{}' must be between {:g} and {:g}", oneLine(text), lo, hi);
    return {};
}

inline CLI::Validator numberWithin(double lo, double hi) {
    return CLI::Validator([lo, hi](std::string& s) { return numberProblem(s, lo, hi); },
                          fmt::format("NUMBER in [{:g}, {:g}]", lo, hi));
}

inline CLI::Validator integerWithin(long lo, long hi) {
    return CLI::Validator(
        [lo, hi](std::string& s) {
            return numberProblem(s, static_cast<double>(lo), static_cast<double>(hi), true);
        },
        fmt::format("INT in [{}, {}]", lo, hi));
}

inline CLI::Validator nonEmpty() {
    return CLI::Validator([](std::string& s) { return s.empty() ? std::string("must not be empty") : std::string(); },
                          "TEXT");
}

}  // namespace cs::app
