// Compound changes killed at every write: the coins and what they pay for always agree in the
// file that is left.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "support/temp_dir.h"
#include "support/ads_fixture.h"
#include "engine/engine.h"
#include "engine/sqlite_file.h"
#include "engine/ui.h"
#include "game/career/game_manager.h"
#include "game/menus/item_selection.h"
#include "game/menus/main_ui.h"
#include "game/menus/vehicle_upgrade.h"
#include "game/statics.h"
#include "scenes/build_list.h"

namespace fs = std::filesystem;

namespace cs::test {
namespace {


// The real scenes on a saved game in dir.
struct Game {
    Engine engine;
    RecordingAnalytics analytics;
    DeployConfig cfg = testDeployConfig();
    // The game's statics outlive any one Game in the process, so they are reset here before the
    // scenes are registered. A value that a test wants in them must be set after construction.
    explicit Game(const fs::path& dir) : engine(std::make_unique<SavedState>(dir)) {
        resetGameStatics();
        engine.provide<AnalyticsService>(&analytics);
        engine.provide<DeployConfig>(&cfg);
        scenes::registerScenes(engine);
    }
    SavedState& saved() { return engine.state(); }
    // The name must be a registered scene, since the position is dereferenced unchecked. The one
    // frame lets the scene start.
    void start(const std::string& scene) {
        engine.loadSceneNow(*engine.scenePosition(scene));
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
    }
    // A missing button is passed over in silence. A change that clicks nothing is still caught,
    // because its complete run must end in the state after the change.
    void click(const std::string& name) {
        if (Object* o = engine.world().findAny(name)) o->get<Button>()->click();
    }
    void openGarage(int cash) {
        saved().setInt("TotalCash", cash);
        start("Main_menu screen");
        frames(60);
        click("goToGerageShop_btn");
    }
};

struct Change {
    const char* name;
    std::function<void(Game&)> setUp;   // not counted
    std::function<void(Game&)> change;  // killed at each of its writes in turn
    // Whether the saved game left is whole: before the change, or after it.
    std::function<bool(SavedState&, bool& after)> check;
};

// Each change is run again and again in a child process, which is stopped one write later each
// time. The parent then opens the files left behind and checks that the coins match the goods,
// until a run gets through without being stopped.
TEST(CompoundChanges, AKillAtAnyWriteLeavesCoinsAndGoodsInAgreement) {
    // The price is read from the garage itself, so the test follows it if it changes. The block
    // closes this game before the first fork.
    int32_t truckPrice = 0;
    {
        TempDir dir;
        Game g(dir.path);
        g.openGarage(0);
        truckPrice = item_selection::instance.get()->price(1);
    }
    ASSERT_GT(truckPrice, 0);
    const std::vector<Change> changes = {
        {"buying a truck",
         [](Game& g) {
             g.openGarage(0);
             g.click("next_btn");
             // Exactly the price, so a finished purchase leaves 0 coins and an unfinished one
             // leaves the full price.
             g.saved().setInt("TotalCash", item_selection::instance.get()->price(1));
         },
         [](Game& g) { g.click("buyBtn"); },
         [&](SavedState& s, bool& after) {
             after = s.getInt("BuyItem2") == 1;
             return s.getInt("TotalCash") == (after ? 0 : truckPrice);
         }},
        {"upgrading a truck", [](Game& g) { g.openGarage(1500); }, [](Game& g) { g.click("upgradeButton"); },
         [](SavedState& s, bool& after) {
             // The new capacity decides which state is expected: 2000 goes with 1000 coins, 1500
             // with the untouched 1500. Any mix of the two fails.
             after = s.getFloat("SetTruck1CurrentCapacity") == 2000.f;
             return s.getInt("TotalCash") == (after ? 1000 : 1500) &&
                    s.getFloat("SetTruck1CurrentCapacity") == (after ? 2000.f : 1500.f);
         }},
        {"winning a career level",
         [](Game& g) {
             g.saved().setInt("TotalCash", 1000);
             g.saved().setInt("HighestLevel", 5);
             g.saved().setInt("SelectMode", 2);
             g.saved().setInt("SelectLevel", 7);
             // These statics are what the end screen reads as a won level. The score of 500 on top
             // of 1000 coins gives the 1500 expected once the highest level has become 7.
             GameManager::is_complete = true;
             GameManager::i_score = 500;
         },
         [](Game& g) { g.start("End level screen"); },
         [](SavedState& s, bool& after) {
             after = s.getInt("HighestLevel") == 7;
             return s.getInt("TotalCash") == (after ? 1500 : 1000);
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        int killed = 0;
        bool finished = false;
        // The number of writes need not be known. A change with three writes is killed at 1, 2 and
        // 3 and finishes at 4, which ends the loop; 200 only guards against a run that never
        // finishes.
        for (int at = 1; at < 200 && !finished; ++at) {
            SCOPED_TRACE(at);
            TempDir dir;
            // Text still in the buffer would be copied into the child and could then be printed
            // twice.
            std::fflush(stdout);
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                {
                    Game g(dir.path);
                    c.setUp(g);
                    // Armed after the set-up, so that its writes are not counted and the first one
                    // counted belongs to the change.
                    sqlite::armCrashPoint(at);
                    c.change(g);
                }
                // Leaves without running the test framework's own ending in the child, and without
                // destroying the child's copy of dir, which the parent still has to read. The
                // inner block has closed the game by then.
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            // A child ended by a signal is a real crash and not the planned kill, so it fails the
            // test.
            ASSERT_TRUE(WIFEXITED(status)) << status;
            finished = WEXITSTATUS(status) == 0;
            if (!finished) {
                // The planned kill ends the child with 86. Any other status but 0 means that
                // something else went wrong.
                ASSERT_EQ(WEXITSTATUS(status), 86);
                ++killed;
            }
            SavedState s(dir.path);
            bool after = false;
            EXPECT_TRUE(c.check(s, after)) << "TotalCash " << s.getInt("TotalCash");
            if (finished) {
                EXPECT_TRUE(after);
            }
        }
        EXPECT_TRUE(finished);
        EXPECT_GE(killed, 2);  // at least before and inside the change
    }
}

}  // namespace
}  // namespace cs::test
