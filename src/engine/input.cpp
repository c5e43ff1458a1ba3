#include "engine/input.h"

#include <cmath>

namespace cs {

float Input::axis(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.f : it->second;
}

void Input::setAxis(const std::string& name, float value) { setAxisSource(name, "script", value); }

void Input::setAxisSource(const std::string& name, const std::string& source, float value) {
    auto& src = sources_[name];
    if (value == 0)
        src.erase(source);
    else
        src[source] = value;
    float best = 0;
    for (auto& [_, v] : src)
        if (std::fabs(v) > std::fabs(best)) best = v;
    axes_[name] = best;
}

void Input::press(const std::string& name) {
    if (held_.insert(name).second) down_.insert(name);
}

void Input::release(const std::string& name) {
    if (held_.erase(name)) up_.insert(name);
}

void Input::pressKey(const std::string& name) {
    press("key:" + name);
    if (auto it = keyButtons_.find(name); it != keyButtons_.end())
        for (const auto& b : it->second) press(b);
}

void Input::releaseKey(const std::string& name) {
    release("key:" + name);
    if (auto it = keyButtons_.find(name); it != keyButtons_.end())
        for (const auto& b : it->second) release(b);
}

void Input::endFrame() {
    down_.clear();
    up_.clear();
}

void Input::releaseAll() {
    for (auto& n : held_) up_.insert(n);
    held_.clear();
    axes_.clear();
    sources_.clear();
}

}  // namespace cs
