#pragma once
// The main menu's controller: picks the panel that opens first, starts the menu music and the
// banner, keeps the settings and switches between the menu's panels.
#include "engine/object.h"

namespace cs {

class main_UI : public Component {
public:
    // Set by the level-end screen's next-level button: the next menu start opens on the level
    // selection and clears it.
    static bool isFromNext;
};

}  // namespace cs
