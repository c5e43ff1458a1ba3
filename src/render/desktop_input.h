#pragma once
// Player input of the desktop build, written into the engine's Input:
// - mouse and touch fingers act as touches on the UI: a press on a button holds it down
//   (setPressed) and a release still over it clicks it; a press on a slider drags it. The
//   on-screen controls of engine/touch_controls.h (pedals, steering wheel, joystick, look area)
//   are buttons, so they work the same way and read the pointer while held. A press anywhere
//   else is "Fire1", and dragging it moves "Mouse X"/"Mouse Y".
// - keyboard and gamepad buttons: every key by its engine name ("a", "Space", "Return") and
//   every pad button as a key named "Pad..." ("PadA", "PadDPadUp"); what each one means is the
//   key table's (engine/key_bindings.h), which the engine's Input applies. An ad over the game
//   takes Enter, A, the back keys and the focus moves first (AdNetwork::key).
// - sticks and triggers: the key table's analog rows, on the same axes; the left stick also
//   moves the focus as the d-pad does, once each time it is pushed well over.
// Each device writes its own axis source, so touch controls and the keyboard coexist.
// Taps go to the ad overlays first; while the app is in the background the game sees none.
#include <SDL.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "engine/engine.h"
#include "render/ui_layout.h"
#include "services/ad_network.h"

namespace cs::render {

class DesktopInput {
public:
    explicit DesktopInput(Engine& e);
    ~DesktopInput();
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;

    // How window points map onto the canvas this frame.
    void setView(const CanvasTransform& t, float pixelsPerPoint, glm::vec2 windowPoints);
    void handle(const SDL_Event& ev);
    // Once a frame before the engine's frame.
    void update();

    // The mouse over the window, in canvas units (for hover looks).
    std::optional<glm::vec2> hover() const { return hover_; }

    static constexpr float kWheelMaxAngle = 200;     // degrees either way
    static constexpr float kWheelReturnSpeed = 420;  // degrees a second once let go

private:
    struct Pointer {
        Ref<Button> button;
        Ref<Slider> slider;
        bool overAd = false;   // an ad overlay took the press
        bool free = false;     // pressed on no control: Fire1 and look drags
        bool follows = false;  // holds a control that follows the pointer (wheel, stick, look)
        glm::vec2 last{0};
    };

    glm::vec2 toCanvas(glm::vec2 windowPoints) const;
    AdNetwork* ads() const { return engine_.service<AdNetwork>(); }
    void press(int64_t id, glm::vec2 p);
    void move(int64_t id, glm::vec2 p);
    void release(int64_t id, glm::vec2 p);
    void dragSlider(Slider& s, glm::vec2 p);
    // The engine has a single pointer: a finger on a pointer-following control owns it.
    void pointAt(int64_t id, glm::vec2 p);
    void key(const SDL_KeyboardEvent& k, bool down);
    void padButton(SDL_GameControllerButton b, bool down);
    void keyChanged(const std::string& name, bool down);
    bool adTakesKey(const std::string& key);
    // The left stick as the d-pad's focus moves: up, down, left, right.
    void stickFocus(glm::vec2 stick);

    Engine& engine_;
    CanvasTransform view_;
    float pixelsPerPoint_ = 1;
    glm::vec2 windowPoints_{1280, 720};
    std::map<int64_t, Pointer> pointers_;
    std::optional<glm::vec2> hover_;
    glm::vec2 lookDelta_{0};
    std::vector<SDL_GameController*> pads_;
    std::set<std::string> adKeys_;  // keys an ad took: their release is the ad's too
    bool stickFocus_[4] = {};       // the stick holds that focus move
};

// The engine's name of an SDL key: letters and digits as typed ("a", "7"), others by SDL's
// name without spaces ("Space", "Escape", "Return", "Up", "LeftShift").
std::string keyName(SDL_Keycode k);

}  // namespace cs::render
