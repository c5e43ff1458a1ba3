#pragma once
// The zigzag mini game: the vehicle runs by itself along a road built ahead of it in straight
// runs and right-angle turns, and every tap switches it between the two road directions.
// Pickups score; every `levelUpEveryScore` points the whole game clock runs faster. The run ends
// when the vehicle dies (game over) or reaches `scoreToWin` (victory). The vehicle's motion and
// death come from the zigzag kit.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ref.h"
#include "game/core/saved_keys.h"
#include "services/kit_support.h"

namespace cs {

class ZIRGameController : public Component {
public:
    struct ItemDrop {
        Ref<Object> droppedObject;  // template; an empty one leaves its pieces bare
        int32_t dropChance = 1;
    };

    Ref<Object> cameraObject;
    RefList<Object> playerObjects;
    int32_t currentPlayer = 0;
    std::string turnButton = "Submit";
    Ref<Object> groundObject;
    RefList<Object> groundDetails;
    float detailsOffset = 4;
    Ref<Object> nextRoadSection;
    float turnDirection = 0;
    std::vector<float> turnDirections{0, 90};
    int32_t turnDirectionIndex = 0;
    float roadDirection = 0;
    bool previousWasATurn = false;
    int32_t defaultRoadSize = 2;
    Ref<Object> roadStraight;
    Ref<Object> roadTurn;
    glm::vec2 roadSectionLength{0, 5};
    int32_t precreateRoads = 20;
    std::vector<ItemDrop> itemDrops;
    RefList<Object> itemDropList;
    float itemDropOffset = 0.5f;
    int32_t score = 0;
    Ref<Object> scoreText;
    std::string scoreTextSuffix = "$";
    int32_t highScore = 0;
    int32_t scoreToWin = 0;
    std::string moneyKey = keys::Money.name;
    float gameSpeed = 1;
    int32_t levelUpEveryScore = 500;
    int32_t increaseCount = 0;
    float levelUpSpeedIncrease = 0.1f;
    std::vector<std::string> levelUpMessages;
    Ref<Object> messageObject;
    Ref<Object> gameCanvas;
    Ref<Object> pauseCanvas;
    Ref<Object> gameOverCanvas;
    Ref<Object> victoryCanvas;
    bool isGameOver = false;
    std::string mainMenuLevelName = "MainMenu";
    std::string soundLevelUp;
    std::string soundGameOver;
    std::string soundVictory;
    std::string soundSourceTag = "GameController";
    bool isPaused = false;

    ZIRGameController();

    void onCreate() override;
    void onStart() override;
    void update() override;
    void lateUpdate() override;
    void describe(nlohmann::json& out) const override;

    void createSection(int sectionCount);
    void TurnPlayer();
    void ChangeScore(int changeValue);
    void LevelUp();
    void LevelUpEffect();
    void Pause();
    void Unpause();
    void GameOver(float delay);
    void Victory();
    void Restart();
    void MainMenu();
    void SetPlayer(int playerNumber);
    void NewSmallBanner();

    // The vehicle in use; null once it is gone.
    Object* currentVehicle() const;

private:
    bool pausedLastFrame_ = false;  // isPaused as the last frame's update left it

    Sequence gameOverSequence(float delay);
    void showResult(const Ref<Object>& screen);
    void buildStraightRun();
    void buildTurn();
    void placeDetail(const Object& piece);
};

}  // namespace cs
