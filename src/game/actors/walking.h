#pragma once
// Walking characters: the third-person touch walker with its camera pivot and animation flags,
// and a simple keyboard mover kept inside a 100 by 100 square.
#include <glm/glm.hpp>

#include "engine/animation.h"
#include "engine/object.h"
#include "engine/physics/character_body.h"

namespace cs {

class TPSMovement : public Component {
public:
    float speed = 4;
    float gravity = 20;
    Ref<Object> playerCameraParent;
    float lookSpeed = 2;
    float lookXLimit = 60;
    Ref<CharacterBody> characterController;
    glm::vec3 moveDirection{0};
    glm::vec2 rotation{0};
    Ref<Animator> anim;
    bool canMove = true;

    void onStart() override;
    void update() override;
};

class charactercontroller : public Component {
public:
    float itsVelocity = 30;

    void update() override;
};

}  // namespace cs
