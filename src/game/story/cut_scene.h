#pragma once
// The intro story: a timed run of typed story and tutorial lines while staged objects come and
// go, then the way back to the main menu. A skip button appears after a visible countdown; its
// panel freezes the story and offers to leave it or go on.
#include <string>

#include "engine/object.h"
#include "engine/ui.h"

namespace cs {

class CutScene : public Component {
public:
    static Ref<CutScene> instance;

    Ref<Object> skipBtn;
    Ref<Label> ShowskipBtn;
    Ref<Object> attachButton;
    Ref<Object> garbagebin;
    Ref<Object> dumpYard;
    Ref<Object> truckbin;
    Ref<Object> cam;
    Ref<Object> loading;
    Ref<Object> loadingText;
    Ref<Object> loadingPanel;
    Ref<Object> SoundMAnager;
    std::string str;
    Ref<Object> SkipVideoPanel;
    RefList<Object> Sound;
    Ref<Object> MAinSound;

    void onCreate() override;
    void onStart() override;

    Sequence showText();
    Sequence waitforButton();
    void SkipBtn();
    void RemovePanel();
    void Continue();
    void Suggest();
    void NewBanner();
    void NewInterstial();

private:
    void type(const std::string& line);
    // The sound service's music, lowered under the story.
    void setServiceMusicVolume(float v);
    void toMainMenu();
};

}  // namespace cs
