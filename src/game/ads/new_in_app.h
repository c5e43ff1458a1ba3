#pragma once
// The main menu's coin panel: shows the coin total on every coin label, offers 200 coins for a
// rewarded video, and holds the menu scenery the main menu shows when it opens on the mode
// selection.
#include <cstdint>

#include "engine/object.h"
#include "engine/ui.h"
#include "engine/visual.h"
#include "game/ads/reward_targets.h"

namespace cs {

class NewInApp : public Component, public CoinPanelRewardTarget {
public:
    // The panel of the main menu that started last.
    static Ref<NewInApp> instance;

    static constexpr int32_t kVideoCoins = 200;

    RefList<Label> coins;
    int32_t totalCoin = 0;
    Ref<Object> rewardedUnavailable;
    Ref<Label> rewardedUnavailableText;
    Ref<Object> Truck;
    Ref<Object> MainCanvas;
    Ref<Object> Garage;
    MaterialPtr Sky_main;

    void onStart() override;

    void callRewardedVideo();
    void RewardedFunc() override;
    void GetCoin(int val);
    void updateCoins();
    // After a grant or a purchase anywhere in the menu: every coin label (this panel holds them
    // all) shows the new balance, not only the one beside the button pressed.
    static void showBalanceEverywhere() {
        instance.with([](NewInApp& coins) { coins.updateCoins(); });
    }
    void url();

private:
    void popup(const char* text);
};

}  // namespace cs
