// The include graph of the sources, checked against the layering the build promises:
//   engine <- services <- game <- scenes <- app;  render beside game, fed by app.
// Inside the game, `core` is the base and `ads` sits right on it; no two subsystems may include
// each other, directly or round a loop. Headers named *_internal.h are private to their folder.
// The include roots already stop most wrong-way includes from compiling; this also catches the
// ones the roots cannot see (subsystems of one layer, private headers).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Include {
    std::string from;  // path of the including file, relative to the repository root
    int line;
    std::string target;  // as written between the quotes
};

const std::map<std::string, std::set<std::string>> kLayerMayInclude = {
    {"engine", {"engine"}},
    {"services", {"engine", "services"}},
    {"game", {"engine", "services", "game"}},
    {"scenes", {"engine", "services", "game", "scenes"}},
    {"render", {"engine", "services", "render"}},
    {"app", {"engine", "services", "game", "scenes", "render", "app"}},
};

// The game subsystems that may only lean on the ones listed (others: any, as long as no loop).
const std::map<std::string, std::set<std::string>> kSubsystemMayInclude = {
    {"core", {"core"}},
    {"ads", {"core", "ads"}},
};

std::string firstPart(const std::string& path) { return path.substr(0, path.find('/')); }

// "src/game/menus/main_ui.cpp" -> layer "game", subsystem "menus"; "app/bot.cpp" -> "app", "".
std::pair<std::string, std::string> placeOf(const std::string& file) {
    fs::path p(file);
    std::vector<std::string> parts(p.begin(), p.end());
    if (parts.size() >= 2 && parts[0] == "src") {
        std::string sub = parts.size() >= 4 && parts[1] == "game" ? parts[2] : "";
        return {parts[1], sub};
    }
    return {parts.empty() ? "" : parts[0], ""};
}

// Every include that breaks a rule, as "file:line: message".
std::vector<std::string> violations(const std::vector<Include>& includes) {
    std::vector<std::string> out;
    std::map<std::string, std::set<std::string>> subsystemGraph;
    std::map<std::pair<std::string, std::string>, std::string> firstEdgeAt;
    for (const Include& inc : includes) {
        const auto [layer, sub] = placeOf(inc.from);
        const std::string where = inc.from + ":" + std::to_string(inc.line) + ": ";
        const std::string targetLayer = firstPart(inc.target);
        auto allowed = kLayerMayInclude.find(layer);
        if (allowed == kLayerMayInclude.end() || !kLayerMayInclude.count(targetLayer)) continue;
        if (!allowed->second.count(targetLayer)) {
            out.push_back(where + layer + " may not include " + inc.target);
            continue;
        }
        const fs::path target(inc.target);
        if (target.stem().string().ends_with("_internal")) {
            const std::string folder = "src/" + target.parent_path().string() + "/";
            if (!inc.from.starts_with(folder))
                out.push_back(where + inc.target + " is private to " + folder);
        }
        if (layer == "game" && targetLayer == "game" && !sub.empty()) {
            const std::string targetSub = placeOf("src/" + inc.target).second;
            if (targetSub.empty() || targetSub == sub) continue;
            auto limited = kSubsystemMayInclude.find(sub);
            if (limited != kSubsystemMayInclude.end() && !limited->second.count(targetSub))
                out.push_back(where + "game/" + sub + " may not include " + inc.target);
            subsystemGraph[sub].insert(targetSub);
            firstEdgeAt.emplace(std::pair{sub, targetSub}, where);
        }
    }
    // A loop between subsystems: report each edge whose target reaches back to its source.
    for (const auto& [from, tos] : subsystemGraph) {
        for (const std::string& to : tos) {
            std::set<std::string> seen;
            std::vector<std::string> stack{to};
            bool back = false;
            while (!stack.empty() && !back) {
                std::string at = stack.back();
                stack.pop_back();
                if (!seen.insert(at).second) continue;
                for (const std::string& next : subsystemGraph[at]) {
                    if (next == from) back = true;
                    stack.push_back(next);
                }
            }
            if (back)
                out.push_back(firstEdgeAt[{from, to}] + "game/" + from + " and game/" + to +
                              " include each other");
        }
    }
    return out;
}

std::vector<Include> scanTree(const fs::path& root) {
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> out;
    for (const char* top : {"src", "app"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(entry.path());
            std::string text;
            int line = 0;
            while (std::getline(in, text)) {
                ++line;
                std::smatch m;
                if (std::regex_search(text, m, kInclude))
                    out.push_back({fs::relative(entry.path(), root).string(), line, m[1]});
            }
        }
    }
    return out;
}

TEST(Layers, TheRulesCatchEachKindOfWrongInclude) {
    struct Case {
        Include inc;
        bool wrong;
    };
    const Case cases[] = {
        {{"src/engine/world.cpp", 1, "game/statics.h"}, true},
        {{"src/services/ad_network.cpp", 1, "scenes/build_list.h"}, true},
        {{"src/render/synth.cpp", 1, "game/core/sound_manager.h"}, true},
        {{"src/game/core/statics.cpp", 1, "game/career/game_manager.h"}, true},
        {{"src/game/ads/rewarded_video.cpp", 1, "game/menus/menu_calls.h"}, true},
        {{"src/services/vehicle_controller.cpp", 1, "engine/physics/physics_internal.h"}, true},
        {{"src/engine/physics/rigid_body.cpp", 1, "engine/physics/physics_internal.h"}, false},
        {{"src/game/career/level_end.cpp", 1, "game/ads/admob_ads_manager.h"}, false},
        {{"src/scenes/intro_scene.cpp", 1, "game/story/cut_scene.h"}, false},
        {{"app/desktop.cpp", 1, "render/gl_window.h"}, false},
        {{"src/game/menus/main_ui.cpp", 1, "glm/glm.hpp"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!violations({c.inc}).empty(), c.wrong) << c.inc.from << " -> " << c.inc.target;

    const std::vector<Include> loop = {
        {"src/game/career/level_end.cpp", 3, "game/menus/main_ui.h"},
        {"src/game/menus/main_ui.cpp", 7, "game/career/game_manager.h"},
    };
    EXPECT_EQ(violations(loop).size(), 2u);
}

TEST(Layers, NoSourceIncludesAcrossALayerTheWrongWay) {
    const auto found = violations(scanTree(CURBSIDE_SOURCE_DIR));
    std::string report;
    for (const std::string& v : found) report += v + "\n";
    EXPECT_TRUE(found.empty()) << report;
}

}  // namespace
