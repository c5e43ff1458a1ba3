#pragma once
// The zigzag runner kit: the self-running vehicle, the vehicle shop and the level-loading buttons.
// The vehicle is reached by name: "Turn" (a heading in degrees), "Victory" and "Die". When it
// dies it calls "GameOver" by name on the object tagged "GameController" with its delay.
//
// The vehicle stands on the road through the physics layer: a ray down finds the road pieces'
// colliders; with none below it falls, and once it has fallen far enough it dies. It is a
// kinematic body, so trigger volumes on the road (pickups) see it.
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ref.h"
#include "engine/ui.h"
#include "services/kit_support.h"

namespace cs {

class ZigzagRunner : public Component {
public:
    float speed = 4.5f;     // units per second of game time
    float turnSpeed = 540;  // degrees per second
    float snapAngle = 5;    // the last degrees of a turn are snapped
    float gravity = 25;
    float probeHeight = 0.5f;  // the ground ray starts this far above the vehicle's origin...
    float probeLength = 1.0f;  // ...and reaches this far
    float deathDepth = 4;      // fallen this far below where it started: dead
    float gameOverDelay = 1.5f;
    std::string gameControllerTag = "GameController";
    Ref<Object> deathEffect;
    std::string victoryClip = "victory";  // played on the vehicle's SimpleAnimation

    ZigzagRunner();

    void Turn(float heading);
    void Victory();
    void Die();

    float targetHeading() const { return target_; }
    bool grounded() const { return grounded_; }
    bool won() const { return won_; }

    void onStart() override;
    void update() override;
    void describe(nlohmann::json& out) const override;

private:
    float target_ = 0;
    float startHeight_ = 0;
    float fallSpeed_ = 0;
    bool grounded_ = true;
    bool won_ = false;
    bool dead_ = false;
};

// Sells and selects the vehicles: an item's button selects it when unlocked, or unlocks it for its
// cost in the mini-game money and selects it. The choice is saved for the next run.
class ZigzagShop : public Component {
public:
    struct ShopItem {
        Ref<Object> itemButton;
        int32_t lockState = 0;  // 1 unlocked
        int32_t costToUnlock = 10000;
        std::string saveKey = "Van1Unlock";
    };

    std::vector<ShopItem> items;
    std::string moneyKey = "Money";
    std::string currentKey = "CurrentPlayer";
    Ref<Label> moneyText;

    // True when the item is (now) the chosen one.
    bool selectItem(int index);
    void refresh();

    void onEnable() override;
    void describe(nlohmann::json& out) const override;
};

// A button's loading action: stores 1 under "gameplay_intro", runs the game clock at normal speed,
// plays its sound and loads its scene after its delay; as a restart button it reloads the active
// scene instead and leaves "gameplay_intro" alone.
class ZigzagLevelLoader : public Component {
public:
    std::string levelName;
    bool restart = false;
    float delay = 1;
    std::string sound;
    std::string soundSourceTag = "GameController";

    void load();
};

}  // namespace cs
