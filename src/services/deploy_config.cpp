#include "services/deploy_config.h"

#include <algorithm>

#include <fmt/format.h>
// toml++ is compiled in here header-only. Its internal assertions stay off in every build, as in
// Debian's build of the library: in a debug build one of them stops the parser on a malformed
// key that it goes on to report as a parse error.
#define TOML_ASSERT(expr) static_assert(true)
#include <toml++/toml.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/device.h"

namespace cs {

namespace {

bool allOf(const std::string& s, bool (*ok)(char)) {
    for (char c : s)
        if (!ok(c)) return false;
    return true;
}
bool keyChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }
bool hexChar(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool packageChar(char c) { return keyChar(c) || c == '.'; }

// Reads one table's string values, reporting the first fault with its line.
class Reader {
public:
    Reader(const toml::table& root, std::string_view source, std::string& error)
        : root_(root), source_(source), error_(error) {}

    bool ok() const { return error_.empty(); }

    const toml::table* table(std::string_view name) {
        if (!ok()) return nullptr;
        const toml::table* t = root_[name].as_table();
        if (!t) fail(root_[name].node(), fmt::format("missing table [{}]", name));
        return t;
    }

    std::string text(const toml::table* t, std::string_view tableName, std::string_view key) {
        if (!ok() || !t) return {};
        const toml::node* n = t->get(key);
        if (!n) {
            fail(t, fmt::format("[{}] has no key '{}'", tableName, key));
            return {};
        }
        const auto* s = n->as_string();
        if (!s) {
            fail(n, fmt::format("{}.{} must be a string", tableName, key));
            return {};
        }
        lastNode_ = n;
        return s->get();
    }

    void check(bool good, std::string_view what) {
        if (ok() && !good) fail(lastNode_, std::string(what));
    }

    void fail(const toml::node* n, const std::string& what) {
        if (!ok()) return;
        const auto line = n ? n->source().begin.line : 1u;
        error_ = fmt::format("{}:{}: {}", source_, line == 0 ? 1u : line, what);
    }

    const toml::node* lastNode_ = nullptr;

private:
    const toml::table& root_;
    std::string_view source_;
    std::string& error_;
};

}  // namespace

std::optional<DeployConfig> DeployConfig::parse(std::string_view text, std::string_view sourceName,
                                                std::string& error) {
    error.clear();
    toml::table root;
    try {
        root = toml::parse(text, sourceName);
    } catch (const toml::parse_error& e) {
        std::string what(e.description());
        std::replace(what.begin(), what.end(), '\n', ' ');
        error = fmt::format("{}:{}: {}", sourceName, e.source().begin.line, what);
        return std::nullopt;
    }

    DeployConfig c;
    Reader r(root, sourceName, error);
    auto hex16 = [&](const toml::table* t, std::string_view tn, std::string_view key) {
        std::string v = r.text(t, tn, key);
        r.check(v.size() == 16 && allOf(v, hexChar),
                fmt::format("{}.{} must be 16 lower-case hexadecimal digits", tn, key));
        return v;
    };
    auto page = [&](const toml::table* t, std::string_view tn, std::string_view key) {
        std::string v = r.text(t, tn, key);
        r.check(Device::isWebUrl(v), fmt::format("{}.{} must be an http or https address", tn, key));
        return v;
    };
    auto named = [&](const toml::table* t, std::string_view tn, std::string_view key) {
        std::string v = r.text(t, tn, key);
        r.check(!v.empty(), fmt::format("{}.{} must not be empty", tn, key));
        return v;
    };

    const toml::table* ads = r.table("ads");
    c.sdkKey = r.text(ads, "ads", "sdk_key");
    r.check(c.sdkKey.size() == 86 && allOf(c.sdkKey, keyChar), "ads.sdk_key must be 86 letters, digits or underscores");
    c.interstitialAdUnitId = hex16(ads, "ads", "interstitial_ad_unit_id");
    c.rewardedAdUnitId = hex16(ads, "ads", "rewarded_ad_unit_id");
    c.bannerAdUnitId = hex16(ads, "ads", "banner_ad_unit_id");
    c.mrecAdUnitIdLeft = hex16(ads, "ads", "mrec_ad_unit_id_left");
    c.appOpenAdUnitId = hex16(ads, "ads", "app_open_ad_unit_id");

    const toml::table* attribution = r.table("attribution");
    c.attributionAppKey = hex16(attribution, "attribution", "app_key");

    const toml::table* platforms = r.table("platforms");
    c.adPlatformName = named(platforms, "platforms", "ad_platform");
    c.mediationPlatformName = named(platforms, "platforms", "mediation_platform");

    const toml::table* pages = r.table("pages");
    c.storeAppPage = page(pages, "pages", "store_app_page");
    c.appPackage = r.text(pages, "pages", "app_package");
    r.check(
        !c.appPackage.empty() && allOf(c.appPackage, packageChar) && Device::isWebUrl(c.storeAppPage + c.appPackage),
        "pages.app_package must be a package id (letters, digits, '_' and '.')");
    c.developerPage = page(pages, "pages", "developer_page");
    c.privacyPolicyPage = page(pages, "pages", "privacy_policy_page");

    if (r.ok()) {
        if (const toml::node* n = root.get("promoted_games")) {
            const toml::array* games = n->as_array();
            if (!games) r.fail(n, "promoted_games must be an array of tables [[promoted_games]]");
            for (std::size_t i = 0; games && r.ok() && i < games->size(); ++i) {
                const toml::table* g = (*games)[i].as_table();
                if (!g) {
                    r.fail(&(*games)[i], "each promoted_games entry must be a table");
                    break;
                }
                PromotedGame pg;
                pg.name = named(g, "promoted_games", "name");
                pg.page = page(g, "promoted_games", "page");
                c.promotedGames.push_back(std::move(pg));
            }
        }
    }
    if (!r.ok()) return std::nullopt;
    return c;
}

std::optional<DeployConfig> DeployConfig::load(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        error = fmt::format("{}:1: is a folder, not the deployment settings file", file.string());
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("{}:1: cannot read the deployment settings (missing file?)", file.string());
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), file.string(), error);
}

std::vector<std::filesystem::path> DeployConfig::candidates() {
    std::vector<std::filesystem::path> out;
    if (const char* env = std::getenv("CURBSIDE_DEPLOY_CONFIG"); env && *env) {
        out.emplace_back(env);
        return out;  // a file named on purpose: never another one in its place
    }
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) out.push_back((exe.parent_path() / ".." / CURBSIDE_DATA_SUBDIR / kFileName).lexically_normal());
    out.push_back(std::filesystem::path(CURBSIDE_INSTALL_DATA_DIR) / kFileName);
    return out;
}

std::filesystem::path DeployConfig::locate() {
    const auto all = candidates();
    std::error_code ec;
    for (const auto& p : all)
        if (std::filesystem::is_regular_file(p, ec)) return p;
    return all.front();
}

}  // namespace cs
