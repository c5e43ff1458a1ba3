// Deployment settings: the shipped file is valid, and every fault is reported with the file and
// the line instead of reaching the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "services/deploy_config.h"

namespace cs::test {

namespace {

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
        EXPECT_EQ(error.rfind(c.expect, 0), 0u) << "got: " << error;
    }
}

TEST(DeployConfigTest, MissingFileIsAnErrorNotACrash) {
    std::string error;
    const auto path = std::filesystem::temp_directory_path() / "curbside-no-such-dir" / "deploy.toml";
    EXPECT_FALSE(DeployConfig::load(path, error));
    EXPECT_NE(error.find(path.string() + ":1:"), std::string::npos) << error;
}

}  // namespace cs::test
