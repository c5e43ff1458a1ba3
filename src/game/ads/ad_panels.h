#pragma once
// Advertising placed on screens beside the full-screen ads: the loading panel with its medium
// rectangle and loading texts, a plain medium-rectangle panel, the rotating cross-promotion of
// the maker's other games, and the start of the in-game ad placements.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "engine/visual.h"

namespace cs {

class MrecControl : public Component {
public:
    Ref<Slider> slider;
    Ref<Label> LoadingText;
    Ref<Label> precntageText;

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void NewMediumBannerTwo();

private:
    Sequence loadingTexts();
    // The percentage last shown and its text.
    float shownPercent_ = 0;
    std::string percentText_;
};

class SingleMrec : public Component {
public:
    void onEnable() override;
    void onDisable() override;
};

struct CPManager {
    Ref<Image> gamesImages;
    std::string link;
};
struct CPManagerTwo : CPManager {};

// Shared by both cross-promotion panels; each class keeps its own position for the run.
template <class Entry>
class CrossPromotionPanel : public Component {
public:
    std::vector<Entry> cpManger;
    float changeTime = 5;
    float time = 0;
    static int32_t imageCounter;

    void onStart() override {
        time = changeTime;
        ShowCPGame();
    }
    void update() override {
        time -= engine().clock().deltaTime();
        if (time < 0) {
            time = changeTime;
            ShowCPGame();
        }
    }
    void ShowCPGame() {
        if (imageCounter < 0 || static_cast<std::size_t>(imageCounter) >= cpManger.size()) imageCounter = 0;
        for (auto& e : cpManger) e.gamesImages.with([](Image& i) { i.setEnabled(false); });
        if (cpManger.empty()) return;
        cpManger[static_cast<std::size_t>(imageCounter)].gamesImages.with([](Image& i) { i.setEnabled(true); });
        ++imageCounter;
    }
    // Opens the page of the game on display; a second press before the next change steps
    // back once more, and with nothing before the first entry it opens nothing.
    void OpenCPGame() {
        if (imageCounter <= 0) return;
        --imageCounter;
        if (static_cast<std::size_t>(imageCounter) < cpManger.size())
            engine().device().openUrl(cpManger[static_cast<std::size_t>(imageCounter)].link);
    }
};
template <class Entry>
int32_t CrossPromotionPanel<Entry>::imageCounter = 0;

class CrossPromotion : public CrossPromotionPanel<CPManager> {};
class CrossPromotionTwo : public CrossPromotionPanel<CPManagerTwo> {};

class InGameAdInit : public Component {
public:
    Ref<Camera> mainCamera;
    void onStart() override;
    void OnGamePhaseChange(Camera* newCamera);
};

}  // namespace cs
