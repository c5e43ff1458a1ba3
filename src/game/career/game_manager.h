#pragma once
// The hub of the "Game_Play" scene: sets up the chosen career level or the free mode from the
// saved selection, types the instruction, runs the countdown and the gameplay-ad sequence,
// and owns the level's weights, capacity, score and completion flag.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ref.h"
#include "engine/ui.h"
#include "engine/visual.h"
#include "game/career/level_table.h"
#include "game/core/gameplay_ads.h"

namespace cs {

class GameManager : public Component {
public:
    static Ref<GameManager> Instance;

    // Shared level values: they outlive the scene (the level-end screen reads them).
    static inline bool& gameAds = GameplayAds::requested;
    static bool is_complete;
    static bool is_time;
    static float i_time;
    static float i_totalWeight;
    static int32_t checkpoint_counter;
    static int32_t trash_counter;
    static int32_t i_score;

    // Scene references, filled by the scene builder.
    Ref<Object> map;
    Ref<Object> garbageStore;
    Ref<Object> player;
    Ref<Object> player_camera;
    RefList<Object> player_poistion;
    RefList<Object> garbageThrowAnim;
    Ref<Object> slowDownText;
    Ref<Object> slider;
    Ref<Object> hookSlider;
    Ref<Object> weightBar;
    Ref<Object> weightText;
    Ref<Object> gameobjectEmpty;
    Ref<Object> gameobjectCollide;
    Ref<Object> DumberAttactButton;
    Ref<Object> DumberDoorOpenButton;
    Ref<Object> DumberDoorCloseButton;
    Ref<Object> DumberDeAttactButton;
    bool is_domperOpen = false;
    bool is_domperplace = false;
    Ref<Object> cargoTruck;
    Ref<Object> cargoTruckCamera;
    RefList<Object> cargoTruck_poistion;
    RefList<Object> vehicle;
    RefList<Object> vehicleCamera;
    RefList<Object> vehicleAnimCamera;
    RefList<Object> vehicleBackDoor;
    RefList<Object> vehicleStoneWaste;
    RefList<Object> garbageDropPoints;
    RefList<Object> vehicleTrash;
    RefList<Object> vehicleHook;
    Ref<Object> allTrashBox;
    RefList<Object> freeMode_vehicle_position;
    Ref<Object> freeMode_level;
    RefList<Object> freeMode_player_position;
    RefList<Object> mode_2_vehicle_position;
    RefList<Object> mode_2_levels;
    RefList<Object> mode_2_level3;
    Ref<Object> pressBtn;
    Ref<Object> time_bar;
    Ref<Object> ok_btn;
    RefList<Object> personButton;
    RefList<Object> vehicleButton;
    RefList<Object> garbageTrashOnRoad;
    RefList<Object> garbageTrashOnTruck;
    RefList<Object> l1_checkPoint;
    int32_t i_level = 0;
    int32_t i_mode = 0;
    int32_t garbageDropSliderCounter = 0;
    Ref<Object> tautorial_bar;
    Ref<Object> t_tautorail;
    RefList<Object> truck1_stone;
    RefList<Object> truck2_stone;
    int32_t stone_counter = 0;
    int32_t truckCapacity = 0;
    float current_garbageWeight = 0;
    float weight_colleted = 0;
    bool is_stop = false;
    int32_t i_selectTruck = 0;
    std::string str;
    std::string str2;
    int32_t str_l = 0;
    std::vector<MaterialPtr> mats;
    std::vector<MaterialPtr> car1_mat;
    std::vector<MaterialPtr> car2_mat;
    RefList<Object> car1_body;
    RefList<Object> car2_body;
    Ref<Object> Adload;
    Ref<Label> CoinText;
    Ref<Object> Reward_Not;
    RefList<Object> Reward_Items;
    RefList<Object> Reward_Items_truck;
    RefList<Object> Reward_Items_truck2;

    void onCreate() override;
    void onStart() override;
    void update() override;
    void onDestroy() override;

    void common();
    void showString();
    void showOK();
    void change_color();
    void setSystem();
    void NewBanner();
    void LoadNext();
    void skipAds();
    Sequence gamePlayAd();
    void Give_Reward(int index);

    // Pickup and unloading.
    void SliderFunctionHook();
    Sequence ShowHookSlider();
    void SliderFunctionTruck();
    Sequence ChangeCam();

    // On foot and at the wheel.
    void changePersonToVehicleControl();
    void pressButtonForStop();
    void ResetPosition();
    void ReloadVehicle();
    void RepairCar();
    void resetPlayer();

    // The weight panel's text: collected weight, a slash, the target.
    void showWeight(float collected);

private:
    void setUpCareerLevel(const CareerLevel& level);
    void setUpFreeMode();

    // The clock's and the coins' last texts, so a frame that changes neither formats nothing.
    int timeSecond_ = 0;
    std::string timeText_;
    int32_t cashShown_ = 0;
    std::string cashText_;
};

}  // namespace cs
