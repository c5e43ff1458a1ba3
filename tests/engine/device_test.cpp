// The desktop device hands pages to an outside program; none of those programs is left behind.
#include "engine/device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace cs {
namespace {

// Processes, zombies included, whose parent is this one.
int childrenOfThisProcess() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const auto name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        // pid (comm) state ppid ...: the name may hold spaces, so read after the last ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state;
        long ppid = 0;
        rest >> state >> ppid;
        n += ppid == getpid();
    }
    return n;
}

TEST(DesktopDevice, EveryOpenedPageLeavesNoChildBehind) {
    ASSERT_EQ(childrenOfThisProcess(), 0);
    DesktopDevice d("true");
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(d.openUrl("https://example.com/page" + std::to_string(i)));
    int left = childrenOfThisProcess();
    for (int waited = 0; left > 0 && waited < 100; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        left = childrenOfThisProcess();
    }
    EXPECT_EQ(left, 0);
}

}  // namespace
}  // namespace cs
