// Screenshots of a career level through `curbside --screenshot` at two window sizes: while
// driving, at a trash box mid-lift and unloading in the yard. Each must show the dashboard
// with the speed in the chosen unit, the corner map with the truck and its targets, and the
// truck itself in the middle of the view, every HUD element where the layout puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "display.h"
#include "screenshot_image.h"

namespace {

using Shot = cs::testing::ScreenshotImage;

// The canvas rectangles of the HUD as the gameplay scene lays it out, each anchored to the
// window's edges.
struct Rect {
    float x, y, w, h;
};
struct Place {
    float ax, ay, w, h, dx, dy;  // anchor = pivot, size, offset
    Rect in(const Shot& s) const { return {ax * (s.screenW - w) + dx, ay * (s.screenH - h) + dy, w, h}; }
};
constexpr Place kDashboard{0.5f, 1, 300, 84, 0, -12};
constexpr Place kMap{1, 0, 196, 196, -16, 66};
constexpr Place kTutorialBar{0.5f, 0, 760, 52, 0, 86};
constexpr Place kView{0.5f, 0.5f, 680, 330, 0, 20};  // the middle of the 3D view, where the truck is

bool hudDark(Shot::Px p) { return p.r < 90 && p.g < 90 && p.b < 100; }
bool textLight(Shot::Px p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool truckPaint(Shot::Px p) { return p.r > 170 && p.g > 110 && p.g < 200 && p.b < 70; }
bool boxGreen(Shot::Px p) { return p.g > 60 && p.g > p.r * 1.4 && p.g > p.b * 1.4 && p.r < 90; }
bool mapVehicle(Shot::Px p) { return p.r > 220 && p.g > 170 && p.g < 225 && p.b < 90; }
bool mapTarget(Shot::Px p) { return p.g > 150 && p.r > 70 && p.r < 140 && p.b > 70 && p.b < 140; }
bool mapYard(Shot::Px p) { return p.r > 220 && p.g > 80 && p.g < 140 && p.b > 40 && p.b < 100; }
bool mapStreet(Shot::Px p) { return p.r > 120 && p.r < 170 && std::abs(p.r - p.b) < 25 && std::abs(p.r - p.g) < 20; }

const nlohmann::json* find(const nlohmann::json& j, const std::string& name) {
    if (j.is_object()) {
        if (j.value("name", "") == name) return &j;
        for (const auto& v : j) {
            if (const auto* r = find(v, name)) return r;
        }
    } else if (j.is_array()) {
        for (const auto& v : j)
            if (const auto* r = find(v, name)) return r;
    }
    return nullptr;
}

std::string textOf(const nlohmann::json& dump, const std::string& name) {
    const auto* o = find(dump["objects"], name);
    return o ? o->value("text", "") : "";
}

struct Moment {
    const char* name;
    int level;
    double seconds;
    bool tutorialBar;  // level 2 shows the tutorial bar
    bool lifting;
    bool yard;
};

TEST(RenderScreenshots, ACareerLevelDrivingLiftingAndInTheYardShowsItsDashboardMapAndTruck) {
    if (!std::getenv("DISPLAY") && !cs::testing::haveXvfbRun()) GTEST_SKIP() << "no display, no xvfb-run";
    const std::string prefix = std::getenv("DISPLAY") ? "" : cs::testing::xvfbPrefix();
    const auto dir = std::filesystem::temp_directory_path() / ("curbside-look-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The truck takes the wheel at once, stops at the box ahead, lifts it from 9.5 s to 16.5 s
    // and drives on; in level 5 the street runs straight on into the yard.
    const Moment moments[] = {{"lift", 2, 12, true, true, false},
                              {"drive", 2, 21, true, false, false},
                              {"yard", 5, 29, false, false, true}};
    for (const char* size : {"1280x720", "1024x768"}) {
        const bool mph = std::string(size) == "1024x768";
        for (const Moment& m : moments) {
            SCOPED_TRACE(std::string(size) + " " + m.name);
            const auto file = dir / (std::string(m.name) + "-" + size + ".png");
            const std::string cmd = "SDL_AUDIODRIVER=dummy " + prefix + "'" CURBSIDE_BINARY "'" +
                                    " --scene Game_Play --set SelectMode=i:2 --set SelectLevel=i:" +
                                    std::to_string(m.level) + " --set ControlSelect=i:1 --set SetUnits=i:" +
                                    (mph ? "1" : "0") +
                                    " --ads none --at 4:click:ok_btn --at 4.5:axis:Vertical=1 --at 7:axis:Vertical=0"
                                    " --at 7.5:axis:Vertical=1 --at 9.5:click:DumberAttactButton --run " +
                                    std::to_string(m.seconds) + " --size " + size + " --screenshot '" +
                                    file.string() + "' --dump 2>/dev/null";
            FILE* p = popen(cmd.c_str(), "r");
            ASSERT_NE(p, nullptr);
            std::string out;
            char buf[65536];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
            ASSERT_EQ(pclose(p), 0) << cmd;
            const auto dump = nlohmann::json::parse(out, nullptr, false);
            ASSERT_FALSE(dump.is_discarded());
            const Shot img = Shot::load(file);
            ASSERT_FALSE(img.rgb.empty()) << file;
            const Rect dash = kDashboard.in(img), map = kMap.in(img), bar = kTutorialBar.in(img), view = kView.in(img);
            EXPECT_EQ(std::to_string(img.w) + "x" + std::to_string(img.h), size);

            // The speed in the chosen unit, on a dashboard drawn at the bottom middle.
            EXPECT_EQ(textOf(dump, "unitText"), mph ? "mph" : "km/h");
            const int speed = std::atoi(textOf(dump, "speedText").c_str());
            if (m.lifting || m.yard) {
                EXPECT_EQ(speed, 0);
            } else {
                EXPECT_GT(speed, 15);
            }
            EXPECT_GT(img.share(dash.x + 8, dash.y + 8, dash.w - 16, dash.h - 16, hudDark), 0.5);
            EXPECT_GT(img.share(dash.x + 52, dash.y, 110, dash.h, textLight), 0.03) << "the speed's digits";

            // The corner map: streets, the truck's arrow, the boxes still to empty and the yard.
            EXPECT_GT(img.share(map.x, map.y, map.w, map.h, mapStreet), 0.05);
            EXPECT_GT(img.share(map.x + 70, map.y + 70, 56, 56, mapVehicle), 0.01) << "the truck in the map's middle";
            EXPECT_GT(img.share(map.x, map.y, map.w, map.h, mapTarget), 0.001);
            EXPECT_GT(img.share(map.x, map.y, map.w, map.h, mapYard), 0.001);

            // The truck in the middle of the view, and the box above it while it is lifted.
            EXPECT_GT(img.share(view.x, view.y, view.w, view.h, truckPaint), 0.008);
            if (m.lifting) {
                EXPECT_GT(img.share(view.x, view.y - 160, view.w, 300, boxGreen), 0.01);
            }
            // The instruction bar under the countdown, clear of the truck below it.
            if (m.tutorialBar) {
                EXPECT_GT(img.share(bar.x + 8, bar.y + 6, bar.w - 16, bar.h - 12,
                                    hudDark),
                          0.5);
                EXPECT_LT(img.share(bar.x, bar.y, bar.w, bar.h, truckPaint),
                          0.002);
            }
        }
    }
    if (!std::getenv("CURBSIDE_KEEP_SHOTS")) std::filesystem::remove_all(dir);
}

}  // namespace
