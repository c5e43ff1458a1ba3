// The typewriter on a small scene: one label, or a plain and a rich one.
#include "game/story/typing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/engine_fixture.h"
#include "engine/ui.h"

namespace cs::test {

// Fixture that builds a typewriter with the labels a test asks for and then compares label texts
// frame by frame. Call make() before anything else, since the pointers are null until then.
class TypingTest : public EngineTest {
protected:
    Typing* typing = nullptr;
    Label* plain = nullptr;
    Label* rich = nullptr;

    // setup runs while the scene is being built, after the labels are attached and before the
    // first frame, so its options are in place when the typewriter starts.
    void make(const std::function<void(Typing&)>& setup, bool withPlain = true, bool withRich = false) {
        loadScene([&](Engine& e) {
            Object& o = e.world().create("text");
            auto& t = o.add<Typing>();
            if (withPlain) t.text = &e.world().create("plain", &o).add<Label>("authored plain");
            if (withRich) t.richText = &e.world().create("rich", &o).add<Label>("authored rich");
            setup(t);
        });
        frames(1);
        // Read again on every call, because a test may call make() several times and the pointers
        // must follow the newest typewriter. A label that was not asked for stays null.
        typing = Typing::instance.get();
        plain = typing->text.get();
        rich = typing->richText.get();
    }
    void type(const std::string& line) {
        typing->writer = line;
        typing->StartTypewriter(line);
    }
    struct Change {
        int frame;  // frames after the call
        std::string text;
        friend bool operator==(const Change&, const Change&) = default;
    };
    // The label's texts as they change over n frames, starting with the one the call left.
    std::vector<Change> trace(int n, Label* l = nullptr) {
        // A default argument cannot name a member, so null stands for the plain label.
        if (!l) l = plain;
        std::vector<Change> out{{0, l->text()}};
        for (int i = 1; i <= n; ++i) {
            frames(1);
            // Only changes are recorded, so comparing the whole list also proves that nothing else
            // happened up to frame n.
            if (l->text() != out.back().text) out.push_back({i, l->text()});
        }
        return out;
    }
};

TEST_F(TypingTest, ACursorRunsAheadOfTheTextAndIsCutAtTheEnd) {
    for (bool before : {true, false}) {
        SCOPED_TRACE(before ? "cursor during the delay" : "empty during the delay");
        make([&](Typing& t) {
            t.leadingChar = "|";
            t.leadingCharBeforeDelay = before;
            t.delayBeforeStart = 0.5f;
            t.timeBtwChars = 0.1f;
        });
        type("ab");
        // Frame 0 is the call itself; the first frame after it runs the waits due at once.
        const std::vector<Change> expected{{0, before ? "|" : ""}, {30, "a|"}, {36, "ab|"}, {42, "ab"}};
        // At 60 frames a second the 0.5 s delay ends at frame 30 and each 0.1 s step takes 6
        // frames, which gives 30, 36 and 42. The frames up to 60 show that the text then stays
        // put.
        EXPECT_EQ(trace(60), expected);
    }
}

TEST_F(TypingTest, WithoutACursorTheLabelGrowsOneCharacterPerStep) {
    make([](Typing& t) { t.timeBtwChars = 0.1f; });
    // No delay is set, so the first character comes on frame 1 and the others six frames apart.
    type("abc");
    const std::vector<Change> expected{{0, ""}, {1, "a"}, {7, "ab"}, {13, "abc"}};
    EXPECT_EQ(trace(40), expected);
    EXPECT_EQ(engine.scheduler().runningSequences(), 0u);  // n x 0.1 s, then done
}

TEST_F(TypingTest, CharactersAreSixteenBitUnitsAndAPairAppearsWhole) {
    make([](Typing& t) { t.timeBtwChars = 0.1f; });
    // The accented letter lands on frame 1. Frame 7 would show half a pair, so the label does not
    // change; the emoji appears at 13 and z at 19.
    type("\xC3\xA9\xF0\x9F\x98\x80z");  // é, an emoji (two units), z: four steps
    const std::vector<Change> expected{
        {0, ""}, {1, "\xC3\xA9"}, {13, "\xC3\xA9\xF0\x9F\x98\x80"}, {19, "\xC3\xA9\xF0\x9F\x98\x80z"}};
    EXPECT_EQ(trace(40), expected);
}

TEST_F(TypingTest, ANewLineStopsTheOneBeingTypedAndStartsFromTheBeginning) {
    make([](Typing& t) {
        t.timeBtwChars = 0.1f;
        t.leadingChar = "_";
    });
    type("hello world");
    // Characters fall on frames 1, 7 and 13, so three are out by frame 14.
    frames(14);
    ASSERT_EQ(plain->text(), "hel_");
    type("xyz");
    // The call itself empties the label, and no cursor shows because leadingCharBeforeDelay is not
    // set.
    EXPECT_EQ(plain->text(), "");
    const std::vector<Change> expected{{0, ""}, {1, "x_"}, {7, "xy_"}, {13, "xyz_"}, {19, "xyz"}};
    // The old line needed fewer than 50 more frames, so 90 would reveal it if it were still being
    // typed.
    EXPECT_EQ(trace(90), expected);
}

TEST_F(TypingTest, AnEmptyLineLeavesTheLabelEmptyAndEndsAtOnce) {
    make([](Typing& t) {
        t.leadingChar = "_";
        t.leadingCharBeforeDelay = true;
    });
    type("");
    // The cursor stands alone for the moment between the call and the next frame, which cuts it.
    EXPECT_EQ(plain->text(), "_");
    frames(1);
    EXPECT_EQ(plain->text(), "");
    EXPECT_EQ(engine.scheduler().runningSequences(), 0u);
}

TEST_F(TypingTest, AFrozenClockHoldsTheTypingWhereItIs) {
    make([](Typing& t) { t.timeBtwChars = 0.1f; });
    type("abcd");
    frames(7);
    ASSERT_EQ(plain->text(), "ab");
    engine.clock().setTimeScale(0);
    frames(120);
    EXPECT_EQ(plain->text(), "ab");
    engine.clock().setTimeScale(1);
    // The third character was due at frame 13 and 7 had run before the freeze, so six more bring
    // it out. The 120 frozen frames count for nothing.
    frames(6);
    EXPECT_EQ(plain->text(), "abc");
}

TEST_F(TypingTest, CreationTakesTheLineFromTheLabelsTheRichOneLast) {
    // With both labels present the rich text wins, and the plain one is used when it is alone.
    make([](Typing&) {}, true, true);
    EXPECT_EQ(typing->writer, "authored rich");
    make([](Typing&) {}, true, false);
    EXPECT_EQ(typing->writer, "authored plain");
    make([](Typing& t) { t.clearAtStart = true; }, true, true);
    EXPECT_EQ(plain->text(), "");
    EXPECT_EQ(rich->text(), "");
}

TEST_F(TypingTest, BothLabelsAreTypedAlike) {
    make([](Typing& t) { t.timeBtwChars = 0.1f; }, true, true);
    type("ok");
    frames(7);
    EXPECT_EQ(plain->text(), "ok");
    EXPECT_EQ(rich->text(), "ok");
}

TEST_F(TypingTest, AContactExitCompletesOrClearsAndStopsTyping) {
    for (auto option : {Typing::options::complete, Typing::options::clear}) {
        const bool complete = option == Typing::options::complete;
        SCOPED_TRACE(complete ? "complete" : "clear");
        make([&](Typing& t) {
            t.timeBtwChars = 0.1f;
            t.collisionExitOptions = option;
        });
        type("garbage");
        frames(10);
        // Calls the handler directly, so no physics contact is needed; ten frames have typed only
        // "ga".
        typing->onTriggerExit(typing->object());
        EXPECT_EQ(plain->text(), complete ? "garbage" : "");
        // Typing the whole word takes under 40 frames, so a sequence that survived would show up
        // here.
        frames(60);
        EXPECT_EQ(plain->text(), complete ? "garbage" : "");
    }
}

TEST_F(TypingTest, HidingTheLabelOrDisablingTheTypewriterStopsTheTyping) {
    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        make([](Typing& t) { t.timeBtwChars = 0.1f; });
        type("abcdef");
        frames(7);
        if (hide) {
            typing->object().setActive(false);
            typing->object().setActive(true);
        } else {
            typing->setEnabled(false);
            // Switching straight back on shows that typing was stopped and not merely paused: the
            // label keeps "ab" for good.
            typing->setEnabled(true);
        }
        frames(60);
        EXPECT_EQ(plain->text(), "ab");
    }
}

}  // namespace cs::test
