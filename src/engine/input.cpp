/*
 * Keeps the state that frontends write and game code reads. Buttons and keys share one set of held
 * names plus two edge sets, while each axis maps its sources to values and caches the winner. A
 * key change runs through the binding table and ends in the same press, release and setAxisSource
 * calls.
 */
#include "engine/input.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/key_bindings.h"

namespace cs {

float Input::axis(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.f : it->second.value;
}

void Input::setAxis(const std::string& name, float value) {
    static const std::string script = "script";
    setAxisSource(name, script, value);
}

void Input::setAxisSource(const std::string& name, const std::string& source, float value) {
    Axis& a = axes_[name];
    // A script or a held key sets the same value frame after frame: with the sources as they
    // were, the winner is what it was.
    const auto it = a.sources.find(source);
    // Zero means the source lets go: its entry is erased, so it no longer competes.
    if (value == 0) {
        if (it == a.sources.end()) return;
        a.sources.erase(it);
    } else if (it != a.sources.end()) {
        if (std::memcmp(&it->second, &value, sizeof value) == 0) return;
        it->second = value;
    } else {
        a.sources[source] = value;
    }
    // Recomputed over all sources, since the one that changed may have been the winner: touch 0.4
    // and keys -1 give -1, then 0.4 once keys goes to 0.
    float best = 0;
    for (auto& [_, v] : a.sources)
        if (std::fabs(v) > std::fabs(best)) best = v;
    a.value = best;
}

float Input::axisExcept(const std::string& name, const std::string& source) const {
    float best = 0;
    if (auto it = axes_.find(name); it != axes_.end())
        for (auto& [src, v] : it->second.sources)
            if (src != source && std::fabs(v) > std::fabs(best)) best = v;
    return best;
}

void Input::press(const std::string& name) {
    // Only a newly held name makes a down edge, so a repeated press adds none.
    if (held_.insert(name).second) down_.insert(name);
}

void Input::release(const std::string& name) {
    if (held_.erase(name)) up_.insert(name);
}

void Input::pressKey(const std::string& name) { keyChanged(name, true); }

void Input::releaseKey(const std::string& name) { keyChanged(name, false); }

void Input::keyChanged(const std::string& name, bool down) {
    // Must come first: the axis sum below reads the new held state through key().
    down ? press("key:" + name) : release("key:" + name);
    const auto table = keyBindings();
    for (const KeyBinding& k : table) {
        // The loop goes on after a match, because a key can have several rows, as the shoulders
        // do.
        if (name != k.key) continue;
        for (const char* b : {k.button, k.focus})
            if (*b) down ? press(b) : release(b);
        if (!*k.axis) continue;
        // Every held key of this axis adds its share: Up and W together are still 1, Up and
        // Down cancel.
        float v = 0;
        for (const KeyBinding& other : table)
            if (std::string(other.axis) == k.axis && key(other.key)) v += other.value;
        setAxisSource(k.axis, "keys", std::clamp(v, -1.f, 1.f));
    }
}

void Input::endFrame() {
    down_.clear();
    up_.clear();
}

void Input::releaseAll() {
    dropPresses();
    for (auto& n : held_) up_.insert(n);
    held_.clear();
    axes_.clear();
}

}  // namespace cs
