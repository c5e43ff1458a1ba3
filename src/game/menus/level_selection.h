#pragma once
// The level-selection panel: opens or locks the career and parking level buttons from the saved
// progress, offers the next locked career level for a rewarded video, and starts the chosen level.
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "game/ads/reward_targets.h"
#include "game/core/saved_keys.h"

namespace cs {

class level_selection : public Component, public LevelSelectionRewardTarget {
public:
    // The first copy created; later copies leave it in place.
    static Ref<level_selection> Instance;

    // Career button i stands for level i + 1; the marks are indexed alike.
    RefList<Object> level_btn;
    RefList<Object> lock_btns;
    RefList<Object> clear_btns;
    RefList<Object> WatchAd_btns;
    RefList<Object> parkinglevel_btn;
    RefList<Object> parkinglock_btns;
    Ref<Object> loading;
    Ref<Object> level_selection_pannel;
    Ref<Object> mode_selection_pannel;
    Ref<Object> Text_Ad;
    int32_t hl = 0;
    int32_t parhl = 0;

    void onCreate() override;
    void onStart() override;

    void set_btn() override;
    void parkingset_btn();
    void level_select(int level_no);
    void parkinglevel_select(int level_no);
    void Reward_Level();
    void back_from_levelSelection();
    void NewInterstial();

private:
    void startLevel(const IntKey& key, int level_no, const char* scene, const std::string& event);
    Sequence noVideoSequence();
};

}  // namespace cs
