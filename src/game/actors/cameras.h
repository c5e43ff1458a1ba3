#pragma once
// Cameras: one that trails a target at a fixed offset looking at it, and one that pulls in
// toward its pivot when a body stands between them, so walls never block the view.
#include <glm/glm.hpp>

#include "engine/object.h"

namespace cs {

class camera_follow : public Component {
public:
    Ref<Object> target;
    float smoot_speed = 0.125f;
    glm::vec3 offset{0, 5, -10};

    void fixedUpdate() override;
};

class SC_CameraCollision : public Component {
public:
    Ref<Object> referenceTransform;
    float collisionOffset = 0.2f;
    glm::vec3 defaultPos{0};
    glm::vec3 directionNormalized{0};
    Ref<Object> parentTransform;
    float defaultDistance = 0;

    void onStart() override;
    void fixedUpdate() override;
};

}  // namespace cs
