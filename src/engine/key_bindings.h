#pragma once
// What every key and gamepad control means, in one table. The desktop window turns SDL keys and
// pad buttons into these names, the headless runner's `key:NAME` actions press them, the
// renderer draws the key hints from them and the README's controls table is this table.
//
// Gamepad buttons are keys named "Pad" + the button ("PadA", "PadStart", "PadDPadUp"), so a
// script can press them too. The sticks and triggers are analog and listed apart.
#include <span>
#include <string>

namespace cs {

struct KeyBinding {
    const char* key;     // engine key name (Input::pressKey)
    const char* label;   // as shown to the player (README, key hints)
    const char* button;  // virtual button held while the key is down, or ""
    const char* axis;    // axis held at `value` while the key is down, or ""
    float value;
    const char* focus;   // focus move it asks for ("FocusUp"... see UiState), or ""
    const char* action;  // what it does, in the player's words; rows sharing it are one README row
};

// A stick or trigger may be listed under two actions (the stick steers both ways): a frontend
// takes the strongest reading per axis, so a repeated row changes nothing.
struct PadAxisBinding {
    const char* padAxis;  // "LeftX", "LeftY" (up +), "RightX", "RightY" (up +), "LeftTrigger", "RightTrigger"
    const char* label;
    const char* axis;
    float scale;
    const char* action;
};

std::span<const KeyBinding> keyBindings();
std::span<const PadAxisBinding> padAxisBindings();

// The shortest label of the keyboard keys that hold `axis` at a value of the sign of `value`
// ("↑"), or of the keys that press `button` ("Space"); empty when no key does.
std::string keyHintForAxis(const std::string& axis, float value);
std::string keyHintForButton(const std::string& button);

// A key that presses "Cancel": the back keys, which close a closable ad before the game sees them.
bool isBackKey(const std::string& key);

// The README's controls table, in Markdown.
std::string controlsTable();

}  // namespace cs
