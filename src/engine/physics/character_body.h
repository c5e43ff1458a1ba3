#pragma once
// A character's body: an upright capsule that game code moves and that stops at obstacles.
// move() sweeps it through the world at once: it slides along walls, climbs steps up to
// `stepOffset` and slopes up to `slopeLimit`, and keeps to the ground when walking down them.
// It stands in the world for others too: it enters trigger volumes, rays hit it, dynamic bodies
// bounce off it. It pushes nothing and is not moved by gravity unless simpleMove() is used.
// The capsule stays upright at `center` in the object's frame: with the default centre and height
// the object's origin is at the character's feet. Without an installed physics world, move()
// simply translates.
#include <glm/glm.hpp>
#include <memory>

#include "engine/object.h"

namespace cs {

namespace physics {
struct CharacterState;
}

class CharacterBody : public Component {
public:
    enum Contact : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };

    CharacterBody();
    ~CharacterBody() override;

    float radius = 0.35f;
    float height = 1.8f;           // full capsule length
    glm::vec3 center{0, 0.9f, 0};  // capsule centre in the object's frame
    float stepOffset = 0.35f;      // highest step climbed without jumping
    float slopeLimit = 45;         // degrees; steeper surfaces are walls
    float skinWidth = 0.02f;       // gap kept to surfaces
    int layer = 0;

    // Moves by a displacement (units, not per second); returns the Contact bits it touched.
    unsigned move(glm::vec3 displacement);
    // Moves with a horizontal velocity over this frame's duration; falls under gravity.
    unsigned simpleMove(glm::vec3 velocity);

    // Standing on walkable ground after the last move.
    bool isGrounded() const;
    // Velocity of the last move (its displacement over the frame's duration).
    glm::vec3 velocity() const;
    unsigned lastContacts() const;

    void onEnable() override;
    void onDisable() override;

    physics::CharacterState* state() const { return state_.get(); }

private:
    std::unique_ptr<physics::CharacterState> state_;
};

}  // namespace cs
