#pragma once
// GL tests need an X display. Without one, the test runs itself again under xvfb-run (a fresh
// server per run, so parallel tests never share one); without xvfb-run it is skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace cs::testing {

enum class DisplayMode { Here, Skip, Delegated };

inline bool haveXvfbRun() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

inline std::string xvfbPrefix() { return "xvfb-run -a -s \"-screen 0 1280x720x24\" "; }

inline DisplayMode ensureDisplay() {
    if (std::getenv("DISPLAY")) return DisplayMode::Here;
    if (!haveXvfbRun()) return DisplayMode::Skip;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string cmd =
        "SDL_AUDIODRIVER=dummy " + xvfbPrefix() + "'" + self + "' --gtest_filter='" + filter + "' 2>&1";
    std::string output;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        ADD_FAILURE() << "cannot start " << cmd;
        return DisplayMode::Delegated;
    }
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) output += buf;
    const int status = pclose(p);
    EXPECT_EQ(status, 0) << "under Xvfb:\n" << output;
    return DisplayMode::Delegated;
}

}  // namespace cs::testing

// First statement of a test that needs a display.
#define CS_REQUIRE_DISPLAY()                               \
    do {                                                   \
        switch (::cs::testing::ensureDisplay()) {          \
            case ::cs::testing::DisplayMode::Here:         \
                break;                                     \
            case ::cs::testing::DisplayMode::Skip:         \
                GTEST_SKIP() << "no display, no xvfb-run"; \
            case ::cs::testing::DisplayMode::Delegated:    \
                return;                                    \
        }                                                  \
    } while (0)
