// Deployment settings: the shipped file is valid, and every fault is reported with the file and
// the line instead of reaching the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "services/deploy_config.h"

namespace cs::test {

namespace {

// Feeds settings text to DeployConfig::parse and checks either the values that come out or the
// start of the error message. The cases begin with one valid twenty-line text and change a small
// part of it through replaced(), so each failure has a single known cause. The expected messages
// carry line numbers counted in that text, so adding or moving a line here means renumbering the
// cases. Two tests go through load() instead, one with the shipped file and one with a path that
// does not exist.
std::string validText() {
    return "[ads]\n"
           "sdk_key = \"" +
           std::string(86, 'A') +
           "\"\n"                                                  // line 2
           "interstitial_ad_unit_id = \"0123456789abcdef\"\n"      // 3
           "rewarded_ad_unit_id = \"1123456789abcdef\"\n"          // 4
           "banner_ad_unit_id = \"2123456789abcdef\"\n"            // 5
           "mrec_ad_unit_id_left = \"3123456789abcdef\"\n"         // 6
           "app_open_ad_unit_id = \"4123456789abcdef\"\n"          // 7
           "[attribution]\n"                                       // 8
           "app_key = \"5123456789abcdef\"\n"                      // 9
           "[platforms]\n"                                         // 10
           "ad_platform = \"Vendor\"\n"                            // 11
           "mediation_platform = \"v\"\n"                          // 12
           "[pages]\n"                                             // 13
           "store_app_page = \"https://s.test/app?id=\"\n"         // 14
           "app_package = \"com.test.game\"\n"                     // 15
           "developer_page = \"https://s.test/dev\"\n"             // 16
           "privacy_policy_page = \"https://www.test/privacy\"\n"  // 17
           "[[promoted_games]]\n"                                  // 18
           "name = \"Other\"\n"                                    // 19
           "page = \"https://s.test/other\"\n";                    // 20
}

// Changes the first occurrence only. When the sought text is absent the expectation fails, so a
// case cannot quietly run on unmodified settings after validText() is edited.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(DeployConfigTest, ShippedSettingsAreValid) {
    std::string error;
    auto cfg = DeployConfig::load(DeployConfig::locate(), error);
    ASSERT_TRUE(cfg) << error;
    EXPECT_EQ(cfg->sdkKey.size(), 86u);
    // regex_match must cover the whole string, so an id passes only with exactly 16 lowercase hex
    // digits; 15 or 17 digits, or an uppercase letter, fail.
    for (const std::string* id : {&cfg->interstitialAdUnitId, &cfg->rewardedAdUnitId, &cfg->bannerAdUnitId,
                                  &cfg->mrecAdUnitIdLeft, &cfg->appOpenAdUnitId, &cfg->attributionAppKey})
        EXPECT_TRUE(std::regex_match(*id, std::regex("[0-9a-f]{16}"))) << *id;
    EXPECT_FALSE(cfg->promotedGames.empty());
    EXPECT_FALSE(cfg->adPlatformName.empty());
    EXPECT_FALSE(cfg->mediationPlatformName.empty());
}

TEST(DeployConfigTest, ParsesEveryValue) {
    std::string error;
    auto cfg = DeployConfig::parse(validText(), "deploy.toml", error);
    ASSERT_TRUE(cfg) << error;
    EXPECT_EQ(cfg->rewardedAdUnitId, "1123456789abcdef");
    // The address is the store_app_page value with app_package joined directly to its end, which
    // is why that setting ends in "?id=".
    EXPECT_EQ(cfg->storePageOfThisGame(), "https://s.test/app?id=com.test.game");
    ASSERT_EQ(cfg->promotedGames.size(), 1u);
    EXPECT_EQ(cfg->promotedGames[0].page, "https://s.test/other");
}

TEST(DeployConfigTest, FaultsNameTheFileAndTheLine) {
    struct Case {
        std::string text;
        std::string expect;  // the start of the message
    };
    const std::string v = validText();
    const Case cases[] = {
        {replaced(v, std::string(86, 'A'), std::string(85, 'A')), "cfg.toml:2: ads.sdk_key must be 86"},
        {replaced(v, std::string(86, 'A'), std::string(85, 'A') + "-"), "cfg.toml:2: ads.sdk_key"},
        {replaced(v, "\"0123456789abcdef\"", "\"0123456789ABCDEF\""), "cfg.toml:3: ads.interstitial_ad_unit_id"},
        {replaced(v, "\"3123456789abcdef\"", "\"3123456789abcde\""), "cfg.toml:6: ads.mrec_ad_unit_id_left"},
        {replaced(v, "app_key = \"5123456789abcdef\"", "app_key = 5"),
         "cfg.toml:9: attribution.app_key must be a string"},
        {replaced(v, "app_open_ad_unit_id", "appopen"), "cfg.toml:1: [ads] has no key 'app_open_ad_unit_id'"},
        {replaced(v, "[platforms]", "[platform]"), "cfg.toml:1: missing table [platforms]"},
        {replaced(v, "ad_platform = \"Vendor\"", "ad_platform = \"\""), "cfg.toml:11: platforms.ad_platform must not"},
        {replaced(v, "https://s.test/dev", "javascript:alert(1)"), "cfg.toml:16: pages.developer_page must be an http"},
        {replaced(v, "com.test.game", "com.test game"), "cfg.toml:15: pages.app_package"},
        {replaced(v, "https://s.test/other", "ftp://s.test/other"), "cfg.toml:20: promoted_games.page"},
        {replaced(v, "[pages]\n", "[pages\n"), "cfg.toml:13:"},
        {replaced(v, "mediation_platform = \"v\"", "mediation_platform = \"v"), "cfg.toml:12:"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(DeployConfig::parse(c.text, "cfg.toml", error));
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the message begins with the expected text.
        EXPECT_EQ(error.rfind(c.expect, 0), 0u) << "got: " << error;
    }
}

// The shipped file's plain shape is read in one pass; any other TOML goes to the full parser.
// Either way the same values come out, and faults keep their lines.
TEST(DeployConfigTest, ReadsAnyTomlSpellingOfTheSameSettings) {
    struct Case {
        const char* what;
        std::string text;
        std::string expect;  // "" when the settings read; else the start of the message
    };
    const std::string v = validText();
    std::string crlf;
    // Each line end grows by one character but the number of lines stays the same, so the expected
    // line numbers still hold.
    for (char ch : v) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    std::string twoGames = v + "[[promoted_games]]\nname = \"Second\"\npage = \"https://s.test/second\"\n";
    const Case cases[] = {
        {"as written", v, ""},
        {"CRLF lines", crlf, ""},
        {"CRLF lines keep their numbers", replaced(crlf, "\"3123456789abcdef\"", "\"3\""), "cfg.toml:6: ads.mrec"},
        {"comments, blanks and tabs", replaced(replaced(v, "[pages]\n", "\n# pages\n\t[pages]  # here\n"),
                                               "\"com.test.game\"", "\t\"com.test.game\"   # the id"), ""},
        {"a fault after a comment line", replaced(replaced(v, "[pages]\n", "# c\n[pages]\n"), "https://s.test/dev", "x"),
         "cfg.toml:17: pages.developer_page"},
        {"an escape", replaced(v, "\"com.test.game\"", "\"com.test.\\u0067ame\""), ""},
        {"a literal string", replaced(v, "\"com.test.game\"", "'com.test.game'"), ""},
        {"a quoted key", replaced(v, "app_package =", "\"app_package\" ="), ""},
        {"spaces in a header", replaced(v, "[pages]", "[ pages ]"), ""},
        {"a key above the tables", "title = \"x\"\n" + v, ""},
        {"a comment in UTF-8", "# r\xc3\xa9glages\n" + v, ""},
        {"two promoted games", twoGames, ""},
        {"a key given twice", replaced(v, "[pages]\n", "[pages]\napp_package = \"a.b\"\n"), "cfg.toml:16:"},
        {"a table given twice", v + "[ads]\n", "cfg.toml:21:"},
        {"a plain table of games", replaced(v, "[[promoted_games]]", "[promoted_games]"),
         "cfg.toml:18: promoted_games must be an array"},
        {"a table where an array is", v + "[[ads]]\n", "cfg.toml:"},
        {"an unclosed header", replaced(v, "[attribution]", "[attribution"), "cfg.toml:8:"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto cfg = DeployConfig::parse(c.text, "cfg.toml", error);
        // Faults and successes need separate branches because an empty prefix matches every
        // message.
        if (!c.expect.empty()) {
            EXPECT_FALSE(cfg) << c.what;
            EXPECT_EQ(error.rfind(c.expect, 0), 0u) << c.what << ": " << error;
            continue;
        }
        ASSERT_TRUE(cfg) << c.what << ": " << error;
        // Several cases respell just this value. The others sample the text around it, from the
        // first key to the last game, to show that an odd spelling does not disturb its
        // neighbours.
        EXPECT_EQ(cfg->appPackage, "com.test.game") << c.what;
        EXPECT_EQ(cfg->sdkKey, std::string(86, 'A')) << c.what;
        EXPECT_EQ(cfg->privacyPolicyPage, "https://www.test/privacy") << c.what;
        ASSERT_FALSE(cfg->promotedGames.empty()) << c.what;
        // The game added last must also come out last, so the order of the array is kept.
        EXPECT_EQ(cfg->promotedGames.back().page, c.text == twoGames ? "https://s.test/second" : "https://s.test/other")
            << c.what;
    }
}

TEST(DeployConfigTest, MissingFileIsAnErrorNotACrash) {
    std::string error;
    const auto path = std::filesystem::temp_directory_path() / "curbside-no-such-dir" / "deploy.toml";
    EXPECT_FALSE(DeployConfig::load(path, error));
    EXPECT_NE(error.find(path.string() + ":1:"), std::string::npos) << error;
}

}  // namespace cs::test
