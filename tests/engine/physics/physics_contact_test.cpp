// Trigger volumes and collisions reaching the components' hooks.
#include <algorithm>

#include "support/physics_fixture.h"

namespace cs::test {
namespace {

// Lets objects fall, teleport, hide and vanish around trigger volumes, and checks which of their
// components' hooks fire and how often. The probes of a scene write into the one journal j, as
// listener, event and partner, for example "gate>enter:box"; a test lets frames pass and then
// looks for lines or counts them. The journal is not emptied within a test, so each count is a
// total since the start.
class PhysicsContactTest : public PhysicsTest {
protected:
    Journal j;
    long count(const std::string& line) const { return std::count(j.lines.begin(), j.lines.end(), line); }
};

TEST_F(PhysicsContactTest, VolumeReportsEnterAndExitToBothObjectsOnce) {
    build([&](Engine& e) {
        volume(e, "gate", {0, 2, 0}, {4, 3, 4}).add<ContactProbe>(j);
        bodyBox(e, "box", {0, 5, 0}, glm::vec3(0.5f)).add<ContactProbe>(j);
    });
    seconds(0.4);  // 0.8 m of fall: not there yet
    EXPECT_TRUE(j.lines.empty());
    // The box's underside starts at 4.75 and the gate's top is 2 + 1.5 = 3.5, so it enters after
    // 1.25 m, about 0.5 s; at 0.8 s it has fallen about 3.1 m and is still inside.
    seconds(0.4);
    EXPECT_EQ(count("gate>enter:box"), 1);
    EXPECT_EQ(count("box>enter:gate"), 1);
    EXPECT_EQ(count("gate>exit:box"), 0);
    seconds(1);
    EXPECT_EQ(count("gate>exit:box"), 1);
    EXPECT_EQ(count("box>exit:gate"), 1);
    EXPECT_EQ(j.lines.size(), 4u);
}

TEST_F(PhysicsContactTest, VolumeSeesKinematicBodiesButNotStaticColliders) {
    Object* truck = nullptr;
    build([&](Engine& e) {
        volume(e, "check_point", {0, 1, 0}, {3, 2, 3}).add<ContactProbe>(j);
        staticBox(e, "kerb", {0, 0.2f, 0}, {1, 0.4f, 1}).add<ContactProbe>(j);
        truck = &bodyBox(e, "truck", {10, 1, 0}, {2, 2, 4}, RigidBody::Type::Kinematic);
        truck->add<ContactProbe>(j);
    });
    seconds(0.2);
    // The kerb has overlapped the volume from the start, so an empty journal shows that static
    // colliders are not reported.
    EXPECT_TRUE(j.lines.empty());
    truck->setPosition({0.5f, 1, 0});
    frames(2);
    EXPECT_EQ(count("truck>enter:check_point"), 1);
    EXPECT_EQ(count("check_point>enter:truck"), 1);
    EXPECT_FALSE(j.has("check_point>enter:kerb"));
    // Released while inside (the truck drives on): no new enter, exit once it is out.
    truck->get<RigidBody>()->setKinematic(false);
    frames(3);
    truck->get<RigidBody>()->setKinematic(true);
    EXPECT_EQ(count("truck>enter:check_point"), 1);
    truck->setPosition({-10, 1, 0});
    frames(2);
    EXPECT_EQ(count("truck>exit:check_point"), 1);
}

TEST_F(PhysicsContactTest, APartnerThatDisappearsCountsAsLeaving) {
    Object *zone = nullptr, *box = nullptr;
    build([&](Engine& e) {
        zone = &volume(e, "zone", {0, 0, 0}, glm::vec3(4));
        zone->add<ContactProbe>(j);
        // Kinematic, so gravity does not carry it out of the zone: the exits below come from
        // hiding, disabling or destroying.
        box = &bodyBox(e, "box", {0, 0, 0}, glm::vec3(1), RigidBody::Type::Kinematic);
        box->add<ContactProbe>(j);
    });
    frames(2);
    ASSERT_EQ(count("box>enter:zone"), 1);

    zone->setActive(false);
    frames(2);
    EXPECT_EQ(count("box>exit:zone"), 1);
    EXPECT_EQ(count("zone>exit:box"), 0);  // hidden: it hears nothing
    zone->setActive(true);
    frames(2);
    // One enter from the start plus one for the zone being shown again: the exit above ended the
    // first overlap, so the next counts as new.
    EXPECT_EQ(count("box>enter:zone"), 2);

    box->get<BoxCollider>()->setEnabled(false);
    frames(2);
    EXPECT_EQ(count("zone>exit:box"), 1);

    box->get<BoxCollider>()->setEnabled(true);
    frames(2);
    engine.world().destroy(*zone);
    frames(3);
    EXPECT_EQ(count("box>exit:zone"), 2);  // the volume was hidden before it went
}

TEST_F(PhysicsContactTest, SeveralCollidersOfOneBodyEnterOnce) {
    Object* cart = nullptr;
    build([&](Engine& e) {
        volume(e, "zone", {0, 0, 0}, {10, 4, 10}).add<ContactProbe>(j);
        cart = &e.world().create("cart");
        cart->setLocalPosition({30, 0, 0});
        // The body sits on the cart and the colliders on its child parts; events must name the
        // cart, once, however many parts overlap.
        cart->add<RigidBody>(RigidBody::Type::Kinematic);
        cart->add<ContactProbe>(j);
        for (int i = 0; i < 3; ++i) {
            Object& part = e.world().create("part" + std::to_string(i), cart);
            part.setLocalPosition({0, 0, 1.2f * i});
            part.add<BoxCollider>(glm::vec3(1));
        }
    });
    frames(2);
    cart->setPosition({0, 0, 0});
    frames(3);
    EXPECT_EQ(count("cart>enter:zone"), 1);
    EXPECT_EQ(count("zone>enter:cart"), 1);
    EXPECT_EQ(j.lines.size(), 2u);
}

TEST_F(PhysicsContactTest, VolumeCarriedByABodyIgnoresThatBody) {
    Object* truck = nullptr;
    build([&](Engine& e) {
        ground(e);
        truck = &bodyBox(e, "truck", {0, 1, 0}, {2, 1, 4}, RigidBody::Type::Kinematic);
        Object& sensor = volume(e, "sensor", {0, 0, 0}, {3, 2, 6});
        sensor.setParent(truck, false);
        sensor.add<ContactProbe>(j);
        bodyBox(e, "crate", {0, 0.5f, 4.5f}, glm::vec3(1));
    });
    seconds(1);
    // Sensor and truck overlap all the while without a report; the sensor ends at z = 3, short of
    // the crate's face at 4.
    EXPECT_TRUE(j.lines.empty());
    // The move puts the sensor's end at 1.5 + 3 = 4.5 and the truck's at 1.5 + 2 = 3.5, with the
    // crate's face at 4 between them.
    truck->setPosition({0, 1, 1.5f});  // the sensor reaches the crate, the truck does not
    frames(3);
    EXPECT_EQ(count("sensor>enter:crate"), 1);
    EXPECT_FALSE(j.has("sensor>enter:truck"));
}

TEST_F(PhysicsContactTest, CollisionEnterOnImpactWithSpeedAndNormal) {
    Object* box = nullptr;
    ContactProbe* probe = nullptr;
    build([&](Engine& e) {
        ground(e).add<ContactProbe>(j);
        box = &bodyBox(e, "box", {0, 3.5f, 0}, glm::vec3(1));
        probe = &box->add<ContactProbe>(j);
        staticBox(e, "wall", {5, 0.5f, 0}, glm::vec3(1)).add<ContactProbe>(j);
    });
    seconds(2);
    EXPECT_EQ(count("box>hit:ground"), 1);
    EXPECT_EQ(count("ground>hit:box"), 1);
    EXPECT_EQ(j.lines.size(), 2u);                // resting on the ground hits nothing more; static pairs never
    EXPECT_NEAR(probe->last.normal.y, 1, 1e-3f);  // from the ground toward the box
    // Speed of a free fall over the 3 m under the box: sqrt(58.86), about 7.67 m/s. It is the
    // speed of the impact, not the near-zero speed after it.
    EXPECT_NEAR(probe->last.relativeSpeed, std::sqrt(2 * 9.81f * 3), 0.6f);
    EXPECT_NEAR(probe->last.point.y, 0, 0.05f);
}

TEST_F(PhysicsContactTest, DisabledComponentsAndHiddenObjectsHearNothing) {
    ContactProbe* muted = nullptr;
    build([&](Engine& e) {
        volume(e, "zone", {0, 2, 0}, {4, 1, 4}).add<ContactProbe>(j);
        Object& box = bodyBox(e, "box", {0, 5, 0}, glm::vec3(0.5f));
        muted = &box.add<ContactProbe>(j);
    });
    // Only the component is switched off; the box stays in the world, so the zone's probe still
    // hears it.
    muted->setEnabled(false);
    seconds(1.2);
    EXPECT_TRUE(j.has("zone>enter:box"));
    EXPECT_FALSE(j.has("box>enter:zone"));
}

// The way a walking player uses a checkpoint: on entering, the volume is destroyed and the player
// hidden, inside the contact handler.
class TakesCheckpoint : public Component {
public:
    int entered = 0;
    void onTriggerEnter(Object& other) override {
        if (other.tag() != "check_point") return;
        ++entered;
        engine().world().destroy(other);
        object().setActive(false);
    }
};

TEST_F(PhysicsContactTest, HandlersMayHideAndDestroyDuringDelivery) {
    Object* walker = nullptr;
    build([&](Engine& e) {
        Object& cp = volume(e, "cp", {0, 0, 0}, glm::vec3(2));
        cp.setTag("check_point");
        cp.add<ContactProbe>(j);
        // Overlaps cp, so the walker at the origin touches both volumes at once and the first
        // handler must cancel the second enter.
        volume(e, "cp2", {0.5f, 0, 0}, glm::vec3(2)).setTag("check_point");
        walker = &bodyBox(e, "walker", {5, 0, 0}, glm::vec3(1), RigidBody::Type::Kinematic);
        walker->add<TakesCheckpoint>();
    });
    walker->setPosition({0, 0, 0});
    frames(3);
    EXPECT_EQ(walker->get<TakesCheckpoint>()->entered, 1);  // hidden by the first, it misses the second
    EXPECT_FALSE(walker->shown());
    EXPECT_EQ(engine.world().findAny("cp"), nullptr);
    // The walker still stands in cp2, which spans x from -0.5 to 1.5, so being shown again brings
    // the enter it missed.
    walker->setActive(true);
    frames(3);
    EXPECT_EQ(walker->get<TakesCheckpoint>()->entered, 2);
    EXPECT_EQ(engine.world().findAny("cp2"), nullptr);
}

}  // namespace
}  // namespace cs::test
