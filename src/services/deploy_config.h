#pragma once
// Deployment settings: the ad network's SDK key and ad unit ids, the attribution app key, the
// platform names sent with revenue reports, and the addresses of the external pages. They live
// in deploy.toml (config/ in the sources, share/curbside/ installed), never in code. Every
// value is checked when the file is read; a missing or malformed file is reported with the
// file name and the line, never thrown at the game.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cs {

struct PromotedGame {
    std::string name;
    std::string page;
};

struct DeployConfig {
    std::string sdkKey;  // 86 letters, digits or underscores
    // Ad unit ids and the attribution key: 16 lower-case hexadecimal digits each.
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string bannerAdUnitId;
    std::string mrecAdUnitIdLeft;
    std::string appOpenAdUnitId;
    std::string attributionAppKey;
    // The vendor name sent as "ad_platform" and the mediation platform's short name sent in
    // attribution records.
    std::string adPlatformName;
    std::string mediationPlatformName;
    // http or https pages.
    std::string storeAppPage;  // the store's app-page address; the package id is appended
    std::string appPackage;
    std::string developerPage;
    std::string privacyPolicyPage;
    std::vector<PromotedGame> promotedGames;

    std::string storePageOfThisGame() const { return storeAppPage + appPackage; }

    // nullopt with error set ("<file>:<line>: <what>") when the file is missing or malformed.
    static std::optional<DeployConfig> load(const std::filesystem::path& file, std::string& error);
    static std::optional<DeployConfig> parse(std::string_view text, std::string_view sourceName, std::string& error);

    // Where the app looks for the file, never in the working folder: $CURBSIDE_DEPLOY_CONFIG
    // alone when it is set; otherwise share/curbside beside the program's folder (the install
    // tree, mirrored by the build tree), then the configured install prefix.
    static std::vector<std::filesystem::path> candidates();
    // The first candidate that exists, or the first one (so the error names it).
    static std::filesystem::path locate();
    static constexpr const char* kFileName = "deploy.toml";
};

}  // namespace cs
