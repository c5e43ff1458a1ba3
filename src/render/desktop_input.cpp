/*
 * Turns SDL events into engine input in two steps: handle() applies presses, releases and key
 * changes as they arrive, while update() polls the pads once a frame and hands over the drag
 * distance gathered since the last one. A press that lands on something, or on nothing in the
 * foreground, leaves an entry in pointers_ saying what it holds, and later moves and releases of
 * that id look it up. Ads are asked before the foreground test, because the game is in the
 * background while an ad is up. setView() must have run first, since positions are converted with
 * the view it stored.
 */
#include "render/desktop_input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "engine/key_bindings.h"
#include "engine/touch_controls.h"

namespace cs::render {

namespace {

// The mouse shares pointers_ with the fingers, so it needs an id of its own, taken from the far
// end of the range.
constexpr int64_t kMouse = std::numeric_limits<int64_t>::min();
constexpr char kPad[] = "gamepad";
constexpr char kPointer[] = "pointer";

// The result points into `nodes`, so it is good only while that vector lives. Null means the
// object has no place in this layout.
const UiNode* nodeOf(const std::vector<UiNode>& nodes, const Object* o) {
    for (const auto& n : nodes)
        if (n.object == o) return &n;
    return nullptr;
}

bool followsPointer(const Object& o) {
    return o.get<SteeringWheelControl>() || o.get<TouchJoystick>() || o.get<DragArea>();
}

float stick(Sint16 raw);

// A pad axis by the key table's name; sticks read up as +.
float padAxis(SDL_GameController* p, const std::string& name) {
    if (name == "LeftX") return stick(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTX));
    if (name == "LeftY") return -stick(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTY));
    if (name == "RightX") return stick(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_RIGHTX));
    if (name == "RightY") return -stick(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_RIGHTY));
    if (name == "LeftTrigger") return stick(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    if (name == "RightTrigger") return stick(SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    return 0;
}

// Cuts out the dead zone and stretches the rest, so the output starts from 0 at its edge instead
// of jumping to 0.18. A raw 16384 is about 0.5, which gives (0.5 - 0.18) / 0.82, about 0.39. The
// clamp is for -32768, which would come out just under -1.
float stick(Sint16 raw) {
    constexpr float kDead = 0.18f;
    const float v = std::clamp(static_cast<float>(raw) / 32767.f, -1.f, 1.f);
    const float a = std::fabs(v);
    return a < kDead ? 0.f : std::copysign((a - kDead) / (1 - kDead), v);
}

}  // namespace

// The ASCII test comes first so that isalnum never sees the large codes SDL gives keys without a
// character.
std::string keyName(SDL_Keycode k) {
    if (k < 128 && std::isalnum(static_cast<unsigned char>(k)))
        return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(k))));
    std::string name = SDL_GetKeyName(k);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
}

DesktopInput::DesktopInput(Engine& e) : engine_(e) {
    // Fingers are handled as fingers; don't let SDL also report them as the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

DesktopInput::~DesktopInput() {
    for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
}

void DesktopInput::setView(const CanvasTransform& t, float pixelsPerPoint, glm::vec2 windowPoints) {
    view_ = t;
    pixelsPerPoint_ = pixelsPerPoint;
    windowPoints_ = windowPoints;
}

// Events come in window points, but the view works in pixels, hence the scale before it.
glm::vec2 DesktopInput::toCanvas(glm::vec2 windowPoints) const {
    return view_.toCanvas(windowPoints * pixelsPerPoint_);
}

void DesktopInput::handle(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_MOUSEMOTION: {
            const glm::vec2 p = toCanvas({static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)});
            hover_ = p;
            move(kMouse, p);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.button == SDL_BUTTON_LEFT)
                press(kMouse, toCanvas({static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)}));
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.button == SDL_BUTTON_LEFT)
                release(kMouse, toCanvas({static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)}));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL reports fingers as fractions of the window, 0 to 1, unlike the mouse; the window
            // size brings them to the same points.
            const glm::vec2 p = toCanvas(glm::vec2(ev.tfinger.x, ev.tfinger.y) * windowPoints_);
            const int64_t id = static_cast<int64_t>(ev.tfinger.fingerId);
            if (ev.type == SDL_FINGERDOWN) press(id, p);
            if (ev.type == SDL_FINGERMOTION) move(id, p);
            if (ev.type == SDL_FINGERUP) release(id, p);
            break;
        }
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_LEAVE) hover_.reset();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so a held key counts as one press.
            if (!ev.key.repeat) key(ev.key, ev.type == SDL_KEYDOWN);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // `which` is a device index here, but an instance id in the removal event below; the
            // two must not be mixed.
            if (SDL_GameController* p = SDL_GameControllerOpen(ev.cdevice.which)) pads_.push_back(p);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = pads_.begin(); it != pads_.end(); ++it)
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == ev.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    pads_.erase(it);
                    // The erase has invalidated the iterator, so the loop has to stop here.
                    break;
                }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            padButton(static_cast<SDL_GameControllerButton>(ev.cbutton.button), ev.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default:
            break;
    }
}

// Moves the engine's pointer unless another press holds a following control. With one finger on
// the steering wheel, a second finger tapping a pedal leaves the pointer where the wheel reads it.
void DesktopInput::pointAt(int64_t id, glm::vec2 p) {
    for (const auto& [other, ptr] : pointers_)
        if (other != id && ptr.follows) return;
    engine_.input().setPointer(p);
}

void DesktopInput::press(int64_t id, glm::vec2 p) {
    Pointer ptr;
    ptr.last = p;
    pointAt(id, p);
    if (AdNetwork* a = ads(); a && a->tap(p.x, p.y)) {
        // The entry holds no control and is not free, so the rest of this drag and its release do
        // nothing in the game.
        ptr.overAd = true;
        pointers_[id] = ptr;
        return;
    }
    // No entry is made in the background, so the move and release that follow find nothing and
    // stop early.
    if (!engine_.foreground()) return;
    const std::vector<UiNode> nodes = layoutUi(engine_.world());
    const UiNode* hit = hitTest(nodes, p);
    if (!hit) {
        ptr.free = true;
        engine_.input().press("Fire1");
        pointers_[id] = ptr;
        return;
    }
    // The nearest control at or above what was hit takes the press; a plain panel swallows it.
    for (Object* o = hit->object; o; o = o->parent()) {
        if (Button* b = o->get<Button>()) {
            if (b->accepts()) {
                ptr.follows = followsPointer(*o);
                // Set without asking pointAt(), so the newest following control takes the pointer
                // even from an older one. It is done before setPressed() so that the position is
                // already right when the button goes down.
                if (ptr.follows) engine_.input().setPointer(p);
                b->setPressed(true);
                ptr.button = b;
            }
            // The search ends at the first button even if it refuses the press. A disabled button
            // thus blocks the controls above it and causes no "Fire1".
            break;
        }
        if (Slider* s = o->get<Slider>()) {
            if (s->interactable && s->activeAndEnabled()) {
                ptr.slider = s;
                dragSlider(*s, p);
            }
            break;
        }
    }
    pointers_[id] = ptr;
}

void DesktopInput::move(int64_t id, glm::vec2 p) {
    pointAt(id, p);
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    Pointer& ptr = it->second;
    // Several motions may arrive within a frame, so the steps add up until update() reads them.
    if (ptr.free) lookDelta_ += p - ptr.last;
    if (Slider* s = ptr.slider.get()) dragSlider(*s, p);
    ptr.last = p;
}

void DesktopInput::release(int64_t id, glm::vec2 p) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    const Pointer ptr = it->second;
    // The entry goes before the checks below; otherwise this pointer would count itself as another
    // free one and "Fire1" would never be let go.
    pointers_.erase(it);
    pointAt(id, p);
    if (ptr.free) {
        const bool otherFree = std::any_of(pointers_.begin(), pointers_.end(), [](auto& kv) { return kv.second.free; });
        // "Fire1" is shared by the free presses: with two fingers down on no control, lifting the
        // first keeps it held. It is released in the background too, so it cannot stay stuck.
        if (!otherFree) engine_.input().release("Fire1");
    }
    if (Button* b = ptr.button.get()) {
        b->setPressed(false);
        // Laid out again because the button may have moved or gone since the press; without a node
        // there is no click.
        const std::vector<UiNode> nodes = layoutUi(engine_.world());
        const UiNode* n = nodeOf(nodes, &b->object());
        if (n && n->rect.contains(p) && engine_.foreground()) b->click();
    }
}

void DesktopInput::dragSlider(Slider& s, glm::vec2 p) {
    const std::vector<UiNode> nodes = layoutUi(engine_.world());
    const UiNode* n = nodeOf(nodes, &s.object());
    if (!n) return;
    // Same geometry as the drawing: the knob's centre travels the rect less half a knob.
    const CanvasRect& r = n->rect;
    const bool vertical = r.h > r.w;
    const float knob = (vertical ? r.w : r.h) * 0.92f;
    // Upright sliders count from the bottom edge up, as canvas y grows downwards. For a flat one
    // at x = 100, 200 wide and 20 high, the knob is 18.4 and the travel 181.6, so a press at x =
    // 200 gives 90.8 / 181.6 = 0.5. The floor of 1 keeps a nearly square rect from dividing by
    // almost nothing.
    float f = vertical ? (r.y + r.h - knob / 2 - p.y) / std::max(1.f, r.h - knob)
                       : (p.x - r.x - knob / 2) / std::max(1.f, r.w - knob);
    f = std::clamp(f, 0.f, 1.f);
    s.setValue(s.minValue + f * (s.maxValue - s.minValue));
}

bool DesktopInput::adTakesKey(const std::string& key) {
    // An ad over the game takes Enter, the back keys and the focus moves; the game never sees them.
    AdNetwork* a = ads();
    const auto k = a ? adKeyOf(key) : std::nullopt;
    return k && a->key(*k);
}

void DesktopInput::key(const SDL_KeyboardEvent& k, bool down) {
    keyChanged(keyName(k.keysym.sym), down);
}

// Keyboard keys and pad buttons both end here. A key whose press went to an ad is remembered, so
// its release is swallowed as well, even if the ad has closed meanwhile. Other releases pass in
// the background too, which lets go of keys that were held when the game left the foreground.
void DesktopInput::keyChanged(const std::string& name, bool down) {
    Input& in = engine_.input();
    if (down && adTakesKey(name)) {
        adKeys_.insert(name);
        return;
    }
    if (!down && adKeys_.erase(name)) return;
    if (down && !engine_.foreground()) return;
    down ? in.pressKey(name) : in.releaseKey(name);
}

static std::string padButtonName(SDL_GameControllerButton b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return "PadA";
        case SDL_CONTROLLER_BUTTON_B:
            return "PadB";
        case SDL_CONTROLLER_BUTTON_X:
            return "PadX";
        case SDL_CONTROLLER_BUTTON_Y:
            return "PadY";
        case SDL_CONTROLLER_BUTTON_BACK:
            return "PadBack";
        case SDL_CONTROLLER_BUTTON_START:
            return "PadStart";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return "PadLeftShoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return "PadRightShoulder";
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return "PadDPadUp";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return "PadDPadDown";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return "PadDPadLeft";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return "PadDPadRight";
        default:
            // Buttons without a name here come back empty, and padButton() drops them.
            return {};
    }
}

void DesktopInput::padButton(SDL_GameControllerButton b, bool down) {
    const std::string name = padButtonName(b);
    if (!name.empty()) keyChanged(name, down);
}

void DesktopInput::stickFocus(glm::vec2 stick) {
    // Over 0.6 that way it moves once; it moves again after coming back under 0.3.
    struct Move {
        const char* focus;
        glm::vec2 dir;
    };
    static constexpr Move kMoves[] = {
        {"FocusUp", {0, 1}}, {"FocusDown", {0, -1}}, {"FocusLeft", {-1, 0}}, {"FocusRight", {1, 0}}};
    Input& in = engine_.input();
    for (std::size_t i = 0; i < std::size(kMoves); ++i) {
        // How far the stick leans in that direction. The four are judged apart, so a push to (0.7,
        // 0.7) moves both up and right.
        const float v = glm::dot(stick, kMoves[i].dir);
        bool& held = stickFocus_[i];
        if (!held && v > 0.6f) {
            // Marked as held whoever gets the move, so a stick still pushed over when an ad closes
            // does not move the game's focus by itself.
            held = true;
            AdNetwork* a = ads();
            const auto k = a ? adKeyOfFocus(kMoves[i].focus) : std::nullopt;
            if (k && a->key(*k)) continue;  // the ad's ring moved; the stick holds no game focus move
            if (engine_.foreground()) in.press(kMoves[i].focus);
        } else if (held && v < 0.3f) {
            held = false;
            in.release(kMoves[i].focus);
        }
        if (!engine_.foreground()) in.release(kMoves[i].focus);  // the game sees none in the background
    }
}

void DesktopInput::update() {
    Input& in = engine_.input();
    const bool fg = engine_.foreground();
    // The sticks and triggers as the key table maps them; the strongest reading per axis.
    std::map<std::string, float> pad;
    // Each mapped axis starts at 0 and is written below even with no pad connected, so unplugging
    // a pad cannot leave its last value behind.
    for (const PadAxisBinding& a : padAxisBindings()) pad[a.axis] = 0;
    for (SDL_GameController* p : pads_)
        for (const PadAxisBinding& a : padAxisBindings()) {
            const float v = padAxis(p, a.padAxis) * a.scale;
            // Compared by size, not sign: -0.8 beats 0.5. Readings are not summed, so two pads
            // cannot push an axis past what one gives.
            if (std::fabs(v) > std::fabs(pad[a.axis])) pad[a.axis] = v;
        }
    for (const auto& [axis, v] : pad) in.setAxisSource(axis, kPad, fg ? v : 0);
    glm::vec2 left{0};
    for (SDL_GameController* p : pads_) {
        const glm::vec2 v{padAxis(p, "LeftX"), padAxis(p, "LeftY")};
        if (glm::length(v) > glm::length(left)) left = v;
    }
    // An ad over the game (the game in the background) takes the stick's focus moves too.
    stickFocus(left);

    // Pointer drags as look axes, in the same units per frame as a mouse on a phone-sized screen.
    in.setAxisSource("Mouse X", kPointer, fg ? lookDelta_.x * 0.1f : 0);
    // Negated because canvas y grows downwards: dragging up by 30 units gives +3.
    in.setAxisSource("Mouse Y", kPointer, fg ? -lookDelta_.y * 0.1f : 0);
    // Cleared in the background too, or a drag made there would swing the view on return.
    lookDelta_ = {0, 0};
}

}  // namespace cs::render
