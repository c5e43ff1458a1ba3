#pragma once
// The car-chase kit: cars that drive forward by themselves with health, obstacles and pickups,
// a spawner that fills the road around the player's car, the car shop and the health bar.
// It knows its host game only through ChaseHost, a component on the object tagged
// "GameController": which car is the player's, and which car the shop chose. Game over reaches
// the host as its operation "GameOver" called by name.
//
// Contacts go through the physics layer: each car is a kinematic body with a trigger volume
// around it, obstacles and pickups are trigger volumes.
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ref.h"
#include "engine/ui.h"
#include "services/kit_support.h"

namespace cs {

class ChaseCar;

class ChaseHost {
public:
    virtual ~ChaseHost() = default;
    // The car the others chase; null before a run or once it is gone.
    virtual ChaseCar* chasedCar() const = 0;
    // The shop chose this car (a template) to play with.
    virtual void carChosen(ChaseCar& car) = 0;
};

// The host on the object tagged hostTag, or null.
ChaseHost* findChaseHost(const World& world, const std::string& hostTag = "GameController");

class ChaseCar : public Component {
public:
    float speed = 14;       // units per second of game time
    float turnSpeed = 140;  // degrees per second at full steering
    float health = 3;
    float healthMax = 3;
    float crashDamage = 1;    // health another car loses when it touches this one
    Ref<Object> deathEffect;  // template created where the car is removed
    std::string hostTag = "GameController";
    // What the player's car does when its last health goes.
    float gameOverDelay = 1.2f;
    float deathTimeScale = 0.5f;

    ChaseCar();

    // Steering: -1 full left .. +1 full right; cars other than the player's steer themselves.
    void Rotate(float direction);
    void ChangeHealth(float changeValue);
    float steering() const { return direction_; }
    bool isPlayer() const;
    bool dead() const { return dead_; }

    void onStart() override;
    void update() override;
    void onTriggerEnter(Object& other) override;
    void describe(nlohmann::json& out) const override;

private:
    void die();
    ChaseHost* host() const;
    float direction_ = 0;
    bool dead_ = false;
    mutable Ref<Object> hostObject_;
};

// Takes health off any car that drives into it.
class ChaseObstacle : public Component {
public:
    float damage = 1;
    bool removeOnHit = false;
    Ref<Object> hitEffect;  // template created where it was hit
    void onTriggerEnter(Object& other) override;
};

// Calls an operation of the object tagged targetTag by name when the player's car touches it,
// then goes away.
class ChasePickup : public Component {
public:
    std::string functionName = "ChangeScore";
    std::string targetTag = "GameController";
    int32_t value = 100;
    std::string touchTag = "Player";
    Ref<Object> pickupEffect;
    std::string sound;  // played once on the target's audio source
    void onTriggerEnter(Object& other) override;
};

// Removes its object after `lifetime` seconds of game time (effects, messages).
class ChaseEffect : public Component {
public:
    float lifetime = 1;
    void onStart() override;
};

// Creates chasers, obstacles and pickups around the chased car while `spawning` is set, and
// clears away what the car has left far behind.
class ChaseSpawner : public Component {
public:
    struct Kind {
        RefList<Object> templates;  // one of them is drawn for each spawn
        float interval = 3;         // seconds of game time between spawns
        int maxAlive = 4;
        float minDistance = 30;
        float maxDistance = 45;
        float spread = 180;    // degrees either side of the car's heading
        bool faceCar = false;  // turned toward the car (chasers), else at a random heading
        // Engine-managed.
        float timer = 0;
        RefList<Object> alive;
    };

    bool spawning = false;
    std::vector<Kind> kinds;
    float despawnDistance = 90;

    void update() override;
    void describe(nlohmann::json& out) const override;
};

// The car shop: the cars on offer, which one is current, and what they cost in the mini-game
// money. Lock states and the current car are saved; selecting an unlocked car hands it to the
// host, which starts the run with it.
class ChaseShop : public Component {
public:
    struct ShopItem {
        Ref<Object> itemIcon;   // the car model (a template carrying ChaseCar)
        int32_t lockState = 0;  // 1 unlocked
        int32_t price = 1000;
        std::string title;
        std::string saveKey;  // where its lock state is kept; empty keeps it in the scene only
    };

    std::vector<ShopItem> items;
    int32_t currentItem = 0;
    std::string currentItemKey = "CurrentCar";
    std::string moneyKey = "Money";
    std::string hostTag = "GameController";
    // Display, each optional.
    Ref<Label> itemText;
    Ref<Label> priceText;
    Ref<Label> moneyText;
    Ref<Object> buyButton;
    Ref<Object> selectButton;

    void nextItem();
    void previousItem();
    // Unlocks the current car when the money covers its price.
    bool buyItem();
    // Hands the current car to the host when it is unlocked; true when it did.
    bool selectItem();
    void refresh();

    void onEnable() override;
    void describe(nlohmann::json& out) const override;

private:
    void loadLocks();
};

// Shows the chased car's health as the fill of the image on its object.
class ChaseHealthBar : public Component {
public:
    std::string hostTag = "GameController";
    void lateUpdate() override;
};

}  // namespace cs
