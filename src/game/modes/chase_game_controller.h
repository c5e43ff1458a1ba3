#pragma once
// The chase mini game: the player's car drives by itself and is steered left or right while
// chasers, obstacles and pickups come at it; the score grows every second and by pickups, and
// when the car's health is gone the score goes into the mini-game money and the scene's best
// score. Driving, chasing, spawning and the shop come from the chase kit.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/ui.h"
#include "game/core/saved_keys.h"
#include "services/chase_kit.h"
#include "services/kit_support.h"

namespace cs {

class ECCGameController : public Component, public ChaseHost {
public:
    Ref<Object> cameraHolder;
    Ref<Object> miniMap;
    float cameraRotate = 0;
    Ref<ChaseCar> playerObject;
    float playerDirection = 0;
    Ref<Object> groundObject;
    float groundTextureSpeed = -0.4f;
    float startDelay = 1;
    bool gameStarted = false;
    Ref<Object> readyGoEffect;
    int32_t score = 0;
    int32_t scorePerSecond = 1;
    Ref<Object> scoreText;
    std::string moneyKey = keys::Money.name;
    int32_t highScore = 0;
    Ref<ChaseShop> shopMenu;
    Ref<Slider> steeringWheel;
    Ref<Object> gameCanvas;
    Ref<Object> startCanvas;  // the start screen, gone once a run starts
    Ref<Object> pauseCanvas;
    Ref<Object> gameOverCanvas;
    bool isGameOver = false;
    std::string mainMenuLevelName = "StartMenu";
    std::string soundGameOver;
    std::string soundSourceTag = "GameController";
    Ref<Object> soundSource;
    bool isPaused = false;
    glm::vec2 gameArea{10, 10};
    bool wrapAroundGameArea = false;
    int32_t randomScene = 1;

    ECCGameController();

    void onCreate() override;
    void onStart() override;
    void update() override;
    void lateUpdate() override;
    void describe(nlohmann::json& out) const override;

    void StartGame();
    void TurningSide(int side);
    // The steering wheel: past a third of its travel either way it turns that side.
    void SteeringWheel(float value);
    void ChangeHealth(float changeValue);
    void ChangeScore(int changeValue);
    void ScorePerSecond();
    void Pause(bool showMenu);
    void Unpause();
    void GameOver(float delay);
    void Restart();
    void MainMenu();
    void Homebtn();
    void newMode();
    void NewSmallBanner();

    // ChaseHost
    ChaseCar* chasedCar() const override { return playerObject.get(); }
    void carChosen(ChaseCar& car) override;

private:
    Sequence gameOverSequence(float delay);
    Sequence newModeSequence();
    Sequence scoreEverySecond(double firstDelay);
};

// Steering from a named input axis (the keyboard's arrows, a gamepad stick): passes the axis'
// side to TurningSide whenever it changes, so the on-screen steering buttons keep working.
class ChaseAxisSteering : public Component {
public:
    std::string axisName = "Horizontal";
    float deadZone = 0.3f;
    Ref<ECCGameController> controller;
    void update() override;

private:
    int last_ = 0;
};

}  // namespace cs
