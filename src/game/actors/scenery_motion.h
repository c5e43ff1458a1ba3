#pragma once
// Small movers that keep the city alive: two path followers, three spinners and a scrolling
// arrow texture.
#include <cstdint>

#include "engine/object.h"
#include "engine/visual.h"

namespace cs {

// Straight from waypoint to waypoint at `speed`, looping for ever.
class pathFollower : public Component {
public:
    RefList<Object> path;
    float speed = 5;
    float reachDistance = 0.5f;
    int32_t currentPoint = 0;
    void fixedUpdate() override;
};

// Hands each waypoint to the object's navigation agent, looping for ever.
class NMpathFollower : public Component {
public:
    RefList<Object> path;
    float reachDistance = 3;
    int32_t currentPoint = 0;
    void fixedUpdate() override;
};

class Rotate : public Component {
public:
    float speed = 90;  // degrees per second about the own vertical axis
    void update() override;

private:
    float stepDegrees_ = 0;  // the turn a frame of the last length made, kept with its quaternion
    glm::quat step_{1, 0, 0, 0};
};

class Rotation : public Component {
public:
    int32_t xAngle = 0, yAngle = 0, zAngle = 0;  // degrees per frame
    void update() override;

private:
    glm::ivec3 stepAngles_{0};  // the angles step_ turns by
    glm::quat step_{1, 0, 0, 0};
};

class ObjectRotator : public Component {
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };
    Axis RotateAxis = Axis::Y;
    float RotarSpeed = 90;
    float rotateDegree = 0;
    glm::vec3 OriginalRotate{0};
    void onStart() override;
    void update() override;
};

class TextureMovement : public Component {
public:
    MaterialPtr arrowMat;
    float i = 0;
    void update() override;
};

}  // namespace cs
