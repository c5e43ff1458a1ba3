#pragma once
// The gameplay scene's screen layer: level number, the instruction panel's OK button, and the
// pause menu (resume, retry, home) with its 10 s loading cover and interstitial offer.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"

namespace cs {

class playUI : public Component {
public:
    Ref<Object> pause_panel;
    Ref<Object> instructional_panel;
    Ref<Object> loading;
    int32_t control = 0;
    int32_t i_level = 0;
    Ref<Label> t_level;
    int32_t i_mode = 0;

    void onStart() override;
    // Back from a full-screen ad while paused: the ad ran the clock as it closed.
    void onFocus(bool foreground) override;

    void pause();
    void resume();
    void retry();
    void menu();
    void loadCurrent();
    void press_ok();
    void NewInterstial();
    // After the cover: 3 back to play, 2 the level again, 1 the main menu.
    void moveOn(int index);

private:
    void leavePause(int index, const char* event);
    // Paused and not yet leaving the pause (Resume, Retry or Home start the cover).
    bool paused_ = false;
};

// A label that types a fixed text over and over.
class Instruction : public Component {
public:
    Ref<Label> uiText;
    std::string textEntered;
    std::vector<std::string> textEnteredSplit;  // one character each
    std::vector<std::string> textToPrintSplit;  // typed so far; empty cells are the zero character
    bool isPrinting = false;
    float charPrintDelay = 0.05f;

    void onStart() override;
    void update() override;
    // A pass cut short by hiding the label starts over when it is shown again.
    void onDisable() override { isPrinting = false; }

private:
    Sequence pass();
    std::string joined() const;
};

}  // namespace cs
