#pragma once
// Game text helpers. Strings are UTF-8 in memory; lengths and cuts count 16-bit units, the
// way the game's texts are measured.
#include <string>
#include <string_view>

namespace cs::text {

// Number of 16-bit units of the text (a character beyond the basic plane counts two).
int utf16Length(std::string_view utf8);
// The first `units` 16-bit units. A cut through a surrogate pair keeps the pair out.
std::string utf16Prefix(std::string_view utf8, int units);
// Shortest text that reads back as the same float: 1950 -> "1950", 0.1 -> "0.1".
std::string floatText(float v);
// Decimal with at least two digits ("00" format): 5 -> "05", 12 -> "12", -5 -> "-05".
std::string twoDigits(int v);

}  // namespace cs::text
