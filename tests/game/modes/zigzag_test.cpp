// The zigzag mini game on its real scenes: the generated road, turning, scoring and level-ups,
// game over and victory, pause, the shop and the ways out.
#include <functional>
#include <set>

#include "game/core/saved_keys.h"
#include "game/modes/zigzag_game_controller.h"
#include "services/kit_support.h"
#include "services/zigzag_kit.h"
#include "support/flow_fixture.h"

namespace cs::test {

// Runs the mini game on its own scenes, through its buttons and inputs or by calling the
// controller directly. The helpers look up the controller, vehicle and widgets afresh on each use,
// because a scene load replaces them. Keep no such pointer across a load.
class ZigzagTest : public FlowTest {
protected:
    // A copy of a road piece's state, which stays readable after the piece itself is gone. The
    // heading is the yaw in degrees.
    struct Piece {
        bool turn;
        glm::vec3 pos;
        float heading;
    };

    // Builds the scene, lets the test change the controller's scene data, then starts it.
    void load(const std::string& scene, const std::function<void(ZIRGameController&)>& tweak = {}) {
        engine.loadSceneNow(*engine.scenePosition(scene));
        // The tweak comes after the load but before the first frame, so the controller starts with
        // the changed data.
        if (tweak) tweak(gc());
        frames(1);
    }
    // Every piece a pickup, so scores follow the road.
    void loadWithCoins(const std::string& scene = "CS_Game") {
        // The new list is built from the old first entry before it is assigned, so reading
        // itemDrops on the right-hand side is sound.
        load(scene, [](ZIRGameController& g) { g.itemDrops = {{g.itemDrops[0].droppedObject, 1}}; });
    }
    // Names repeat across screens (each has its own home button): the shown one is meant.
    Object* shownOrAny(const std::string& name) {
        Object* o = engine.world().find(name);
        return o ? o : engine.world().findAny(name);
    }
    // The object and its button must exist, since neither lookup is checked. The result is
    // whatever the button reports for the click.
    bool click(const std::string& name) { return shownOrAny(name)->get<Button>()->click(); }
    std::string text(const std::string& name) { return shownOrAny(name)->get<Label>()->text(); }
    ZIRGameController& gc() { return *engine.world().findAny("ZIRGameController")->get<ZIRGameController>(); }
    Object* vehicle() { return gc().currentVehicle(); }
    // Null once the vehicle is gone, so tests assert on it before they read through it.
    ZigzagRunner* runner() { return vehicle() ? vehicle()->get<ZigzagRunner>() : nullptr; }
    // The input is held for exactly one frame and then released, so that a second tap of the same
    // button counts as a new press.
    void tap(const std::string& button) {
        engine.input().press(button);
        frames(1);
        engine.input().release(button);
    }
    // Objects already due for destruction are left out. The decoration test pairs these results
    // with road() by position in the list, so both rely on the world being walked in creation
    // order.
    std::vector<Object*> clones(const std::string& prefix) {
        std::vector<Object*> out;
        engine.world().forEachObject([&](Object& o) {
            if (o.name().rfind(prefix, 0) == 0 && o.name().ends_with("(Clone)") && !o.destroyPending())
                out.push_back(&o);
        });
        return out;
    }
    // Pieces come out in the order the world is walked, which the road tests take as the order
    // from the start onwards.
    std::vector<Piece> road() {
        std::vector<Piece> out;
        engine.world().forEachObject([&](Object& o) {
            if (o.name() == "roadStraight(Clone)" || o.name() == "roadTurn(Clone)")
                out.push_back({o.name() == "roadTurn(Clone)", o.position(), o.euler().y});
        });
        return out;
    }
    // Taps at the centre of every turn piece the vehicle reaches, as a good player would.
    void drive(double seconds) {
        // Seconds become frames at 60 a second. The loop ends early if the vehicle is lost, so
        // callers check afterwards that it is still there.
        const long frames_ = std::lround(seconds * 60);
        for (long f = 0; f < frames_ && vehicle(); ++f) {
            const glm::vec3 v = vehicle()->position();
            // The target heading is used, not the current yaw, which may still be swinging round.
            // Heading 0 gives d = (0, 0, 1) and side = (1, 0, 0); heading 90 gives (1, 0, 0) and
            // (0, 0, -1).
            const float h = glm::radians(runner()->targetHeading());
            const glm::vec3 d{std::sin(h), 0, std::cos(h)};
            const glm::vec3 side{d.z, 0, -d.x};
            for (Object* t : clones("roadTurn")) {
                const glm::vec3 rel = t->position() - v;
                const float along = glm::dot(rel, d);
                // Here along is positive while the piece's centre lies ahead. The tap falls
                // between 0.05 units before the centre and 0.5 past it, and the sideways limit
                // leaves out turns on other stretches of road.
                if (std::fabs(glm::dot(rel, side)) < 0.8f && along < 0.05f && along > -0.5f &&
                    !tapped_.count(t->handleIndex())) {
                    // A piece can stay inside the window for several frames. Without this record a
                    // second tap would turn the vehicle straight back.
                    tapped_.insert(t->handleIndex());
                    click("TurnPlayer_btn");
                    break;
                }
            }
            frames(1);
        }
    }

private:
    std::set<uint32_t> tapped_;
};

TEST_F(ZigzagTest, TheRoadAlternatesStraightRunsAndTurnsAlongPlusZAndPlusX) {
    for (int round = 0; round < 5; ++round) {
        load("CS_Game");
        const std::vector<Piece> pieces = road();
        glm::vec3 at{0, 0, 0};  // the start piece
        float direction = 0;
        int turns = 0;
        for (const Piece& p : pieces) {
            SCOPED_TRACE(testing::Message() << "round " << round << " piece at " << p.pos.x << "," << p.pos.z);
            // Pieces stand two units apart. A turn piece still lies on the old line, so the
            // direction changes only after its own position has been checked.
            const glm::vec3 step = direction == 0 ? glm::vec3(0, 0, 2) : glm::vec3(2, 0, 0);
            EXPECT_LT(glm::distance(p.pos, at + step), 1e-4f);
            if (p.turn) {
                // The same piece serves both bends: unrotated from +z to +x, and turned by 180
                // degrees from +x back to +z.
                EXPECT_NEAR(p.heading, direction == 0 ? 0.f : 180.f, 1e-3f);
                direction = direction == 0 ? 90.f : 0.f;
                ++turns;
            } else {
                EXPECT_NEAR(p.heading, direction, 1e-3f);
            }
            at = p.pos;
        }
        EXPECT_EQ(turns, 10);  // 20 sections: ten runs, ten turns
        // Ten turns are an even number, so the road ends heading along +z again and the controller
        // must agree.
        EXPECT_EQ(gc().roadDirection, direction);
        EXPECT_GE(pieces.size(), 10u);
        // With ten turns among them, 60 pieces allow the ten runs an average of five straight
        // pieces each.
        EXPECT_LE(pieces.size(), 60u);
    }
}

TEST_F(ZigzagTest, ANewPlayerHasALongStraightStartAndAPromptThatSaysHowToTurn) {
    for (const char* scene : {"CS_Game", "CS_Game2"}) {
        SCOPED_TRACE(scene);
        load(scene);
        ASSERT_TRUE(isShown("startPrompt"));
        EXPECT_EQ(text("startPrompt_text"), "CLICK OR PRESS ENTER TO TURN");
        // Nobody touches anything: the van keeps to the start straight for eight seconds.
        seconds(8);
        ASSERT_NE(vehicle(), nullptr);
        EXPECT_TRUE(runner()->grounded());
        EXPECT_FALSE(gc().isGameOver);
        EXPECT_EQ(obj("startPrompt"), nullptr) << "the prompt goes once the strip is behind";
    }
}

TEST_F(ZigzagTest, ARunSharesOneSidewaysOffsetAndOnlyInnerPiecesGetDecorations) {
    loadWithCoins();
    const std::vector<Piece> pieces = road();
    const std::vector<Object*> coins = clones("itemDrops[0]");
    const std::vector<Object*> details = clones("groundDetails");
    const float groundY = obj("groundObject")->position().y;
    // These indexes move through the two clone lists in step with the road: one coin for each
    // straight piece, one decoration for each inner piece. The equal counts at the end prove that
    // nothing is left over, such as a coin on a turn.
    std::size_t coin = 0, detail = 0;
    float direction = 0;
    for (std::size_t i = 0; i < pieces.size();) {
        if (pieces[i].turn) {
            direction = direction == 0 ? 90.f : 0.f;
            ++i;
            continue;
        }
        // Counts the straight pieces up to the next turn or the end of the road, so the outer loop
        // moves on by a whole run.
        std::size_t n = 0;
        while (i + n < pieces.size() && !pieces[i + n].turn) ++n;
        float offset = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const Piece& p = pieces[i + k];
            ASSERT_LT(coin, coins.size());
            const glm::vec3 rel = coins[coin++]->position() - p.pos;
            // The piece's right hand: +x along +z, -z along +x.
            const float o = direction == 0 ? rel.x : -rel.z;
            EXPECT_NEAR(direction == 0 ? rel.z : rel.x, 0, 1e-4f);
            EXPECT_LE(std::fabs(o), 0.5f + 1e-5f);
            if (k == 0) offset = o;
            EXPECT_NEAR(o, offset, 1e-4f) << "one offset per run";
            // Only pieces with a neighbour on both sides within the run qualify. A run of four has
            // two of them, and a run of one or two has none.
            if (k > 0 && k + 1 < n) {
                ASSERT_LT(detail, details.size());
                Object* d = details[detail++];
                // The least distance from the road's centre is the mesh's width plus 2, and up to
                // 4 more is allowed. A mesh 3 wide would stand 5 to 9 units away.
                const float w = d->getInChildren<MeshRenderer>(true)->size.x + 2;
                const glm::vec3 dr = d->position() - p.pos;
                EXPECT_NEAR(dr.y, groundY, 1e-4f);
                // Decorations stand towards -x beside a +z run and towards -z beside a +x run,
                // which is the left side of the first and the right side of the second.
                const float away = direction == 0 ? -dr.x : -dr.z;
                EXPECT_NEAR(direction == 0 ? dr.z : dr.x, 0, 1e-3f);
                EXPECT_GE(away, w - 1e-3f);
                EXPECT_LE(away, w + 4 + 1e-3f);
            }
        }
        i += n;
    }
    EXPECT_EQ(coin, coins.size());
    EXPECT_EQ(detail, details.size()) << "no decoration on the first or last piece of a run";
}

TEST_F(ZigzagTest, TapsCycleTheHeadingAndAreIgnoredWhilePaused) {
    load("CS_Game");
    ASSERT_NE(runner(), nullptr);
    EXPECT_TRUE(click("TurnPlayer_btn"));
    EXPECT_EQ(gc().turnDirection, 90.f);
    EXPECT_EQ(runner()->targetHeading(), 90.f);
    // A third of a second is enough to finish the quarter turn, after which the yaw must be
    // exactly on the heading.
    frames(20);
    EXPECT_NEAR(vehicle()->euler().y, 90.f, 1e-3f);  // turned and snapped
    tap("Submit");
    EXPECT_EQ(gc().turnDirection, 0.f);
    EXPECT_EQ(runner()->targetHeading(), 0.f);

    tap("Cancel");
    ASSERT_TRUE(gc().isPaused);
    EXPECT_TRUE(isShown("pauseCanvas"));
    EXPECT_FALSE(isShown("gameCanvas"));
    // Called directly rather than through the button, so it is the controller itself that has to
    // refuse the turn while paused.
    gc().TurnPlayer();
    EXPECT_EQ(gc().turnDirection, 0.f);
    tap("Submit");  // RESUME has the focus: resumes, does not turn
    EXPECT_FALSE(gc().isPaused);
    EXPECT_EQ(gc().turnDirection, 0.f);
    tap("Submit");
    EXPECT_EQ(gc().turnDirection, 90.f);
    tap("Submit");
    EXPECT_EQ(gc().turnDirection, 0.f);
    // The two turns since the resume added no event of their own, so the resume is still the last
    // one logged.
    EXPECT_EQ(analytics.names().back(), "ZigzagGame_Resume");

    // With no headings listed a tap toggles 0 and 90.
    gc().turnDirections.clear();
    gc().TurnPlayer();
    EXPECT_EQ(gc().turnDirection, 90.f);
    gc().TurnPlayer();
    EXPECT_EQ(gc().turnDirection, 0.f);
}

TEST_F(ZigzagTest, DrivingTheRoadScoresPickupsAndEveryFiveHundredPointsSpeedsTheClock) {
    loadWithCoins();
    drive(30);
    ASSERT_NE(vehicle(), nullptr) << "the vehicle kept to the road";
    EXPECT_GE(gc().score, 1000);
    EXPECT_EQ(text("scoreText"), std::to_string(gc().score) + "$");
    // At 1300 points this gives two levels, 300 left over and a speed of 1.2. The plain division
    // fits the rule of one level per change only while no single pickup is worth more than 500.
    const int levels = gc().score / 500;
    EXPECT_EQ(gc().increaseCount, gc().score % 500);
    EXPECT_NEAR(gc().gameSpeed, 1 + 0.1f * levels, 1e-4f);
    EXPECT_FLOAT_EQ(engine.clock().timeScale(), gc().gameSpeed);
    // The road kept growing ahead of the vehicle.
    const Object* next = gc().nextRoadSection.get();
    ASSERT_NE(next, nullptr);
    EXPECT_GT(glm::distance(next->position(), vehicle()->position()), 15.f);
    EXPECT_FALSE(gc().isGameOver);
}

TEST_F(ZigzagTest, MissingATurnEndsTheRunAfterTheDelayWithMoneyAndBestScore) {
    // The amounts are chosen to tell adding from replacing: 50 in money grows by the score to 350,
    // while the best score of 10 is replaced by 300.
    keys::Money.set(saved(), 50);
    saved().setInt("CS_Game_HighScore", 10);
    // Without drops the vehicle collects nothing on its way, so the score stays at exactly the 300
    // given below.
    load("CS_Game", [](ZIRGameController& g) { g.itemDrops.clear(); });
    EXPECT_EQ(gc().highScore, 10);
    gc().ChangeScore(300);
    // Nobody steers, so the vehicle leaves the road at the first bend. The limit of 15 seconds
    // keeps a vehicle that never falls from hanging the test.
    for (int f = 0; f < 60 * 15 && vehicle(); ++f) frames(1);
    ASSERT_EQ(vehicle(), nullptr) << "ran off at the first turn";
    EXPECT_FALSE(gc().isGameOver);  // only after the vehicle's delay
    EXPECT_NE(engine.world().find("deathEffect(Clone)"), nullptr);
    // The pause input still pauses during the delay, and turning does nothing.
    tap("Cancel");
    EXPECT_TRUE(gc().isPaused);
    tap("Cancel");
    seconds(1.5);
    EXPECT_TRUE(gc().isGameOver);
    EXPECT_EQ(obj("gameCanvas"), nullptr);
    EXPECT_EQ(obj("pauseCanvas"), nullptr);
    EXPECT_TRUE(isShown("gameOverCanvas"));
    EXPECT_EQ(keys::Money.get(saved()), 350);
    EXPECT_EQ(saved().getInt("CS_Game_HighScore", 0), 300);
    EXPECT_EQ(text("TextScore"), "SCORE 300");
    EXPECT_EQ(text("TextHighScore"), "HIGH SCORE 300");
}

// A pause that lands in the frame the delay runs out, or a pause menu's loader pressed during the
// delay (which runs the clock again), must not end the run under the pause panel with the clock
// stopped: the game-over screen comes after the resume, at the run's speed, and the load goes.
TEST_F(ZigzagTest, APauseAtTheEndOfTheGameOverDelayHoldsTheEndUntilResume) {
    load("CS_Game");
    // Half a second is 30 frames at normal speed. The next 29 leave just one, which the tap itself
    // runs.
    gc().GameOver(0.5f);
    frames(29);
    tap("Cancel");  // the 30th frame: the pause and the end of the delay together
    EXPECT_TRUE(gc().isPaused);
    EXPECT_TRUE(isShown("pauseCanvas"));
    ASSERT_FALSE(gc().isGameOver);
    EXPECT_EQ(engine.clock().timeScale(), 0.f);
    // The delay has already run out, so the single frame of this tap both resumes the game and
    // brings up the game-over screen.
    tap("Cancel");
    EXPECT_TRUE(gc().isGameOver);
    EXPECT_TRUE(isShown("gameOverCanvas"));
    EXPECT_EQ(engine.clock().timeScale(), 1.f);
    tap("Submit");
    ASSERT_EQ(engine.activeScene(), "CS_Game");
    EXPECT_EQ(engine.clock().timeScale(), 1.f) << "the retried run moves";

    load("CS_Game");
    gc().GameOver(0.5f);
    // The second way in: the loader is pressed while the delay is still running. Its one-second
    // wait outlasts what remains of the half second, and the scene change must still happen.
    click("Pause_btn");
    ASSERT_TRUE(click("loadMainMenu_btn"));
    seconds(1.1);
    EXPECT_EQ(engine.activeScene(), "Loading");
}

TEST_F(ZigzagTest, GameOverWaitsOnTheSpedUpClock) {
    load("CS_Game");
    gc().LevelUp();
    gc().LevelUp();
    ASSERT_FLOAT_EQ(engine.clock().timeScale(), 1.2f);
    // At normal speed this delay would take 90 frames. Ending on the 75th shows that it is counted
    // in game time, not real time.
    gc().GameOver(1.5f);
    frames(74);  // 1.5 game seconds at 1.2 are 75 frames
    EXPECT_FALSE(gc().isGameOver);
    frames(1);
    EXPECT_TRUE(gc().isGameOver);
}

TEST_F(ZigzagTest, ScoreChangesLevelUpAtMostOncePerChangeAndVictoryComesFirst) {
    struct Case {
        int32_t toWin;
        std::vector<int> changes;
        float speed;
        int32_t increase;
        bool won;
    };
    // A single change of 1000 gives one level and leaves 500 counted. With a target of 1000, the
    // first 500 levels up and the second wins before it can, so the speed stays at 1.1 and 500
    // stays counted. A target of 0 means that no score wins.
    const Case cases[] = {
        {0, {499}, 1.0f, 499, false},      {0, {500}, 1.1f, 0, false},          {0, {1000}, 1.1f, 500, false},
        {0, {300, 300}, 1.1f, 100, false}, {1000, {500, 500}, 1.1f, 500, true}, {600, {600}, 1.0f, 600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "to win " << c.toWin << ", first change " << c.changes.front());
        // Money and best score start from 0 in each case, so after a win both must equal the score
        // itself.
        keys::Money.set(saved(), 0);
        saved().setInt("CS_Game_HighScore", 0);
        engine.clock().setTimeScale(1);  // the scene keeps the clock of the run before
        load("CS_Game", [&](ZIRGameController& g) { g.scoreToWin = c.toWin; });
        for (int change : c.changes) gc().ChangeScore(change);
        EXPECT_NEAR(gc().gameSpeed, c.speed, 1e-5f);
        EXPECT_NEAR(engine.clock().timeScale(), c.speed, 1e-5f);
        EXPECT_EQ(gc().increaseCount, c.increase);
        // Victory is settled inside ChangeScore(), before any frame runs. The frame after this
        // check is for the screens.
        EXPECT_EQ(gc().isGameOver, c.won);
        frames(1);
        EXPECT_EQ(isShown("victoryCanvas"), c.won);
        if (c.won) {
            EXPECT_EQ(keys::Money.get(saved()), gc().score);
            EXPECT_EQ(saved().getInt("CS_Game_HighScore", 0), gc().score);
            EXPECT_EQ(text("TextScore"), "SCORE " + std::to_string(gc().score));
            EXPECT_EQ(obj("gameCanvas"), nullptr);
            ASSERT_NE(runner(), nullptr);
            EXPECT_TRUE(runner()->won());
            const glm::vec3 at = vehicle()->position();
            seconds(1);
            EXPECT_EQ(vehicle()->position(), at);  // it stopped
            // Settled once: more points change nothing saved.
            gc().ChangeScore(100);
            // The score still takes the extra 100, but the saved money keeps the amount paid out
            // at the victory.
            EXPECT_EQ(keys::Money.get(saved()), gc().score - 100);
        }
    }
}

TEST_F(ZigzagTest, TheWinningSceneEndsInVictoryWhileDriving) {
    load("CS_Game2", [](ZIRGameController& g) {
        g.itemDrops = {{g.itemDrops[0].droppedObject, 1}};
        // The check for exactly 800 below relies on pickups whose values add up to the target
        // without passing it.
        g.scoreToWin = 800;
    });
    drive(30);
    ASSERT_TRUE(gc().isGameOver);
    EXPECT_TRUE(isShown("victoryCanvas"));
    EXPECT_EQ(gc().score, 800);
    EXPECT_EQ(saved().getInt("CS_Game2_HighScore", 0), 800);
    // The best score is kept under the scene's name, so a win in the second scene leaves the first
    // one's record alone.
    EXPECT_EQ(saved().getInt("CS_Game_HighScore", 0), 0);
}

TEST_F(ZigzagTest, ResumeRestoresTheLevelledSpeedNotNormalSpeed) {
    load("CS_Game");
    gc().ChangeScore(500);
    click("Pause_btn");
    EXPECT_EQ(engine.clock().timeScale(), 0.f);
    const glm::vec3 at = vehicle()->position();
    // Frames keep running here with the clock at 0, so the unchanged position shows that the
    // vehicle moves by game time.
    seconds(1);
    EXPECT_EQ(vehicle()->position(), at);
    click("Unpause_btn");
    EXPECT_FLOAT_EQ(engine.clock().timeScale(), 1.1f);
}

TEST_F(ZigzagTest, AfterTheRunConfirmRestartsAtTheRunsSpeedAndTheLoadersResetIt) {
    load("CS_Game");
    gc().ChangeScore(500);
    gc().GameOver(0);
    frames(1);
    ASSERT_TRUE(gc().isGameOver);
    // A restart loads the same scene again, so its name alone proves nothing. The longer history
    // shows that a load took place.
    const std::size_t loads = engine.sceneHistory().size();
    tap("Submit");
    EXPECT_EQ(engine.sceneHistory().size(), loads + 1);
    EXPECT_EQ(engine.activeScene(), "CS_Game");
    EXPECT_FLOAT_EQ(engine.clock().timeScale(), 1.1f);
    EXPECT_EQ(analytics.names().back(), "ZigzagGame_Restart");

    // The reloaded scene needs a frame to start before its new controller is told that the game is
    // over.
    frames(1);
    gc().GameOver(0);
    frames(1);
    tap("Cancel");
    EXPECT_EQ(engine.activeScene(), "Loading") << "home by way of the loading screen";
    EXPECT_EQ(analytics.names().back(), "ZigzagGame_Home");
    // The loading screen lasts about a second and a half, or 90 frames. After 89 it is still up,
    // and two more take it past the end.
    frames(89);
    EXPECT_EQ(engine.activeScene(), "Loading");
    frames(2);
    EXPECT_EQ(engine.activeScene(), "Main_menu screen");

    // The pause menu's loaders: normal speed first, the load a second later.
    keys::gameplay_intro.set(saved(), 0);
    load("CS_Game");
    gc().ChangeScore(500);
    click("Pause_btn");
    ASSERT_TRUE(click("loadMainMenu_btn"));
    EXPECT_EQ(engine.clock().timeScale(), 1.f);
    EXPECT_EQ(keys::gameplay_intro.get(saved()), 1);
    // The click has put the clock back to normal, so one second is 60 frames: nothing after 59,
    // and the load on the next.
    frames(59);
    EXPECT_EQ(engine.activeScene(), "CS_Game");
    frames(1);
    EXPECT_EQ(engine.activeScene(), "Loading");
    // The loading screen counts real time: a frozen clock does not keep the player there.
    engine.clock().setTimeScale(0);
    frames(91);
    EXPECT_EQ(engine.activeScene(), "Main_menu screen");

    keys::gameplay_intro.set(saved(), 0);
    load("CS_Game");
    click("Pause_btn");
    const std::size_t before = engine.sceneHistory().size();
    ASSERT_TRUE(click("loadRestart_btn"));
    seconds(1);
    EXPECT_EQ(engine.sceneHistory().size(), before + 1);
    EXPECT_EQ(engine.activeScene(), "CS_Game");
    EXPECT_EQ(keys::gameplay_intro.get(saved()), 0);
    EXPECT_EQ(engine.clock().timeScale(), 1.f);
}

TEST_F(ZigzagTest, TheSavedVehicleIsTheOnlyOneShown) {
    // There are three vehicles, 0 to 2. A saved 9 or -1 lies outside them and falls back to the
    // first one.
    const struct {
        int saved;
        int shown;
    } cases[] = {{0, 0}, {2, 2}, {9, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        keys::CurrentPlayer.set(saved(), c.saved);
        load("CS_Game");
        EXPECT_EQ(gc().currentPlayer, c.shown);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(isShown("playerObjects[" + std::to_string(i) + "]"), i == c.shown);
    }
}

TEST_F(ZigzagTest, TheShopOpensWithTheKeysOnTheVanInUse) {
    const struct {
        int saved;  // -2: none saved
        const char* focused;
    } cases[] = {{2, "itemButton[2]"}, {1, "itemButton[1]"}, {-2, "itemButton[0]"}, {9, "itemButton[0]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        // Clears the choice saved by the case before, without which the case with none saved would
        // still find one. The unlocks are then written again, so that vans 1 and 2 count as owned.
        saved().deleteAll();
        saved().setInt("Van1Unlock", 1);
        saved().setInt("Van2Unlock", 1);
        if (c.saved != -2) keys::CurrentPlayer.set(saved(), c.saved);
        load("CS_Game");
        click("Pause_btn");
        ASSERT_TRUE(click("openShop_btn"));
        frames(1);
        const Button* focus = engine.ui().focused();
        // With nothing focused the name reads as empty, so the case fails on the comparison
        // instead of reading through a null pointer.
        EXPECT_EQ(focus ? focus->object().name() : "", c.focused);
    }
}

TEST_F(ZigzagTest, TheShopUnlocksForMoneyAndTheChoiceDrivesTheNextRun) {
    // Enough for the van at 10000 but not for the one at 25000, so one sum covers both the refusal
    // and the purchase.
    keys::Money.set(saved(), 12000);
    load("CS_Game");
    click("Pause_btn");
    ASSERT_TRUE(click("openShop_btn"));
    EXPECT_EQ(text("itemButton[0]_text"), "IN USE");
    EXPECT_EQ(text("itemButton[1]_text"), "10000");
    EXPECT_EQ(text("itemButton[2]_text"), "25000");
    EXPECT_FALSE(isShown("notEnoughMoney"));
    click("itemButton[2]");  // too dear
    EXPECT_EQ(keys::Money.get(saved()), 12000);
    // A refused press must not select the van either, so no choice is saved at all.
    EXPECT_FALSE(saved().hasKey("CurrentPlayer"));
    EXPECT_TRUE(isShown("notEnoughMoney")) << "a press that does nothing says why";
    // Buying also puts the van to use at once: 12000 less 10000 leaves 2000, and the unlock and
    // the choice are both saved by this one press.
    click("itemButton[1]");
    EXPECT_FALSE(isShown("notEnoughMoney"));
    EXPECT_EQ(keys::Money.get(saved()), 2000);
    EXPECT_EQ(saved().getInt("Van1Unlock", 0), 1);
    EXPECT_EQ(keys::CurrentPlayer.get(saved(), -1), 1);
    EXPECT_EQ(text("itemButton[1]_text"), "IN USE");
    EXPECT_EQ(text("itemButton[0]_text"), "SELECT");
    EXPECT_EQ(text("moneyText"), "2000");

    // A fresh load stands for the next run, which has to take the vehicle from the saved choice.
    load("CS_Game");
    EXPECT_TRUE(isShown("playerObjects[1]"));
    EXPECT_FALSE(isShown("playerObjects[0]"));
}

}  // namespace cs::test
