/*
 * Tables of inputs and expected results for number formatting, for measuring and cutting UTF-8
 * text in UTF-16 units, and for which addresses a device agrees to open.
 */
#include <gtest/gtest.h>

#include "engine/device.h"
#include "engine/text.h"

namespace cs::test {

TEST(TextTest, FloatTextIsShortestRoundTrip) {
    const std::pair<float, const char*> cases[] = {
        {1950.f, "1950"}, {0.f, "0"}, {1200.f, "1200"}, {0.1f, "0.1"},     {2.5f, "2.5"},
        {-3.f, "-3"},     {1e20f, "1E+20"}, {1e-7f, "1E-07"}, {3500.5f, "3500.5"}};
    for (auto [v, s] : cases) EXPECT_EQ(text::floatText(v), s) << v;
}

TEST(TextTest, TwoDigits) {
    // Two digits is a minimum width that leaves out the sign: 130 stays whole and -5 becomes
    // "-05".
    const std::pair<int, const char*> cases[] = {{5, "05"}, {0, "00"}, {12, "12"}, {130, "130"}, {-5, "-05"}};
    for (auto [v, s] : cases) EXPECT_EQ(text::twoDigits(v), s) << v;
    // The magnitude of INT32_MIN does not fit in an int32_t, so plainly negating it would
    // overflow.
    EXPECT_EQ(text::twoDigits(INT32_MIN), "-2147483648");
}

TEST(TextTest, CountsAndCutsSixteenBitUnits) {
    EXPECT_EQ(text::utf16Length("abc"), 3);
    EXPECT_EQ(text::utf16Length("kg\xc2\xb0"), 3);           // one two-byte character
    EXPECT_EQ(text::utf16Length("\xf0\x9f\x9a\x9b!"), 3);     // a truck emoji is a surrogate pair
    EXPECT_EQ(text::utf16Prefix("\xf0\x9f\x9a\x9b!", 1), "");  // half a pair is never cut out
    EXPECT_EQ(text::utf16Prefix("\xf0\x9f\x9a\x9b!", 2), "\xf0\x9f\x9a\x9b");
    EXPECT_EQ(text::utf16Prefix("abc", 10), "abc");
    EXPECT_EQ(text::utf16Prefix("abc", -1), "");
}

TEST(DeviceTest, OpensOnlyWebPages) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.org/games", true}, {"http://example.org", true},     {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},      {"https://", false},              {"https://-oProxy", false},
        {"https://a.org/$(id)", true},   {"https://a.org/x y", false},     {"https://a.org/\"", false},
        {"HTTPS://A.ORG", false},            {"", false},
    };
    Device d;
    for (auto [url, ok] : cases) EXPECT_EQ(d.openUrl(url), ok) << url;
    // The three accepted addresses are the ones recorded; refused ones leave no entry.
    EXPECT_EQ(d.openedPages().size(), 3u);
}

}  // namespace cs::test
