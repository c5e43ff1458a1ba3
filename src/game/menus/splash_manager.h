#pragma once
// The splash after the consent screen: steps a loading label through its messages, asks for an
// app-open ad at 7 s and opens the main menu at 10 s, on its first panel.
#include "engine/object.h"
#include "engine/ui.h"

namespace cs {

class SplashManager : public Component {
public:
    Ref<Label> LoadingText;

    void onStart() override;

private:
    Sequence appOpenAd();
    Sequence toMainMenu();
    Sequence loadingMessages();
};

}  // namespace cs
