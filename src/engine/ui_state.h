#pragma once
// The engine's state of the interface as a whole: how large the window is in canvas units, and
// the keyboard and gamepad focus.
//
// Focus: a scene builder marks a panel with a FocusScope, naming its main button and its back
// button. Each frame the front scope is the last one in drawing order that has a button a
// pointer could press (shown, usable, not covered at its middle). Its focused button starts on
// its main button (and moves there again whenever a main button comes up, but from a button the
// player moved to where the arrows browse); "FocusUp"/"Down"/
// "Left"/"Right" (arrows, d-pad; only where the scope lets the arrows move the focus) move it
// to the nearest button that way, "FocusNext"/"FocusPrevious" (Tab) and "ShoulderNext"/
// "ShoulderPrevious" (the pad's shoulders, but where they step aside) cycle through the scope's
// buttons. "Submit" (Enter, A) clicks the focused button; "Cancel" (Escape, B,
// Start) clicks the back button of the frontmost scope that has one on screen. Buttons outside
// every scope take no keys: a scene that reads the virtual buttons itself keeps them.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/ui.h"
#include "engine/ui_layout.h"

namespace cs {

class Input;

class FocusScope : public Component {
public:
    // The first of these that is on screen takes the focus.
    std::vector<Ref<Object>> main;
    Ref<Object> back;
    // Off where the arrows drive (the play HUD): there Tab still moves the focus.
    bool arrows = true;
    // While this is on screen (the on-foot controls) the pad's shoulders step aside and move no
    // focus; Tab still does.
    Ref<Object> shouldersStep;
    // Controls beside the panel, in no panel of their own, that work with it (the maker's other
    // games beside a result): their buttons take the keys with this panel's while it is in front.
    std::vector<Ref<Object>> also;
};

// A button the focus may go to this frame (UiState's working list).
struct FocusCandidate {
    Button* button;
    CanvasRect rect;
    const FocusScope* scope;
};

class UiState {
public:
    // The window in canvas units; a frontend sets it whenever the window's shape changes.
    // Headless it stays the 1280x720 reference canvas.
    glm::vec2 screen() const { return screen_; }
    CanvasRect screenRect() const { return {0, 0, screen_.x, screen_.y}; }
    void setScreen(glm::vec2 canvasUnits);
    // The canvas size of a window of width x height pixels: the reference canvas scaled to
    // fit, grown on the axis where the window is longer.
    static glm::vec2 screenFor(int width, int height);

    // The layout of the world's UI now (see UiLayout); valid until the next call.
    const std::vector<UiNode>& layout(const World& w) { return layout_.refresh(w, screenRect()); }

    // Engine: once a frame after the input is in, before anything moves.
    void frame(World& w, Input& in);

    // What Enter presses now, and what Escape presses; null when nothing.
    Button* focused() const { return focused_.get(); }
    Button* backButton() const { return back_.get(); }
    // The key hint a control shows ("Enter", "Esc", "↑"), empty for none: Enter's and Escape's
    // buttons, and the held controls (pedals, steering) of the front scope a pointer could press.
    std::string keyHint(const Object& control) const;

private:
    glm::vec2 screen_{kCanvasWidth, kCanvasHeight};
    UiLayout layout_;
    Ref<Object> scope_;
    Ref<Button> focused_;
    Ref<Button> back_;
    Ref<Button> main_;  // the scope's main button on screen last frame
    bool chosen_ = false;  // the player moved the focus off the main button in this scope
    // Scopes still on screen under the front one, with the button the player had moved to there.
    struct Covered {
        Ref<Object> scope;
        Ref<Button> focus;
    };
    std::vector<Covered> covered_;
    std::vector<FocusCandidate> reachable_;  // kept only to keep its room
    std::vector<FocusCandidate> members_;    // the front scope's buttons a pointer could press

    // The focus pass reads the layout's placement, which nodes take a press or the pointer and
    // the scopes' settings; without a key it gives again what it gave from the same, so a frame
    // that finds them as the last pass did skips it.
    // Reads them into focusInputs_; true when they are what it held.
    bool readFocusInputs(const std::vector<UiNode>& nodes);
    std::vector<const FocusScope*> scopes_;  // on the laid-out objects and their parents
    uint64_t scopesAt_ = 0;                  // the layout generation they were found at
    bool focusKnown_ = false;
    uint64_t focusPlacement_ = 0;
    std::vector<std::uintptr_t> focusInputs_;
};

}  // namespace cs
