#pragma once
// The "Loading" scene's screen: a short stop on the way from a mini game back to the menus, so
// the mini game's scene is gone before the heavy main menu is built.
#include <string>

#include "engine/object.h"

namespace cs {

class LoadingScreen : public Component {
public:
    std::string nextScene = "Main_menu screen";
    float seconds = 1.5f;  // of real time: a frozen clock left by a mini game must not hold it

    void update() override;

private:
    float shown_ = 0;
    bool loading_ = false;
};

}  // namespace cs
