/*
 * Adds a small turn about the object's own y axis each frame, scaled by frame time.
 */
#include "game/story/rotator.h"

#include "engine/engine.h"

namespace cs {

void Rotator::update() {
    const float step = glm::radians(speed * engine().clock().deltaTime());
    object().setLocalRotation(object().localRotation() * glm::angleAxis(step, glm::vec3(0, 1, 0)));
}

}  // namespace cs
