#include "game/actors/scenery_motion.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/engine.h"
#include "engine/nav_agent.h"

namespace cs {

namespace {
// The next waypoint index, starting again at 0 after the last (or from a stray index).
int32_t advance(int32_t current, std::size_t count) {
    const int64_t next = int64_t{current} + 1;
    return next >= static_cast<int64_t>(count) || next < 0 ? 0 : static_cast<int32_t>(next);
}
}  // namespace

void pathFollower::fixedUpdate() {
    Object* target = path.at(currentPoint).get();
    if (!target) {
        // No waypoint there (an empty or shortened path): start over at the first, if any.
        currentPoint = 0;
        return;
    }
    Object& self = object();
    const glm::vec3 to = target->position(), from = self.position();
    const glm::vec3 gap = to - from;
    const float dist = glm::length(gap);
    const glm::vec3 way = dist > 0 ? gap / dist : glm::vec3(0);
    const float step = speed * engine().clock().deltaTime();
    self.setPosition(dist <= step ? to : from + way * step);
    // Already looking that way (all along a straight leg): nothing to turn.
    if (dist > 1e-6f && glm::dot(self.forward(), way) < 0.99999f) lookAlong(self, gap);
    if (dist < reachDistance) currentPoint = advance(currentPoint, path.size());
}

void NMpathFollower::fixedUpdate() {
    Object* target = path.at(currentPoint).get();
    if (!target) {
        currentPoint = 0;
        return;
    }
    const glm::vec3 gap = target->position() - object().position();
    if (NavAgent* agent = object().get<NavAgent>()) agent->setDestination(target->position());
    if (glm::length(gap) < reachDistance) currentPoint = advance(currentPoint, path.size());
}

void Rotate::update() {
    Object& o = object();
    const float deg = speed * engine().clock().deltaTime();
    // Frames of one length turn by one quaternion: made again only when the turn changes.
    if (deg != stepDegrees_) {
        stepDegrees_ = deg;
        step_ = glm::angleAxis(glm::radians(deg), glm::vec3(0, 1, 0));
    }
    o.setLocalRotation(o.localRotation() * step_);
}

void Rotation::update() {
    Object& o = object();
    if (const glm::ivec3 angles{xAngle, yAngle, zAngle}; angles != stepAngles_) {
        stepAngles_ = angles;
        step_ = glm::angleAxis(glm::radians(float(yAngle)), glm::vec3(0, 1, 0)) *
                glm::angleAxis(glm::radians(float(xAngle)), glm::vec3(1, 0, 0)) *
                glm::angleAxis(glm::radians(float(zAngle)), glm::vec3(0, 0, 1));
    }
    o.setLocalRotation(o.localRotation() * step_);
}

void ObjectRotator::onStart() { OriginalRotate = object().localEuler(); }

void ObjectRotator::update() {
    rotateDegree = std::fmod(rotateDegree + RotarSpeed * engine().clock().deltaTime(), 360.f);
    const glm::vec3 o = OriginalRotate;
    switch (RotateAxis) {
        case Axis::X: object().setLocalEuler({rotateDegree, o.y, o.z}); break;
        case Axis::Y: object().setLocalEuler({o.x, rotateDegree, o.z}); break;
        case Axis::Z: object().setLocalEuler({o.x, o.y, rotateDegree}); break;
    }
}

void TextureMovement::update() {
    if (!arrowMat) return;
    arrowMat->textureOffset = {i, 0};
    i -= 0.01f;
}

}  // namespace cs
