/*
 * Measures and cuts UTF-8 text in 16-bit units and writes numbers as text. Both text walks step by
 * the length each lead byte announces and leave the following bytes unchecked, so they count the
 * same way even on malformed input. The number helpers stand alone and keep no state.
 */
#include "engine/text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace cs::text {

namespace {
// Length in bytes of the UTF-8 sequence starting with b (1 for stray bytes).
int seqLength(unsigned char b) {
    if (b < 0x80) return 1;
    if ((b >> 5) == 0x6) return 2;
    if ((b >> 4) == 0xe) return 3;
    if ((b >> 3) == 0x1e) return 4;
    return 1;
}
}  // namespace

int utf16Length(std::string_view s) {
    int units = 0;
    for (std::size_t i = 0; i < s.size();) {
        const int n = seqLength(static_cast<unsigned char>(s[i]));
        units += n == 4 ? 2 : 1;
        i += static_cast<std::size_t>(n);
    }
    return units;
}

std::string utf16Prefix(std::string_view s, int units) {
    std::size_t i = 0;
    int taken = 0;
    while (i < s.size() && taken < units) {
        const int n = seqLength(static_cast<unsigned char>(s[i]));
        const int u = n == 4 ? 2 : 1;
        // With units = 3 and two four-byte characters, the first takes 2 and the second would make
        // 4, so the cut falls after 4 bytes.
        if (taken + u > units) break;
        taken += u;
        i += static_cast<std::size_t>(n);
    }
    // A sequence broken off at the end carries i past the text: a lone 0xE2 gives i = 3 for size
    // 1.
    return std::string(s.substr(0, std::min(i, s.size())));
}

std::string floatText(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return "0";
    std::string out(buf, end);
    // Exponent form as the platform writes it: 1E+20, 1E-07.
    if (auto e = out.find('e'); e != std::string::npos) {
        std::string mant = out.substr(0, e);
        std::string ex = out.substr(e + 1);
        char sign = '+';
        if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) {
            sign = ex[0];
            ex = ex.substr(1);
        }
        while (ex.size() < 2) ex = "0" + ex;
        out = mant + "E" + sign + ex;
    }
    return out == "-0" ? "-0" : out;
}

std::string twoDigits(int v) {
    char buf[24];
    // Widened before negating, because the lowest int has no positive counterpart. The sign is
    // written apart so that it does not use up one of the two digits.
    if (v < 0)
        std::snprintf(buf, sizeof buf, "-%02lld", -static_cast<long long>(v));
    else
        std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace cs::text
