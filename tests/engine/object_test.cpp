/*
 * Checks how scene objects are referenced, named, posed, shown, searched for components and sent
 * messages. The fixture tests load an empty or small scene, act on objects of the engine's world,
 * and step a frame where a result is due only then, as the freeing of destroyed objects is. The
 * longer tests hold the engine against a simpler model: glm's general formula for rotations, a
 * plain list for the name index, and a matrix product up the parents for world poses. Fixed seeds
 * make the random cases repeatable.
 */
#include <climits>
#include <functional>
#include <cstring>
#include <random>

#include "support/engine_fixture.h"
#include "engine/ui.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

namespace cs::test {

using ObjectTest = EngineTest;

TEST_F(ObjectTest, RefReadsEmptyOnceTargetIsDestroyedEvenIfSlotIsReused) {
    loadScene([](Engine&) {});
    Object& a = create("a");
    Ref<Object> ra(a);
    auto& label = a.add<Label>("hi");
    Ref<Label> rl(label);
    engine.world().destroy(a);
    EXPECT_TRUE(ra) << "destruction waits for the end of the frame";
    frames(1);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rl);
    Object& b = create("b");  // likely takes the freed slot
    EXPECT_FALSE(ra);
    EXPECT_EQ(Ref<Object>(b).get(), &b);
    setActive(ra, true);  // empty refs are skipped, not dereferenced
    setText(ra, "x");
}

TEST_F(ObjectTest, RefListAtIsEmptyOutsideTheList) {
    loadScene([](Engine&) {});
    RefList<Object> list;
    list.add(&create("zero"));
    list.add(&create("one"));
    EXPECT_EQ(list.at(1).get()->name(), "one");
    // The list holds indexes 0 and 1, so -1 and 2 are the nearest misses; the extremes cover
    // values where arithmetic on the index could overflow.
    for (long long i : {-1LL, 2LL, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX), LLONG_MAX})
        EXPECT_FALSE(list.at(i)) << i;
    EXPECT_FALSE(list.at(std::size_t{5}));
}

TEST_F(ObjectTest, ShownFollowsEveryParentAndHookOrderFollowsIt) {
    Journal j;
    loadScene([&](Engine& e) {
        Object& parent = e.world().create("parent");
        Object& child = e.world().create("child", &parent);
        child.add<Probe>(j, "child");
        Object& hidden = e.world().create("hidden", &parent);
        hidden.setActive(false);
        hidden.add<Probe>(j, "hidden");
    });
    // The hidden object has to be fetched with findAny, because find returns null for it.
    Object& parent = *engine.world().findAny("parent");
    Object& hidden = *engine.world().findAny("hidden");
    EXPECT_TRUE(j.has("child:create"));
    EXPECT_FALSE(j.has("hidden:create")) << "an object created hidden waits until first shown";

    parent.setActive(false);
    EXPECT_FALSE(engine.world().findAny("child")->shown());
    EXPECT_TRUE(engine.world().findAny("child")->activeSelf());
    EXPECT_TRUE(j.has("child:disable"));
    hidden.setActive(true);
    EXPECT_FALSE(hidden.shown()) << "a hidden parent hides its children";
    EXPECT_FALSE(j.has("hidden:create"));
    // The hidden object's own flag was switched on while its parent was off, so this call is what
    // first shows it: its create hook runs now, and before its enable hook.
    parent.setActive(true);
    EXPECT_TRUE(hidden.shown());
    EXPECT_LT(j.indexOf("hidden:create"), j.indexOf("hidden:enable"));
    EXPECT_EQ(engine.world().find("hidden"), &hidden);
    hidden.setActive(false);
    EXPECT_EQ(engine.world().find("hidden"), nullptr) << "find sees shown objects only";
    EXPECT_EQ(engine.world().findAny("hidden"), &hidden);
}

// The turn of a part about one or two axes skips the zero angles' sines and cosines: the same
// bits as glm's general formula, whichever angles are zero (of either sign) and whatever the rest.
TEST(ObjectRotation, EulerTurnIsGlmsBitForBit) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> any(-720.f, 720.f);
    // The two zeros compare equal but differ in their sign bit. 1e-30 is not zero though its
    // cosine rounds to 1, so a zero test with a tolerance would lose its tiny sine and fail here.
    const float picks[] = {0.f, -0.f, 90.f, -90.f, 180.f, 360.f, 1e-30f};
    for (int i = 0; i < 30000; ++i) {
        glm::vec3 d{any(rng), any(rng), any(rng)};
        // About half the angles are replaced. Two thirds of those take one of the first two picks,
        // the signed zeros, and the rest take one of the seven, so roughly 38% of the angles end
        // up zero.
        for (int a = 0; a < 3; ++a)  // each angle now and then one of the picks, zeros most often
            if (rng() % 2) d[a] = picks[rng() % 3 == 0 ? rng() % 7 : rng() % 2];
        const glm::vec3 r = glm::radians(d);
        const glm::mat3 want(glm::eulerAngleYXZ(r.y, r.x, r.z));
        const glm::mat3 got = Object::rotationYXZ(r.y, r.x, r.z);
        // Comparing bytes tells 0 from -0, which a float comparison would accept as equal.
        ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << d.x << " " << d.y << " " << d.z;
    }
}

// Angles set are turned into a rotation only when it is read: whatever set the turn last wins,
// and the turn read is the one the angles give, bit for bit, however it is read.
TEST_F(ObjectTest, TurnIsWhatTheLastSetterGaveHoweverItIsRead) {
    loadScene([](Engine&) {});
    const glm::vec3 angles{30, 250, -10};
    const glm::vec3 r = glm::radians(angles);
    const glm::quat byAngles = glm::quat_cast(glm::mat3(glm::eulerAngleYXZ(r.y, r.x, r.z)));
    const glm::quat q = glm::angleAxis(0.5f, glm::normalize(glm::vec3(1, 2, 3)));
    auto same = [](glm::quat a, glm::quat b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    struct Case {
        const char* name;
        std::function<void(Object&)> set;
        glm::quat want;
    };
    // The object under test has no parent, so a world rotation given to it must come back from the
    // local getter with the same bits.
    const Case cases[] = {
        {"angles", [&](Object& o) { o.setLocalEuler(angles); }, byAngles},
        {"angles, then a rotation", [&](Object& o) { o.setLocalEuler(angles), o.setLocalRotation(q); }, q},
        {"a rotation, then angles", [&](Object& o) { o.setLocalRotation(q), o.setLocalEuler(angles); }, byAngles},
        {"angles, then a world rotation", [&](Object& o) { o.setLocalEuler(angles), o.setRotation(q); }, q},
        {"angles twice", [&](Object& o) { o.setLocalEuler({1, 2, 3}), o.setLocalEuler(angles); }, byAngles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh objects are made for each way of reading, so that way is the first read after the
        // setters. Reusing one object would let an earlier read do the conversion and hide a
        // reader that skips it.
        for (int read = 0; read < 3; ++read) {  // its own turn, its world turn, a child's place
            Object& o = create("o");
            Object& child = create("child", &o);
            child.setLocalPosition({0, 0, 1});
            c.set(o);
            if (read == 0) {
                EXPECT_TRUE(same(o.localRotation(), c.want));
            } else if (read == 1) {
                EXPECT_TRUE(same(o.rotation(), c.want));
            } else {
                // The object stands at the origin and its child one unit along local z, so the
                // child's position is the rotation applied to (0, 0, 1).
                const glm::vec3 want = c.want * glm::vec3(0, 0, 1), got = child.position();
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-6);
                EXPECT_TRUE(same(o.localRotation(), c.want));
            }
        }
    }
}

TEST_F(ObjectTest, WorldPoseThroughParents) {
    loadScene([](Engine&) {});
    Object& parent = create("p");
    parent.setPosition({10, 0, 0});
    parent.setEuler({0, 90, 0});
    Object& child = create("c", &parent);
    child.setLocalPosition({0, 0, 1});  // one metre ahead of the parent
    const glm::vec3 p = child.position();
    // A yaw of 90 degrees turns the parent's +z onto world +x, so the child is at 10 + 1 = 11 on x
    // and 0 on z.
    EXPECT_NEAR(p.x, 11, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    EXPECT_NEAR(child.euler().y, 90, 1e-3);
    Object& other = create("o");
    // Only the child has a parent here, so copying its local values would put the other object at
    // (0, 0, 1) instead of x = 11.
    other.setPose(child);
    EXPECT_NEAR(other.position().x, 11, 1e-5);
    EXPECT_NEAR(other.euler().y, 90, 1e-3);
    child.setParent(nullptr);
    EXPECT_NEAR(child.position().x, 11, 1e-5) << "reparenting keeps the world pose";
}

// The name index against a plain list kept beside it, through enough names to grow its table
// several times, names shared by many objects, renames (of the first of a name and of later
// ones) and destroyed subtrees; each name's objects in the order they took it.
TEST_F(ObjectTest, NameIndexKeepsEveryNamesObjectsInOrderThroughGrowthRenamesAndDestroys) {
    loadScene([](Engine&) {});
    World& w = engine.world();
    std::mt19937 rng(11);
    std::vector<std::pair<std::string, Object*>> model;  // in naming order
    std::vector<std::string> everUsed;
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    // Numbers divisible by 3 give a name of their own and the others fall on five shared names: 9
    // gives "unique9", 7 gives "shared2". A unique name can still be drawn twice.
    auto newName = [&]() {
        // A third unique, the rest among a handful shared by many.
        const unsigned k = rng() % 3000;
        std::string n = k % 3 == 0 ? "unique" + std::to_string(k) : "shared" + std::to_string(k % 5);
        everUsed.push_back(n);
        return n;
    };
    // Names no longer held stay in everUsed, so this also proves that they give an empty list and
    // null.
    auto check = [&]() {
        for (const auto& n : everUsed) {
            std::vector<Object*> expected;
            for (const auto& [name, o] : model)
                if (name == n) expected.push_back(o);
            ASSERT_EQ(w.findAllAny(n), expected) << n;
            ASSERT_EQ(w.findAny(n), expected.empty() ? nullptr : expected.front()) << n;
        }
    };
    for (int round = 0; round < 30; ++round) {
        for (int i = 0; i < 60; ++i) {
            if (model.empty() || rng() % 4 != 0) {
                Object* parent = !model.empty() && rng() % 4 == 0 ? model[pick(model.size())].second : nullptr;
                const std::string n = newName();
                model.emplace_back(n, &create(n, parent));
            } else {
                const std::size_t at = pick(model.size());
                Object* o = model[at].second;
                const std::string n = newName();
                // A rename counts as taking the name anew, so the entry goes to the end of the
                // model, even when the draw repeats the name the object already has.
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
                model.emplace_back(n, o);
                o->setName(n);
            }
        }
        // A few go with everything below them.
        for (int d = 0; d < 15 && !model.empty(); ++d) {
            Object* doomed = model[pick(model.size())].second;
            if (doomed->destroyPending()) continue;
            w.destroy(*doomed);
            // Read while they stand: the frame frees them.
            std::erase_if(model, [&](const auto& e) {
                for (Object* p = e.second; p; p = p->parent())
                    if (p == doomed) return true;
                return false;
            });
            frames(1);
        }
        check();
    }
    // Objects are freed by the next frame, so the pointers here stay valid even for a child whose
    // parent came earlier in the loop.
    for (const auto& [name, o] : model) w.destroy(*o);
    frames(1);
    model.clear();
    check();
}

TEST_F(ObjectTest, ComponentLookupFindsTheFirstOfATypeOrItsBaseAndSeesLaterAdditions) {
    loadScene([](Engine&) {});
    struct Headline : Label {};
    Object& o = create("o");
    const Object& view = o;
    EXPECT_EQ(o.get<Label>(), nullptr);
    // This miss, asked through a const object, comes before a Button exists; the lookup near the
    // end must still find the one added later.
    EXPECT_EQ(view.get<const Button>(), nullptr);
    auto& image = o.add<Image>();
    auto& headline = o.add<Headline>();
    EXPECT_EQ(o.get<Label>(), &headline) << "a component added after a lookup that found none";
    EXPECT_EQ(view.get<const Label>(), &headline);
    EXPECT_EQ(o.get<Component>(), &image) << "a base class finds the first component of any kind";
    // Now one component matches through its base class and another matches exactly; the order of
    // adding decides, not the closeness of the type.
    o.add<Label>("later");
    EXPECT_EQ(o.get<Label>(), &headline) << "the first one stays the answer";
    EXPECT_EQ(o.get<Headline>(), &headline);
    EXPECT_EQ(o.get<Button>(), nullptr);
    auto& button = o.add<Button>();
    EXPECT_EQ(view.get<const Button>(), &button);
    EXPECT_EQ(create("other").get<Label>(), nullptr) << "answers belong to their object";
}

// World poses are kept between calls: each change anywhere up the chain must show at once.
TEST_F(ObjectTest, WorldPoseFollowsEveryChangeUpTheChain) {
    loadScene([](Engine&) {});
    Object& root = create("root");
    Object& mid = create("mid", &root);
    Object& leaf = create("leaf", &mid);
    Object& other = create("other");
    other.setLocalPosition({0, 5, 0});
    mid.setLocalPosition({1, 0, 0});
    leaf.setLocalPosition({0, 0, 2});
    // Rebuilds the world matrix from local values alone, multiplying each parent's translation,
    // rotation and scale on from the left, so it shares nothing with the poses the engine keeps.
    auto expected = [](const Object& o) {
        glm::mat4 m(1);
        for (const Object* p = &o; p; p = p->parent())
            m = glm::translate(glm::mat4(1), p->localPosition()) * glm::mat4_cast(p->localRotation()) *
                glm::scale(glm::mat4(1), p->localScale()) * m;
        return m;
    };
    // Reading the leaf here also makes the engine work out its world pose before the next change.
    // Without that read, the following check could not catch a pose left stale.
    auto check = [&](const char* after) {
        SCOPED_TRACE(after);
        const glm::vec3 want = glm::vec3(expected(leaf)[3]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(leaf.position()[k], want[k], 1e-4);
            EXPECT_NEAR(leaf.worldMatrix()[3][k], want[k], 1e-4);
        }
        const glm::vec3 ahead = glm::normalize(glm::vec3(expected(leaf) * glm::vec4(0, 0, 1, 0)));
        EXPECT_NEAR(glm::dot(leaf.forward(), ahead), 1, 1e-4);
    };
    check("first ask");
    root.setLocalPosition({10, 0, 0});
    check("the root moved");
    root.setEuler({0, 90, 0});
    check("the root turned");
    mid.setLocalScale({2, 2, 2});
    check("the middle grew");
    mid.setLocalEuler({30, 0, 0});
    check("the middle tilted");
    // The parents are moved, turned by 90 and 30 degrees and scaled by 2, and the setter has to
    // undo all of this to find the local position.
    leaf.setPosition({3, 4, 5});
    EXPECT_NEAR(glm::length(leaf.position() - glm::vec3(3, 4, 5)), 0, 1e-4) << "set through the parents";
    check("placed in world space");
    root.setLocalPosition({-7, 1, 0});
    // The root went from (10, 0, 0) to (-7, 1, 0) without turning, so the leaf shifts by the same
    // (-17, 1, 0), about 17.03 long.
    EXPECT_NEAR(glm::length(leaf.position() - glm::vec3(3, 4, 5)), glm::length(glm::vec3(-17, 1, 0)), 1e-3);
    check("the root moved again");
    mid.setParent(&other, false);
    check("the middle moved to another parent");
    other.translate({0, 1, 0});
    check("the new parent moved");
    leaf.setPosition({0, 0, 0});
    EXPECT_NEAR(glm::length(leaf.position()), 0, 1e-4);
}

TEST_F(ObjectTest, PublishedOperationsByName) {
    loadScene([](Engine&) {});
    Object& o = create("controller");
    struct Score : Component {
        int score = 0;
        void onCreate() override {
            publish("ChangeScore", [this](const MessageArg& a) { score += std::get<int>(a); });
        }
    };
    auto& s = o.add<Score>();
    // No frame passes between add and this call, so onCreate must already have run and published
    // the operation.
    o.sendMessage("ChangeScore", 100);
    o.sendMessage("NoSuchOperation", 5);
    EXPECT_EQ(s.score, 100);
}

TEST_F(ObjectTest, ButtonIgnoresClicksWhileHiddenOrNotInteractable) {
    loadScene([](Engine&) {});
    Object& o = create("btn");
    auto& b = o.add<Button>();
    int clicks = 0;
    b.addListener([&] { ++clicks; });
    EXPECT_TRUE(b.click());
    b.interactable = false;
    EXPECT_FALSE(b.click());
    b.interactable = true;
    o.setActive(false);
    EXPECT_FALSE(b.click());
    // Of the three clicks the first is accepted; the two refused ones must not reach the listener.
    EXPECT_EQ(clicks, 1);
}

}  // namespace cs::test
