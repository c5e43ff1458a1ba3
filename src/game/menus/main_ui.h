#pragma once
// The main menu's controller: picks the panel that opens first, starts the menu music and the
// banner, keeps the settings and switches between the menu's panels.
#include <cstdint>

#include "engine/animation.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace cs {

class level_selection;

class main_UI : public Component {
public:
    // Set by the level-end screen's next-level button: the next menu start opens on the level
    // selection and clears it.
    static bool isFromNext;

    // Panels.
    Ref<Object> loading_panel;
    Ref<Object> main_menu_panel;
    Ref<Object> exit_panel;
    Ref<Object> level_selection_panel;
    Ref<Object> setting_panel;
    Ref<Object> store_pannel;
    Ref<Object> watch_video_panel;
    Ref<Object> daily_reward;
    Ref<Object> daily_reward_landscape;
    Ref<Object> mode_selectionPanel;
    Ref<Object> gerage;
    // Settings widgets. soundOff is the face shown while sound is on.
    Ref<Object> sound_on;
    Ref<Object> soundOff;
    Ref<Slider> slider;
    Ref<Object> selected1;
    Ref<Object> selected2;
    Ref<Object> kmph;
    Ref<Object> mph;
    // The mini-map's faces: north up, or turned with the truck ("MinimapHeadingUp").
    Ref<Object> minimapNorthUp;
    Ref<Object> minimapHeadingUp;
    Ref<SimpleAnimation> scrollAnim;
    int32_t i_cash = 0;

    void onStart() override;

    void play();
    void mode_Set(int val);
    void contrel_set(int control);
    void sound_on_func();
    void sound_off_func();
    void show_sliderVal();
    void change_setting();
    void Set_Unit();
    // North-up or heading-up, as tapping the map in play chooses it.
    void toggleMinimapHeading();
    void show_setting();
    void hide_setting();
    void show_daily_reward();
    void show_store_pannel();
    void back_from_store_pannel();
    void show_WATCHVideoPanel();
    void back_from_watch_video();
    void hideAll();
    void goToGerageShop();
    void BackFromGerageShop();
    void back_from_Shop();
    void back_from_modeSelection();
    void backFromLevelSelection();
    void exit();
    void yes();
    void no();
    void rate_us();
    void more_game();
    void privacy_policy();
    void Mediationdebug();
    void NewBanner();
    void NewInterstial();

private:
    void showMinimapHeading();
    // The unit button's face shows the saved speed unit.
    void showSpeedUnit();
    Sequence revealSequence();
    Sequence scrollSequence();
    void openModeSelectionScenery();
    level_selection* levelSelection() const;
};

}  // namespace cs
