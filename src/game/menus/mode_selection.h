#pragma once
// The mode-selection panel: free mode goes straight to play, career and parking open the garage
// first; the side games start by scene name.
#include <string>

#include "engine/object.h"

namespace cs {

class ModeSelection : public Component {
public:
    Ref<Object> modeSelection_pannel;
    // The panel the back button returns to.
    Ref<Object> item_selection;
    Ref<Object> level_selection;
    Ref<Object> loaidng;
    Ref<Object> gerage;
    Ref<Object> MainPanel;

    void modeSelection(int val);
    void show_ModeSelection();
    void backFrom_ModeSelection();
    void GetName(const std::string& Name);
    void ChaseGame();
    void ZigZagGame();
    void NewInterstial();

private:
};

// Shows the career or the parking level list, whichever the mode selection chose, each time its
// object is shown.
class Mode : public Component {
public:
    Ref<Object> carrer_level;
    Ref<Object> parking_level;

    void onEnable() override;
};

// Once its panel is shown, the next main-menu start opens on the main-menu panel again.
class ModeEnable : public Component {
public:
    void onEnable() override;
};

}  // namespace cs
