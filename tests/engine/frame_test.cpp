/*
 * Drives the engine frame by frame and checks the order in which it calls components, changes
 * scenes and handles time, input and the background. Probe components write "name:hook" lines to a
 * Journal; a test runs some frames, then compares the lines or the places of two of them. Clearing
 * the lines first keeps earlier hooks out of the comparison. Destroys and scene loads asked for
 * during play take effect at the end of a frame, so a test runs another frame before it looks for
 * them. One test works on Input alone, without an engine.
 */
#include "engine/ui_state.h"
#include "support/engine_fixture.h"

namespace cs::test {

using FrameTest = EngineTest;

TEST_F(FrameTest, SceneLoadRunsEveryCreateBeforeAnyStartThenFrameOrder) {
    Journal j;
    loadScene([&](Engine& e) {
        e.world().create("a").add<Probe>(j, "a");
        e.world().create("b").add<Probe>(j, "b");
    });
    // Create and enable come in pairs, object by object, and have already run when loadScene
    // returns; the starts wait for the first frame.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:create", "a:enable", "b:create", "b:enable"}));
    j.lines.clear();
    frames(1);  // 1/60 s: no physics step yet
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a:start", "b:start", "a:update", "b:update", "a:late", "b:late"}));
}

namespace {
// Journals each of the frame's stages, with a delayed call and a sequence due in the same frame.
struct Stages : Component {
    // A reference to the test's journal, which therefore has to outlive the scene.
    Journal& j;
    explicit Stages(Journal& journal) : j(journal) {}
    void onStart() override {
        // Both calls and the sequence are given the same 0.05 s, so that they fall due in one
        // frame and their order can be read from it.
        invokeFn([this] { j.add("due call"); }, 0.05);
        start(waitThenMark());
        // The destroy and the load are asked for before late update, yet their lines must come
        // after "late": asking only queues them for the end of the frame.
        invokeFn([this] {
            engine().world().destroy(*other);
            engine().loadScene("next");
        }, 0.05);
    }
    Sequence waitThenMark() {
        co_await seconds(0.05);
        j.add("sequence");
    }
    void fixedUpdate() override { j.add("fixed"); }
    void update() override { j.add("update"); }
    void lateUpdate() override { j.add("late"); }
    // Filled in by the scene's builder; it is read only when the delayed call runs, some frames
    // later.
    Object* other = nullptr;
};
}  // namespace

// The fixed order every frame keeps: physics steps, update, due calls and sequences, late update,
// then destroys and the scene load.
TEST_F(FrameTest, StagesRunInTheirFixedOrder) {
    Journal j;
    Stages* st = nullptr;
    loadScene([&](Engine& e) {
        st = &e.world().create("stages").add<Stages>(j);
        Object& o = e.world().create("other");
        o.add<Probe>(j, "other");
        st->other = &o;
    });
    engine.addScene("next", [&](Engine& e) { e.world().create("new").add<Probe>(j, "new"); });
    frames(1);  // starts: the calls and the sequence are due 0.05 s later
    // Stops at the frame in which the calls fall due, about 0.067 s in, and clearing each time
    // leaves only that frame's lines. The physics step at 0.06 s falls in the same frame, which is
    // why "fixed" can be expected.
    for (int i = 0; i < 10 && !j.has("due call"); ++i) {
        j.lines.clear();
        frames(1);
    }
    const std::vector<std::string> stages = {"fixed", "update", "due call", "sequence", "late", "other:destroy",
                                             "new:create"};
    // Keeps the first appearance of each stage and drops the rest, such as the probes' updates, so
    // the comparison is about order and not about how often a stage ran.
    std::vector<std::string> seen;
    for (const std::string& l : j.lines)
        if (std::find(stages.begin(), stages.end(), l) != stages.end() &&
            std::find(seen.begin(), seen.end(), l) == seen.end())
            seen.push_back(l);
    EXPECT_EQ(seen, stages) << ::testing::PrintToString(j.lines);
}

TEST_F(FrameTest, PhysicsStepsFollowGameTime) {
    Journal j;
    loadScene([&](Engine& e) { e.world().create("a").add<Probe>(j, "a"); });
    frames(60);
    // A frame of 1/60 s is shorter than a step of 0.02 s, so a frame holds one step or none: 60
    // frames make 50 steps.
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "a:fixed"), 50) << "0.02 s steps in one second";
    engine.clock().setTimeScale(0);
    j.lines.clear();
    frames(30);
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "a:fixed"), 0);
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "a:update"), 30) << "frames still run while paused";
}

TEST_F(FrameTest, SceneChangeAtEndOfFrameKeepsPersistentObjects) {
    Journal j;
    loadScene([&](Engine& e) {
        Object& keep = e.world().create("keeper");
        keep.add<Probe>(j, "keeper");
        e.world().markPersistent(keep);
        e.world().create("gone").add<Probe>(j, "gone");
    }, "first");
    engine.addScene("second", [&](Engine& e) { e.world().create("new").add<Probe>(j, "new"); });
    frames(1);
    j.lines.clear();
    EXPECT_TRUE(engine.loadScene("second"));
    // A refused name must not disturb the load already waiting: "second" still becomes active
    // below.
    EXPECT_FALSE(engine.loadScene("no such scene"));
    EXPECT_EQ(engine.activeScene(), "first") << "a load takes effect at the end of the frame";
    frames(1);
    EXPECT_EQ(engine.activeScene(), "second");
    EXPECT_LT(j.indexOf("gone:disable"), j.indexOf("gone:destroy"));
    EXPECT_LT(j.indexOf("gone:destroy"), j.indexOf("new:create"));
    // The kept object is not even hidden during the change, so its components see no break.
    EXPECT_FALSE(j.has("keeper:disable"));
    EXPECT_NE(engine.world().findAny("keeper"), nullptr);
    EXPECT_EQ(engine.world().findAny("gone"), nullptr);
}

TEST_F(FrameTest, UnloadDestroysRootsInOrderAroundPersistentOnesAndForgetsTheirNames) {
    Journal j;
    loadScene([&](Engine& e) {
        // Gives box0, tree, box2, tree, box4, tree, probed as r0 to r5. Marking 2 and 5 persistent
        // leaves one survivor amid the roots that go and one at the end, one of each kind of name.
        for (int i = 0; i < 6; ++i) {
            Object& o = e.world().create(i % 2 ? "tree" : "box" + std::to_string(i));
            o.add<Probe>(j, "r" + std::to_string(i));
            if (i == 2 || i == 5) e.world().markPersistent(o);
        }
    }, "first");
    engine.addScene("second", [&](Engine& e) { e.world().create("tree").add<Probe>(j, "new"); });
    frames(1);
    j.lines.clear();
    engine.loadScene("second");
    frames(1);
    // r0, r1, r3 and r4 go, in creation order, each hidden before any is destroyed.
    std::vector<std::string> destroyed;
    for (const auto& l : j.lines)
        if (l.ends_with(":destroy")) destroyed.push_back(l);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"r0:destroy", "r1:destroy", "r3:destroy", "r4:destroy"}));
    EXPECT_LT(j.indexOf("r4:disable"), j.indexOf("r0:destroy"));
    // Of the three trees (r1 and r3 gone), the persistent r5 is first, the new one second.
    const auto trees = engine.world().findAllAny("tree");
    ASSERT_EQ(trees.size(), 2u);
    // find and findAllAny must agree on which tree comes first, or the name index has lost its
    // order.
    EXPECT_EQ(trees[0]->get<Probe>(), engine.world().find("tree")->get<Probe>());
    EXPECT_TRUE(trees[0]->persistent());
    EXPECT_EQ(engine.world().findAny("box0"), nullptr);
    EXPECT_NE(engine.world().findAny("box2"), nullptr);
    // Counts the entries that are not null; if that equals the list's size, the places of the
    // destroyed roots have been closed up. The three are r2, r5 and the new tree.
    std::size_t roots = 0;
    for (const auto& r : engine.world().roots()) roots += r != nullptr;
    EXPECT_EQ(roots, engine.world().roots().size()) << "no empty places left among the roots";
    EXPECT_EQ(roots, 3u);
}

TEST_F(FrameTest, NameLookupsKeepCreationOrderAsSameNamedObjectsComeAndGo) {
    loadScene([](Engine&) {});
    std::vector<Object*> trees;
    for (int i = 0; i < 7; ++i) trees.push_back(&create("tree"));
    // Leaves trees 2, 5 and 6. The pointers to the other four dangle after the next frame and are
    // not used again.
    for (int i : {0, 1, 3, 4}) engine.world().destroy(*trees[static_cast<std::size_t>(i)]);
    frames(1);
    trees[2]->setActive(false);
    // find passes over tree 2, which is hidden, and gives 5; findAny counts hidden objects too and
    // gives 2.
    EXPECT_EQ(engine.world().find("tree"), trees[5]) << "the first shown one";
    EXPECT_EQ(engine.world().findAny("tree"), trees[2]);
    Object& late = create("tree");
    trees[5]->setName("oak");
    // Renaming takes tree 5 out of this name's list at once, without a frame in between, and the
    // new tree goes to the end.
    EXPECT_EQ(engine.world().findAllAny("tree"), (std::vector<Object*>{trees[2], trees[6], &late}));
    EXPECT_EQ(engine.world().findAny("oak"), trees[5]);
    // Empties the list for "tree" completely; the renamed object must still be found under its new
    // name.
    engine.world().destroy(*trees[2]);
    engine.world().destroy(*trees[6]);
    engine.world().destroy(late);
    frames(1);
    EXPECT_TRUE(engine.world().findAllAny("tree").empty());
    EXPECT_EQ(engine.world().findAny("oak"), trees[5]);
}

TEST_F(FrameTest, BackgroundStopsFramesAndReachesComponents) {
    Journal j;
    loadScene([&](Engine& e) { e.world().create("a").add<Probe>(j, "a"); });
    frames(1);
    const double t = engine.clock().time();
    engine.setForeground(false);
    frames(10);
    // Exact equality is right here: no frame may run in the background, so nothing is added to the
    // clock.
    EXPECT_EQ(engine.clock().time(), t);
    engine.setForeground(true);
    EXPECT_LT(j.indexOf("a:background"), j.indexOf("a:foreground"));
}

// A full-screen ad takes the app to the background at the start of a frame: a key pressed just
// before it, or while it shows, must not press the focused button once the game is back.
TEST_F(FrameTest, PressesTheGameDidNotReadBeforeTheBackgroundAreNotPlayedLater) {
    struct Case {
        const char* what;
        bool pressBeforeAway, pressWhileAway, clicked;
    };
    const Case cases[] = {
        {"a press read in the foreground clicks", false, false, true},
        {"pressed just before the app left", true, false, false},
        {"pressed while away", false, true, false},
    };
    for (const Case& c : cases) {
        int clicks = 0;
        loadScene(
            [&clicks](Engine& e) {
                // Return is bound to Submit, which clicks the focused button, and the scope names
                // "ok" as its main object, so a click stands for a press the game has read.
                Object& panel = e.world().create("panel");
                panel.add<UiRect>().stretch = {true, true};
                Object& ok = e.world().create("ok", &panel);
                ok.add<UiRect>().size = {120, 60};
                ok.add<Button>().addListener([&clicks] { ++clicks; });
                panel.add<FocusScope>().main = {Ref<Object>(&ok)};
            },
            c.what);
        frames(2);
        auto enter = [&] {
            // Pressed and released with no frame between, so it is the recorded press that counts,
            // not a key still held.
            engine.input().pressKey("Return");
            engine.input().releaseKey("Return");
        };
        if (c.pressBeforeAway) enter();
        // No frame runs between an early press and leaving, so the game has had no chance to read
        // it. The frames asked for while away must not use it up either, or the case would prove
        // nothing about the return.
        if (c.pressBeforeAway || c.pressWhileAway) {
            engine.setForeground(false);
            frames(3);
            if (c.pressWhileAway) enter();
            engine.setForeground(true);
        } else {
            enter();
        }
        frames(2);
        EXPECT_EQ(clicks, c.clicked ? 1 : 0) << c.what;
    }
    // What was held when the app left still lets go in the first frame back.
    engine.input().pressKey("Return");
    engine.setForeground(false);
    engine.setForeground(true);
    // Nobody called releaseKey: going to the background lets go of the key itself. The release
    // still shows as an edge on return, so code waiting for the button to come up is not left
    // hanging.
    EXPECT_TRUE(engine.input().buttonUp("Submit"));
    EXPECT_FALSE(engine.input().button("Submit"));
}

TEST_F(FrameTest, ObjectCreatedDuringUpdateStartsNextFrame) {
    Journal j;
    struct Spawner : Component {
        Journal* j;
        bool done = false;
        void update() override {
            // Without the flag the second frame would create another "spawned" and blur the order
            // checked below.
            if (done) return;
            done = true;
            engine().world().create("spawned").add<Probe>(*j, "spawned");
        }
    };
    loadScene([&](Engine& e) { e.world().create("s").add<Spawner>().j = &j; });
    frames(1);
    EXPECT_TRUE(j.has("spawned:create"));
    // The create hook runs at once, inside the spawner's update, but the new object does not join
    // the pass that is under way.
    EXPECT_FALSE(j.has("spawned:update"));
    frames(1);
    EXPECT_LT(j.indexOf("spawned:start"), j.indexOf("spawned:update"));
}

}  // namespace cs::test

namespace cs::test {

TEST(InputTest, KeysPressTheirButtonsAndEdgesLastOneFrame) {
    Input in;
    in.pressKey("Return");
    EXPECT_TRUE(in.keyDown("Return"));
    EXPECT_TRUE(in.buttonDown("Submit"));
    // Ends the down edge but not the hold: button stays true until the key is released.
    in.endFrame();
    EXPECT_TRUE(in.button("Submit"));
    EXPECT_FALSE(in.buttonDown("Submit"));
    in.releaseKey("Return");
    EXPECT_TRUE(in.buttonUp("Submit"));
    EXPECT_FALSE(in.key("Return"));
    // Two sources on one axis: the stronger wins, and releasing one leaves the other.
    in.setAxisSource("Horizontal", "touch", 0.4f);
    in.setAxisSource("Horizontal", "keyboard", -1.f);
    EXPECT_EQ(in.axis("Horizontal"), -1.f);
    // Writing 0 is how a source lets go. Strength is measured without the sign, so -1 beat 0.4
    // above, and now the touch value shows again.
    in.setAxisSource("Horizontal", "keyboard", 0);
    EXPECT_EQ(in.axis("Horizontal"), 0.4f);
}

}  // namespace cs::test

namespace cs::test {

// Pure state overrides no per-frame hook, so the frame loop never lists it; its other hooks still
// come.
TEST_F(FrameTest, PureStateIsNeverVisitedButStillGetsItsHooks) {
    Journal j;
    struct Passive : Component {
        Journal* j = nullptr;
        void onCreate() override { j->add("p:create"); }
        void onStart() override { j->add("p:start"); }
        void onDisable() override { j->add("p:disable"); }
    };
    // The journal pointer is set only after add has returned, and onCreate uses it, so this relies
    // on create hooks waiting until the builder has set its objects up.
    loadScene([&](Engine& e) { e.world().create("p").add<Passive>().j = &j; });
    frames(3);
    // The full list is compared: three frames add nothing after the single start.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"p:create", "p:start"}));
    // Hiding calls onDisable straight away, so no frame is needed before the check.
    engine.world().findAny("p")->setActive(false);
    EXPECT_TRUE(j.has("p:disable"));
}

}  // namespace cs::test

namespace cs::test {

// The frame loop calls a hook only on the components whose class overrides it (found when the
// component is added), in the order they were added, as they stand at their turn in the pass.
TEST_F(FrameTest, EachHookReachesItsComponentsInOrderAsTheyStandAtTheirTurn) {
    Journal j;
    struct Updates : Component {
        Journal* j = nullptr;
        std::string tag;
        void update() override { j->add(tag + ":update"); }
    };
    // Looking only at what a class itself declares would miss this one, and "hidden" would never
    // be called.
    struct Inherits : Updates {};  // the override comes from its base
    struct LateOnly : Component {
        Journal* j = nullptr;
        void lateUpdate() override { j->add("late:late"); }
    };
    struct Toggler : Updates {
        std::vector<std::pair<Object*, bool>> flips;
        void update() override {
            // Writes its own line first, then flips the others in the middle of the pass. The list
            // is cleared afterwards, so the flips happen in one frame only.
            Updates::update();
            for (auto& [o, on] : flips) o->setActive(on);
            flips.clear();
        }
    };
    loadScene([&](Engine& e) {
        // The second argument is a null pointer that only carries the type to create; it is never
        // followed.
        auto add = [&](const char* name, auto* kind) -> Updates& {
            using T = std::remove_pointer_t<decltype(kind)>;
            auto& c = e.world().create(name).add<T>();
            c.j = &j;
            c.tag = name;
            return c;
        };
        add("before", static_cast<Updates*>(nullptr));
        add("toggler", static_cast<Toggler*>(nullptr));
        add("hidden", static_cast<Inherits*>(nullptr));
        add("shown", static_cast<Updates*>(nullptr));
        add("spare", static_cast<Updates*>(nullptr));
        e.world().create("late").add<LateOnly>().j = &j;
    });
    World& w = engine.world();
    frames(1);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"before:update", "toggler:update", "hidden:update",
                                                  "shown:update", "spare:update", "late:late"}));
    // Most of the list leaves, so it is closed up; coming back puts them in again.
    for (const char* name : {"before", "shown", "spare"}) w.findAny(name)->setActive(false);
    frames(1);
    auto* toggler = w.findAny("toggler")->get<Toggler>();
    // One object still to come is hidden, one still to come is shown, and one whose turn has
    // passed is shown: the three ways a change can meet a running pass.
    toggler->flips = {{w.findAny("hidden"), false}, {w.findAny("shown"), true}, {w.findAny("before"), true}};
    j.lines.clear();
    frames(1);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"toggler:update", "shown:update", "late:late"}))
        << "hidden during the pass: skipped; shown again after its turn: called; before it: next frame";
    j.lines.clear();
    frames(1);
    // "before" is back ahead of the toggler although it returned last, since the order is that of
    // adding and not of showing. "hidden" and "spare" are still off.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"before:update", "toggler:update", "shown:update", "late:late"}));
}

}  // namespace cs::test
