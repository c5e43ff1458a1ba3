#pragma once
// A headless engine with an installed physics world; the scene content is built inside a scene
// load, as scene builders do, so that fields set after add<>() are in place when bodies enter
// the world.
#include <functional>
#include <string>

#include "engine/physics/character_body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "support/engine_fixture.h"

namespace cs::test {

class PhysicsTest : public EngineTest {
public:
    // A static slab whose top face is at y = 0.
    static Object& ground(Engine& e, float size = 200) {
        Object& g = e.world().create("ground");
        g.setLocalPosition({0, -0.5f, 0});
        g.add<BoxCollider>(glm::vec3(size, 1, size));
        return g;
    }
    static Object& staticBox(Engine& e, const std::string& name, glm::vec3 pos, glm::vec3 size) {
        Object& o = e.world().create(name);
        o.setLocalPosition(pos);
        o.add<BoxCollider>(size);
        return o;
    }
    static Object& bodyBox(Engine& e, const std::string& name, glm::vec3 pos, glm::vec3 size,
                           RigidBody::Type type = RigidBody::Type::Dynamic, float mass = 1) {
        Object& o = e.world().create(name);
        o.setLocalPosition(pos);
        o.add<RigidBody>(type, mass);
        o.add<BoxCollider>(size);
        return o;
    }
    static Object& volume(Engine& e, const std::string& name, glm::vec3 pos, glm::vec3 size) {
        Object& o = e.world().create(name);
        o.setLocalPosition(pos);
        o.add<BoxCollider>(size).isTrigger = true;
        return o;
    }

protected:
    PhysicsWorld& physics = PhysicsWorld::install(engine);

    void build(const std::function<void(Engine&)>& fn) { loadScene(fn); }
};

// Records contacts as "receiver>hook:other".
class ContactProbe : public Component {
public:
    explicit ContactProbe(Journal& j) : j_(j) {}
    void onTriggerEnter(Object& other) override { j_.add(object().name() + ">enter:" + other.name()); }
    void onTriggerExit(Object& other) override { j_.add(object().name() + ">exit:" + other.name()); }
    void onCollisionEnter(const Collision& c) override {
        j_.add(object().name() + ">hit:" + (c.other ? c.other.get()->name() : "?"));
        last = c;
    }
    Collision last;

private:
    Journal& j_;
};

}  // namespace cs::test
