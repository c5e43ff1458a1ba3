#pragma once
// Named axes, virtual buttons and keys. Frontends (touch controls, keyboard, gamepad, the
// headless script) write them; game code reads them. Edges (down/up) last one frame.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

namespace cs {

class Input {
public:
    // Axes: "Vertical", "Horizontal", "Mouse X", "Mouse Y", ...; unknown axes read 0.
    float axis(const std::string& name) const;
    void setAxis(const std::string& name, float value);
    // Several sources can hold one axis (touch and keyboard); the largest magnitude wins.
    void setAxisSource(const std::string& name, const std::string& source, float value);
    // The axis as every source but one holds it (the on-screen wheel shows the keys' turn).
    float axisExcept(const std::string& name, const std::string& source) const;

    // Virtual buttons: "Fire1", "Fire2", "Submit", "Cancel", ...
    bool button(const std::string& name) const { return held_.count(name) != 0; }
    bool buttonDown(const std::string& name) const { return down_.count(name) != 0; }
    bool buttonUp(const std::string& name) const { return up_.count(name) != 0; }
    // Whether any button or key went down or up this frame: lets a reader of many edges skip them all.
    bool anyEdge() const { return !down_.empty() || !up_.empty(); }
    void press(const std::string& name);
    void release(const std::string& name);

    // Keys share the button store under "key:" names ("key:Space", "key:Escape", "key:a").
    bool key(const std::string& name) const { return button("key:" + name); }
    bool keyDown(const std::string& name) const { return buttonDown("key:" + name); }
    bool keyUp(const std::string& name) const { return buttonUp("key:" + name); }
    // A key also does what the key table (engine/key_bindings.h) binds to it: holds a virtual
    // button (Return: "Submit"), an axis under the source "keys" (Up: "Vertical" 1) or asks
    // for a focus move, so every frontend and the headless script agree on what a key means.
    void pressKey(const std::string& name);
    void releaseKey(const std::string& name);

    glm::vec2 pointer() const { return pointer_; }  // canvas units
    void setPointer(glm::vec2 p) { pointer_ = p; }

    // Engine: called once at the end of every frame, after its last pass: the edges the
    // frontend wrote for that frame end here, so the next frame sees only its own.
    void endFrame();
    // The app leaves the foreground: everything held lets go (the releases reach the first frame
    // back) and presses no frame has read yet are dropped, like those made while it is away.
    void releaseAll();
    void dropPresses() { down_.clear(); }

private:
    void keyChanged(const std::string& name, bool down);

    // Each axis with what each source holds it at and the value that wins, found by one lookup.
    struct Axis {
        std::unordered_map<std::string, float> sources;
        float value = 0;
    };
    std::unordered_map<std::string, Axis> axes_;
    std::unordered_set<std::string> held_, down_, up_;
    glm::vec2 pointer_{0};
};

}  // namespace cs
