#pragma once
// Cameras: one that trails a target at a fixed offset looking at it, and one that pulls in
// toward its pivot when a body stands between them, so walls never block the view.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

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

// Eases a camera in from another camera's view when it is shown and, when asked, back to that
// view before it is hidden again, so switching between the two never jumps.
class CameraBlend : public Component {
public:
    Ref<Object> partner;        // the camera this one takes over from and hands back to
    float blendSeconds = 1.2f;  // game time each way
    float returnAt = -1;        // seconds after being shown to start easing back; < 0: never

    void onEnable() override;
    void lateUpdate() override;

private:
    bool haveHome_ = false;
    glm::vec3 homePosition_{0};
    glm::quat homeRotation_{1, 0, 0, 0};
    glm::vec3 fromPosition_{0};
    glm::quat fromRotation_{1, 0, 0, 0};
    float elapsed_ = 0;
};

}  // namespace cs
