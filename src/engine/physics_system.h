#pragma once
// The engine's hook for a physics world, stepped at the fixed step after the components'
// fixedUpdate. Contacts reach components' hooks from inside step().
namespace cs {

class PhysicsSystem {
public:
    virtual ~PhysicsSystem() = default;
    virtual void step(float dt) = 0;
};

}  // namespace cs
