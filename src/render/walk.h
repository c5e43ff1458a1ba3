#pragma once
// Walks the shown objects of the world in hierarchy order with their world matrices, computed
// once per object from the parent's instead of up the chain for every object.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/world.h"

namespace cs::render {

inline glm::mat4 localMatrix(const Object& o) {
    return glm::translate(glm::mat4(1), o.localPosition()) * glm::mat4_cast(o.localRotation()) *
           glm::scale(glm::mat4(1), o.localScale());
}

template <class F>
void walkShown(const Object& o, const glm::mat4& parent, F& fn) {
    if (!o.shown()) return;
    const glm::mat4 world = parent * localMatrix(o);
    fn(o, world);
    for (const auto& c : o.children()) walkShown(*c, world, fn);
}

template <class F>
void walkShown(const World& w, F&& fn) {
    for (const auto& r : w.roots()) walkShown(*r, glm::mat4(1), fn);
}

}  // namespace cs::render
