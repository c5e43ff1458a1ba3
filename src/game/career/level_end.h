#pragma once
// The screen after every career level and free-mode game: the won or lost panel, the pay into
// the coin balance, the next career level opened, extra coins by rewarded video, and the ways
// out (next level, retry, home, modes, a random side mode), each behind a 10 s loading cover
// while an interstitial is offered.
#include <cstdint>

#include "engine/object.h"
#include "engine/ui.h"
#include "game/ads/reward_targets.h"

namespace cs {

class level_end : public Component, public LevelEndRewardTarget {
public:
    // The live screen; one left behind by an earlier scene reads as none.
    static Ref<level_end> Instance;

    Ref<Object> level_complete;
    Ref<Object> level_fail;
    Ref<Object> loading;
    Ref<Label> t_coin;
    Ref<Label> t_rewarded;
    Ref<Label> t_totalCoins;
    int32_t sl = 0;
    int32_t hl = 0;
    int32_t i_mode = 0;
    int32_t i_total = 0;
    int32_t i_level = 0;
    Ref<Label> t_levelc;
    Ref<Label> t_levelf;
    Ref<Object> rewardPanelText;
    Ref<Object> Ad_not_available;
    Ref<Object> rewardPanel;
    Ref<Object> levelPanel;
    Ref<Object> watchVideoBtn;
    // Hidden after the last career level, which has no next level to go to.
    Ref<Object> next_btn;

    void onCreate() override;
    void onStart() override;

    void level_comp();
    void unlock();
    void next();
    void LoadHome();
    void retry();
    void menu();
    void Mode();
    void NewMode();
    // After the cover: 2 the level (or the next), 1 the main menu, 3 a drawn mini game.
    void moveOn(int index);
    void doubleReward();
    void doubleRewardNew();
    void close();
    Sequence waitforReward();
    void NewBanner();
    void NewInterstial();

    void startWaitforReward() override { start(waitforReward()); }

private:
    void leave(int index, const char* event, bool isNext = false);
    void askRewardedVideo(int32_t kind);
};

}  // namespace cs
