#pragma once
// The consent screen, the game's first scene: asks once whether the player accepts the privacy
// terms. An accepted answer is remembered and later starts pass straight on; a refusal quits
// and leaves the question open for the next start.
#include "engine/object.h"

namespace cs {

class GDPR : public Component {
public:
    Ref<Object> mainPanel;

    void onStart() override;

    void onYesClick();
    void onNoClick();
    void onPLClick();
    void loadScene();
};

}  // namespace cs
