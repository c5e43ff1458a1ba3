/*
 * Moves two kinds of walker from input. TPSMovement rebuilds its velocity while its body is
 * grounded, adds gravity, moves the body and then applies the look, so a turn affects the walking
 * direction from the next frame. charactercontroller has no body: it turns and shifts its object
 * directly, then clamps the position.
 */
#include "game/actors/walking.h"

#include <algorithm>

#include "engine/engine.h"
#include "game/actors/look.h"

namespace cs {

void TPSMovement::onStart() {
    characterController = object().get<CharacterBody>();
    // Starts from the placed heading; from 0 the first update() would snap the walker round to +z.
    rotation.y = object().euler().y;
}

void TPSMovement::update() {
    const Input& in = engine().input();
    const float dt = engine().clock().deltaTime();
    auto flag = [&](const char* name, bool v) { anim.with([&](Animator& a) { a.setBool(name, v); }); };
    CharacterBody* body = characterController.get();

    // In the air this block is skipped: the last velocity carries on and the buttons have no
    // effect.
    if (body && body->isGrounded()) {
        const glm::vec3 forward = object().forward();
        const glm::vec3 right = object().right();
        const float vertical = in.axis("Vertical");
        const float horizontal = in.axis("Horizontal");
        const float fire1 = in.axis("Fire1");
        const float fire2 = in.axis("Fire2");
        const float fwd = canMove ? speed * vertical : 0;
        const float back = canMove ? speed * horizontal : 0;
        const float sr = canMove ? speed * fire1 : 0;
        const float sl = canMove ? speed * fire2 : 0;
        // Only a full 1 counts as held; an axis at 0.5 or -1 is treated as released.
        const bool anyHeld = vertical == 1 || horizontal == 1 || fire1 == 1 || fire2 == 1;
        // Each button in turn; with several held the last one's velocity stands.
        if (vertical == 1) {
            flag("Walking", true);
            moveDirection = forward * fwd + right * back;
        } else {
            flag("Walking", false);
            if (!anyHeld) moveDirection = glm::vec3(0);
        }
        if (horizontal == 1) {
            flag("WalkingBackwards", true);
            // With this button alone fwd is 0, so the result is straight backwards at `speed`.
            // With "Vertical" held too, it becomes right and backwards in equal parts.
            moveDirection = right * fwd - forward * back;
        } else {
            flag("WalkingBackwards", false);
            if (!anyHeld) moveDirection = glm::vec3(0);
        }
        if (fire1 == 1) {
            flag("RightStrafe", true);
            // Undoes flags raised earlier in the same frame, so strafing wins over both walks.
            flag("Walking", false);
            flag("WalkingBackwards", false);
            moveDirection = right * sr;
        } else {
            flag("RightStrafe", false);
            if (!anyHeld) moveDirection = glm::vec3(0);
        }
        if (fire2 == 1) {
            flag("LeftStrafe", true);
            flag("Walking", false);
            flag("WalkingBackwards", false);
            moveDirection = -right * sl;
        } else {
            flag("LeftStrafe", false);
            if (!anyHeld) moveDirection = glm::vec3(0);
        }
    }
    // Gravity is an acceleration, hence dt here and again in the move: at 20 and a 0.02 s frame,
    // velocity drops by 0.4 and the first step by 0.008. Grounded frames reset the velocity above,
    // so falling speed builds up only in the air.
    moveDirection.y -= gravity * dt;
    if (body) body->move(moveDirection * dt);

    if (canMove) {
        rotation.y += in.axis("Mouse X") * lookSpeed;
        rotation.x -= in.axis("Mouse Y") * lookSpeed;
        rotation.x = std::clamp(rotation.x, -lookXLimit, lookXLimit);
        // Tilt goes to the camera pivot and heading to the walker, which keeps its forward
        // direction level.
        playerCameraParent.with([&](Object& pivot) { pivot.setLocalEuler({rotation.x, 0, 0}); });
        object().setRotation(headingRotation(rotation.y));
    }
}

void charactercontroller::update() {
    const Input& in = engine().input();
    const float dt = engine().clock().deltaTime();
    Object& o = object();
    // Left wins when both turns are held, at 4 * 30 = 120 degrees per second by default. Down and
    // Up are tested separately and cancel out.
    if (in.key("Left") || in.key("a"))
        o.setRotation(o.rotation() * headingRotation(-4 * itsVelocity * dt));
    else if (in.key("Right") || in.key("d"))
        o.setRotation(o.rotation() * headingRotation(4 * itsVelocity * dt));
    if (in.key("Down") || in.key("s")) o.translate(-o.forward() * itsVelocity * dt);
    if (in.key("Up") || in.key("w")) o.translate(o.forward() * itsVelocity * dt);
    glm::vec3 p = o.position();
    p.z = std::clamp(p.z, -50.f, 50.f);
    p.x = std::clamp(p.x, -50.f, 50.f);
    o.setPosition(p);
}

}  // namespace cs
