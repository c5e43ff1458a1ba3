/*
 * Holds the fixed tables of keyboard and gamepad bindings and answers questions about them. Input
 * walks the key table on each key change to find which buttons, focus moves and axes to hold. The
 * hint functions search the same table backwards, from a button or axis to a keyboard label, and
 * controlsTable folds both tables into Markdown rows. Nothing here changes after start-up, so a
 * binding edited in the table shows up in play, hints and documentation together.
 */
#include "engine/key_bindings.h"

#include <cstring>
#include <vector>

namespace cs {

namespace {

// These texts are also grouping keys: controlsTable puts rows with equal action text on one line,
// so a changed wording changes it for every binding that shares the constant.
constexpr char kSubmit[] = "press the focused button (a panel's main button)";
constexpr char kCancel[] = "pause; close the top panel or go back; close an ad";
constexpr char kForward[] = "walk forward, accelerate; move the focus up";
constexpr char kBackward[] = "brake and reverse; move the focus down";
constexpr char kLeft[] = "steer left; move the focus left";
constexpr char kRight[] = "steer right (on foot: step back, as the Back button); move the focus right";
constexpr char kBrake[] = "brake";
// The triggers only drive: they move no focus.
constexpr char kAccelerate[] = "accelerate";
constexpr char kBrakeAndReverse[] = "brake and reverse";
constexpr char kNext[] = "move the focus to the next button (also in play; on foot RB steps instead)";
constexpr char kPrevious[] = "move the focus to the previous button (on foot LB steps instead)";
constexpr char kLook[] = "look around on foot";
constexpr char kLookLeft[] = "turn left on foot";
constexpr char kLookRight[] = "turn right on foot";
constexpr char kStrafeLeft[] = "step left on foot (the Left button)";
constexpr char kStrafeRight[] = "step right on foot (the Right button)";
constexpr char kHorn[] = "sound the horn while held";

// Unused text fields must be "" and not null, because readers dereference them without a check.
// Row order matters too: it sets the order of the lines in controlsTable and decides which of two
// equally short labels becomes the hint.
constexpr KeyBinding kKeys[] = {
    {"Return", "Enter", "Submit", "", 0, "", kSubmit},
    {"KeypadEnter", "Keypad Enter", "Submit", "", 0, "", kSubmit},
    {"PadA", "A", "Submit", "", 0, "", kSubmit},
    {"Escape", "Esc", "Cancel", "", 0, "", kCancel},
    {"PadB", "B", "Cancel", "", 0, "", kCancel},
    {"PadStart", "Start", "Cancel", "", 0, "", kCancel},
    {"Up", "\xE2\x86\x91", "", "Vertical", 1, "FocusUp", kForward},
    {"w", "W", "", "Vertical", 1, "FocusUp", kForward},
    {"PadDPadUp", "d-pad up", "", "Vertical", 1, "FocusUp", kForward},
    {"Down", "\xE2\x86\x93", "", "Vertical", -1, "FocusDown", kBackward},
    {"s", "S", "", "Vertical", -1, "FocusDown", kBackward},
    {"PadDPadDown", "d-pad down", "", "Vertical", -1, "FocusDown", kBackward},
    {"Left", "\xE2\x86\x90", "", "Horizontal", -1, "FocusLeft", kLeft},
    {"a", "A", "", "Horizontal", -1, "FocusLeft", kLeft},
    {"PadDPadLeft", "d-pad left", "", "Horizontal", -1, "FocusLeft", kLeft},
    {"Right", "\xE2\x86\x92", "", "Horizontal", 1, "FocusRight", kRight},
    {"d", "D", "", "Horizontal", 1, "FocusRight", kRight},
    {"PadDPadRight", "d-pad right", "", "Horizontal", 1, "FocusRight", kRight},
    // On foot the arrows walk as the on-screen buttons do; turning is a look to the side.
    {"q", "Q", "", "Mouse X", -1, "", kLookLeft},
    {"e", "E", "", "Mouse X", 1, "", kLookRight},
    // The on-foot side steps hold the axes their buttons hold.
    {"z", "Z", "", "Fire2", 1, "", kStrafeLeft},
    {"c", "C", "", "Fire1", 1, "", kStrafeRight},
    {"h", "H", "Horn", "", 0, "", kHorn},
    {"PadY", "Y", "Horn", "", 0, "", kHorn},
    {"Space", "Space", "Jump", "", 0, "", kBrake},
    {"PadX", "X", "Jump", "", 0, "", kBrake},
    {"Tab", "Tab", "", "", 0, "FocusNext", kNext},
    // On foot the shoulders step aside instead (UiState: FocusScope::shouldersStep).
    {"PadRightShoulder", "RB", "", "", 0, "ShoulderNext", kNext},
    {"PadLeftShoulder", "LB", "", "", 0, "ShoulderPrevious", kPrevious},
    {"PadRightShoulder", "RB", "", "Fire1", 1, "", kStrafeRight},
    {"PadLeftShoulder", "LB", "", "Fire2", 1, "", kStrafeLeft},
};

constexpr PadAxisBinding kPadAxes[] = {
    {"LeftY", "left stick", "Vertical", 1, kForward},  {"RightTrigger", "right trigger", "Vertical", 1, kAccelerate},
    {"LeftY", "left stick", "Vertical", 1, kBackward}, {"LeftTrigger", "left trigger", "Vertical", -1, kBrakeAndReverse},
    {"LeftX", "left stick", "Horizontal", 1, kLeft},   {"LeftX", "left stick", "Horizontal", 1, kRight},
    {"RightX", "right stick", "Mouse X", 1, kLook},    {"RightY", "right stick", "Mouse Y", 1, kLook},
};

// Tells gamepad rows from keyboard rows by the name's first three letters, case included: "PadA"
// is a pad button, "KeypadEnter" is a keyboard key. A new pad key needs this prefix or it would
// appear in the keyboard hints and column.
bool isPad(const char* key) { return std::strncmp(key, "Pad", 3) == 0; }

std::string shortest(const std::vector<const char*>& labels) {
    const char* best = nullptr;
    for (const char* l : labels)
        if (!best || std::strlen(l) < std::strlen(best)) best = l;
    return best ? best : "";
}

// Appends a label to a comma-separated cell. The check for an earlier entry matters where one
// control has two rows under one action: "right stick" is listed for both look axes but is shown
// once.
void addOnce(std::string& cell, const char* label) {
    const std::string l = label;
    if (cell == l || cell.find(l + ", ") == 0 || cell.find(", " + l) != std::string::npos) return;
    cell += cell.empty() ? l : ", " + l;
}

}  // namespace

// The span points at a constant table with static storage, so it stays valid for the whole run and
// callers may keep it.
std::span<const KeyBinding> keyBindings() { return kKeys; }
std::span<const PadAxisBinding> padAxisBindings() { return kPadAxes; }

std::string keyHintForAxis(const std::string& axis, float value) {
    std::vector<const char*> labels;
    for (const KeyBinding& k : kKeys)
        if (!isPad(k.key) && axis == k.axis && k.value * value > 0) labels.push_back(k.label);
    return shortest(labels);
}

std::string keyHintForButton(const std::string& button) {
    std::vector<const char*> labels;
    for (const KeyBinding& k : kKeys)
        if (!isPad(k.key) && button == k.button) labels.push_back(k.label);
    return shortest(labels);
}

// Pad keys count here, unlike in the hints: Escape, PadB and PadStart all return true.
bool isBackKey(const std::string& key) {
    for (const KeyBinding& k : kKeys)
        if (key == k.key && std::strcmp(k.button, "Cancel") == 0) return true;
    return false;
}

std::string controlsTable() {
    struct Row {
        std::string action, keyboard, pad;
    };
    std::vector<Row> rows;
    // Finds the row for an action or appends an empty one. The reference lasts only until the next
    // append may move the rows, so it is used at once and not kept.
    auto rowFor = [&](const char* action) -> Row& {
        for (Row& r : rows)
            if (r.action == action) return r;
        rows.push_back({action, "", ""});
        return rows.back();
    };
    for (const KeyBinding& k : kKeys) addOnce(isPad(k.key) ? rowFor(k.action).pad : rowFor(k.action).keyboard, k.label);
    // Runs after the keys, so sticks join rows that exist already: the walk forward row has "d-pad
    // up" and becomes "d-pad up, left stick". Actions only a stick or trigger has, such as looking
    // around, land at the end.
    for (const PadAxisBinding& a : kPadAxes) addOnce(rowFor(a.action).pad, a.label);
    std::string out = "| action | keyboard | gamepad |\n|---|---|---|\n";
    // Cells are written unescaped, so a label or action must not contain a vertical bar.
    for (const Row& r : rows) out += "| " + r.action + " | " + r.keyboard + " | " + r.pad + " |\n";
    return out;
}

}  // namespace cs
