// The zigzag scene's small components on a bare scene: touch blocks, the variant switch, the
// platform prompt, the timed removal and the rotation lock; and the mini games' mute switches.
#include "game/modes/zigzag_components.h"

#include <vector>

#include "engine/audio.h"
#include "engine/ui.h"
#include "game/core/saved_keys.h"
#include "services/kit_support.h"
#include "support/engine_fixture.h"

namespace cs::test {

namespace {

// Stands in for the controller: records what the blocks call on it.
class Target : public Component {
public:
    // One entry per message, in order of arrival, with the operation's name and its argument as a
    // float. Tests compare the whole list, so order and repeats count.
    std::vector<std::pair<std::string, float>> calls;
    Target() {
        // The name is captured by value because op changes with each pass of the loop. It points
        // to a string literal, so it stays valid for as long as the handler does.
        for (const char* op : {"ChangeScore", "Other"})
            publish(op, [this, op](const MessageArg& a) { calls.emplace_back(op, messageFloat(a)); });
    }
};

}  // namespace

// The pointers refer to the scene built by the latest blockScene() call, which replaces them all.
// Once a touch may have removed the block, ask blockAlive() before using block again.
class ZigzagComponentsTest : public EngineTest {
protected:
    Target* target = nullptr;
    ZIRBlock* block = nullptr;
    Object* player = nullptr;

    // Builds a tagged controller that records calls, one block with the given touch functions, and
    // a player. The tests call onTriggerEnter() themselves, so no physics contact is involved.
    void blockScene(int removeAfterTouches, std::vector<ZIRBlock::TouchFunction> functions) {
        loadScene([&](Engine& e) {
            Object& gc = e.world().create("controller");
            gc.setTag("GameController");
            gc.add<AudioSource>();
            target = &gc.add<Target>();
            Object& templates = e.world().create("templates");
            // The inactive parent keeps the effect's template out of play. Only the copy made on
            // removal should turn up as an active object.
            templates.setActive(false);
            Object& fx = makeTemplate(e, "deathEffect", &templates, [](Engine& en, Object* parent) -> Object& {
                return en.world().create("fx", parent);
            });
            Object& b = e.world().create("block");
            b.setPosition({3, 0, 4});
            // The block is turned 40 degrees so that the removal test can tell an effect with its
            // own upright rotation from one that copies the block's.
            b.setEuler({0, 40, 0});
            block = &b.add<ZIRBlock>();
            block->removeAfterTouches = removeAfterTouches;
            block->touchFunctions = std::move(functions);
            block->soundHit = "gift";
            block->deathEffect = &fx;
            player = &e.world().create("player");
            player->setTag("Player");
        });
        frames(1);
    }
    bool blockAlive() { return engine.world().findAny("block") != nullptr; }
};

TEST_F(ZigzagComponentsTest, ABlockGoesOnTheTouchThatUsesUpItsCountOrNeverAtZero) {
    // With 3, touches one and two leave the block and the third removes it. With 0 or -2 it must
    // outlast all four touches.
    const struct {
        int removeAfter;
        int removedOnTouch;  // 0: never
    } cases[] = {{1, 1}, {3, 3}, {0, 0}, {-2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removeAfter);
        // The count is taken before each case, so the difference at the end covers this case's
        // touches alone.
        const long shotsBefore = engine.audio().oneShotCount();
        blockScene(c.removeAfter, {{}});
        EXPECT_EQ(block->isRemovable, c.removeAfter > 0);
        for (int touch = 1; touch <= 4; ++touch) {
            // The touch pointer must not be used after removal. With a count of 1 the loop stops
            // here on its second pass, leaving exactly one recorded call.
            if (!blockAlive()) break;
            block->onTriggerEnter(*player);
            frames(1);
            // The touch that removes the block still sends its message, so the number of calls
            // matches the number of touches.
            EXPECT_EQ(static_cast<int>(target->calls.size()), touch);
            EXPECT_EQ(blockAlive(), c.removedOnTouch == 0 || touch < c.removedOnTouch) << "touch " << touch;
        }
        if (c.removedOnTouch) {
            const Object* fx = engine.world().find("deathEffect(Clone)");
            ASSERT_NE(fx, nullptr);
            EXPECT_EQ(fx->position(), glm::vec3(3, 0, 4));
            EXPECT_EQ(fx->rotation(), glm::quat(1, 0, 0, 0));
        }
        // With the defaults every touch is ChangeScore(100) on the controller, with its sound.
        EXPECT_EQ(target->calls.front(), (std::pair<std::string, float>("ChangeScore", 100)));
        EXPECT_EQ(engine.audio().oneShotCount() - shotsBefore, static_cast<long>(target->calls.size()));
    }
}

TEST_F(ZigzagComponentsTest, OtherTagsPassAndEmptyFunctionsAreSkipped) {
    // Only the first and last entries can arrive: the second names no operation, the third no tag,
    // and the fourth a tag that no object here wears. The count of 1 also shows whether a
    // stranger's touch is wrongly counted.
    blockScene(1, {{"Other", "GameController", 7},
                   {"", "GameController", 1},
                   {"ChangeScore", "", 2},
                   {"ChangeScore", "Nobody", 3},
                   {"ChangeScore", "GameController", 250}});
    Object& stranger = engine.world().create("stranger");
    stranger.setTag("Enemy");
    block->onTriggerEnter(stranger);
    frames(1);
    EXPECT_TRUE(target->calls.empty());
    EXPECT_TRUE(blockAlive());

    block->onTriggerEnter(*player);
    frames(1);
    const std::vector<std::pair<std::string, float>> expected = {{"Other", 7}, {"ChangeScore", 250}};
    EXPECT_EQ(target->calls, expected);
    EXPECT_FALSE(blockAlive());
}

TEST_F(ZigzagComponentsTest, TheSwitchShowsTheStoredVariantAndStoresTheNext) {
    // A stored 1 shows variant 1 and saves 2, and a stored 2 wraps round to 0. A stored 5 lies
    // past the three variants, so none is shown and the next start is back at 0.
    const struct {
        bool stored;
        int value;
        int shown;  // -1: none
        int next;
    } cases[] = {{false, 0, 0, 1}, {true, 1, 1, 2}, {true, 2, 2, 0}, {true, 5, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Each run of the switch writes a new value, so without this wipe the next case could
        // start from the last one's result.
        engine.state().deleteAll();
        if (c.stored) keys::TimesOfDay.set(engine.state(), c.value);
        std::vector<Object*> variants;
        loadScene([&](Engine& e) {
            Object& root = e.world().create("times");
            auto& sw = root.add<ZIRSwitchObjects>();
            for (int i = 0; i < 3; ++i) {
                variants.push_back(&e.world().create("v" + std::to_string(i), &root));
                sw.switchObjects.add(variants.back());
            }
        });
        frames(1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(variants[i]->activeSelf(), i == c.shown) << i;
        // The fallback of -1 keeps a key that was never written from passing as a stored 0.
        EXPECT_EQ(keys::TimesOfDay.get(engine.state(), -1), c.next);
    }
}

TEST_F(ZigzagComponentsTest, ThePromptSuitsTheDevice) {
    const struct {
        DeviceKind kind;
        const char* text;
    } cases[] = {{DeviceKind::Desktop, "CLICK TO START"}, {DeviceKind::Phone, "TAP TO START"}};
    for (const auto& c : cases) {
        // The device kind is set before the scene is built, so the prompt already finds it on its
        // first frame. The authored text matches neither expected prompt, so a label left alone
        // fails.
        engine.device().setKind(c.kind);
        Label* label = nullptr;
        loadScene([&](Engine& e) {
            Object& o = e.world().create("prompt");
            label = &o.add<Label>("authored");
            o.add<ZIRTextByPlatform>();
        });
        frames(1);
        EXPECT_EQ(label->text(), c.text);
    }
}

TEST_F(ZigzagComponentsTest, TimedRemovalAndTheRotationLock) {
    Object* parent = nullptr;
    Object* locked = nullptr;
    loadScene([&](Engine& e) {
        e.world().create("timed").add<ZIRRemoveAfterTime>().removeAfter = 1;
        parent = &e.world().create("parent");
        locked = &e.world().create("locked", parent);
        // The child sits two units along its parent's +z. A quarter turn of the parent swings that
        // offset to +x, which gives the (2, 0, 0) expected below.
        locked->setLocalPosition({0, 0, 2});
        locked->add<ZIRLockRotation>();
    });
    // At 60 frames a second, 58 frames fall just short of the one second and 61 just past it, so
    // the test does not depend on the exact frame.
    frames(58);
    EXPECT_NE(engine.world().findAny("timed"), nullptr);
    frames(3);
    EXPECT_EQ(engine.world().findAny("timed"), nullptr);

    parent->setEuler({0, 90, 0});
    frames(1);
    EXPECT_LT(glm::distance(locked->position(), glm::vec3(2, 0, 0)), 1e-5f);  // follows the parent...
    EXPECT_LT(glm::distance(locked->forward(), glm::vec3(0, 0, 1)), 1e-5f);   // ...but never turns
}

TEST_F(ZigzagComponentsTest, MuteSwitchesFlipTheirSavedVolumeAndTheirSource) {
    AudioSwitch* sw = nullptr;
    AudioSource* music = nullptr;
    Object *on = nullptr, *off = nullptr;
    // The saved 0 is in place before the scene exists, so the switch has to start muted from the
    // saved value.
    engine.state().setFloat("MusicVolume", 0);
    loadScene([&](Engine& e) {
        music = &e.world().create("music").add<AudioSource>();
        Object& b = e.world().create("toggleMusic_btn");
        sw = &b.add<AudioSwitch>();
        sw->saveKey = "MusicVolume";
        sw->source = music;
        on = &e.world().create("on", &b);
        off = &e.world().create("off", &b);
        sw->onIcon = on;
        sw->offIcon = off;
    });
    frames(1);
    EXPECT_EQ(music->volume, 0.f);
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    // No frame runs between a toggle and its checks: the saved value, the source's volume and the
    // icon must all change within the call.
    sw->toggle();
    EXPECT_EQ(engine.state().getFloat("MusicVolume", -1), 1.f);
    EXPECT_EQ(music->volume, 1.f);
    EXPECT_TRUE(on->activeSelf());
    sw->toggle();
    EXPECT_EQ(engine.state().getFloat("MusicVolume", -1), 0.f);
    EXPECT_EQ(music->volume, 0.f);
}

}  // namespace cs::test
