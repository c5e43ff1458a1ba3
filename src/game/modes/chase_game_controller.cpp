/*
 * Runs one chase round from the start screen to the payout. onCreate picks a template car,
 * StartGame replaces it with a live copy and starts the scoring, and update and lateUpdate then
 * steer the car and bring camera, map and ground along. Input from the wheel, the buttons and
 * ChaseAxisSteering ends in playerDirection, which update hands to the car. gameStarted,
 * startDelay and isGameOver decide whether a frame steers at all, and GameOver settles the money
 * and the high score after its delay.
 */
#include "game/modes/chase_game_controller.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/visual.h"
#include "game/ads/admob_ads_manager.h"
#include "game/ads/screen_flow.h"
#include "game/core/analytics_events.h"
#include "game/core/saved_keys.h"

namespace cs {

namespace {

// Turns from a toward b along the shorter way by the fraction t (0..1).
float lerpAngle(float a, float b, float t) {
    // From 350 to 10 the raw difference is -340, which becomes 20, so the turn passes through 0.
    // From 10 to 350 it is 340, which becomes -20. The result may lie outside 0 to 360.
    float delta = std::fmod(b - a, 360.f);
    if (delta < 0) delta += 360.f;
    if (delta > 180.f) delta -= 360.f;
    return a + delta * std::clamp(t, 0.f, 1.f);
}

// A missing root, child or label ends the lookup quietly, so a canvas without these texts still
// works.
void setChildText(const Ref<Object>& root, const char* base, const char* name, const std::string& text) {
    Object* r = root.get();
    Object* b = r ? r->child(base) : nullptr;
    Object* l = b ? b->child(name) : nullptr;
    if (Label* label = l ? l->get<Label>() : nullptr) label->setText(text);
}

}  // namespace

// Registers the handlers under message names, converting each argument to the type its method
// takes; StartGame ignores its argument.
ECCGameController::ECCGameController() {
    publish("ChangeScore", [this](const MessageArg& a) { ChangeScore(messageInt(a)); });
    publish("ChangeHealth", [this](const MessageArg& a) { ChangeHealth(messageFloat(a)); });
    publish("GameOver", [this](const MessageArg& a) { GameOver(messageFloat(a)); });
    publish("StartGame", [this](const MessageArg&) { StartGame(); });
}

void ECCGameController::onCreate() {
    // Pause stops the clock and Restart loads the scene without starting it again, so a new run
    // has to do so here.
    engine().clock().setTimeScale(1);
    if (ChaseShop* shop = shopMenu.get()) {
        shop->currentItem = engine().state().getInt(shop->currentItemKey, shop->currentItem);
        // The run starts with the first car unless the shop hands over another.
        if (!shop->items.empty()) playerObject = componentOf<ChaseCar>(shop->items.front().itemIcon);
    }
}

void ECCGameController::onStart() {
    SavedState& saved = engine().state();
    keys::unlock_Zigzag_Mode.set(saved, 1);
    // Adding 0 leaves the score alone but writes it to the label.
    ChangeScore(0);
    if (ChaseShop* shop = shopMenu.get()) shop->object().setActive(false);
    setActive(gameOverCanvas, false);
    setActive(pauseCanvas, false);
    setActive(gameCanvas, false);
    // The best score is kept per scene, so the key is built from the active scene's name.
    highScore = keys::chaseHighScore(engine().activeScene()).get(saved);
    if (Object* s = engine().world().findWithTag(soundSourceTag)) soundSource = s;
    if (Slider* wheel = steeringWheel.get()) wheel->object().setActive(false);

    screen::offerBanner(*this, &ECCGameController::NewSmallBanner);
    screen::preloadInterstitial();
    logEventOnline(engine(), "ChaseGame_Start");
}

void ECCGameController::StartGame() {
    setActive(startCanvas, false);
    // A second start (the shop and the start button in one frame) would put two cars in play.
    if (gameStarted) return;
    // Until now playerObject points at a template. It is redirected to the copy, so steering,
    // health and camera act on the car in play and the template stays unchanged.
    if (ChaseCar* tmpl = playerObject.get()) {
        if (Object* copy = instantiate(&tmpl->object())) {
            playerObject = copy->get<ChaseCar>();
            copy->setTag("Player");
        }
    }
    if (ChaseSpawner* spawner = object().get<ChaseSpawner>()) spawner->spawning = true;
    setActive(gameCanvas, true);
    instantiate(readyGoEffect);
    gameStarted = true;
    // The delay is passed by value because update counts startDelay down meanwhile. With the
    // defaults the first point comes after 1 s and another follows each second; a rate of 0 or
    // less starts no scoring.
    if (scorePerSecond > 0) start(scoreEverySecond(startDelay));
}

Sequence ECCGameController::scoreEverySecond(double firstDelay) {
    co_await seconds(firstDelay);
    for (;;) {
        ScorePerSecond();
        co_await seconds(1);
    }
}

// The comparisons are strict: 0.5 turns to side 1, -0.5 to side -1, and exactly 0.3 still drives
// straight.
void ECCGameController::SteeringWheel(float value) { TurningSide(value > 0.3f ? 1 : (value < -0.3f ? -1 : 0)); }

void ECCGameController::carChosen(ChaseCar& car) {
    // Must come before StartGame, which copies whatever car playerObject points at.
    playerObject = &car;
    StartGame();
}

void ECCGameController::update() {
    if (!gameStarted) return;
    // The frame that uses up the delay still returns, so steering begins one frame later.
    if (startDelay > 0) {
        startDelay -= engine().clock().deltaTime();
        return;
    }
    // The keys of the start, pause and game-over screens are their panels' (the scene's focus
    // scopes), as for every other screen.
    if (isGameOver) return;
    if (ChaseCar* car = playerObject.get()) {
        car->Rotate(playerDirection);
        if (wrapAroundGameArea) {
            Object& o = car->object();
            glm::vec3 p = o.position();
            // The area is centred on the origin, and gameArea.y measures along z. With a width of
            // 10, a car at x 5.2 comes back in at -4.8.
            if (p.x > gameArea.x * 0.5f) p.x -= gameArea.x;
            if (p.x < -gameArea.x * 0.5f) p.x += gameArea.x;
            if (p.z > gameArea.y * 0.5f) p.z -= gameArea.y;
            if (p.z < -gameArea.y * 0.5f) p.z += gameArea.y;
            o.setPosition(p);
        }
    }
}

void ECCGameController::lateUpdate() {
    // Only the car is checked, not gameStarted, so the camera also follows the template before a
    // run starts.
    const ChaseCar* car = playerObject.get();
    if (!car) return;
    const Object& c = car->object();
    const glm::vec3 at = c.position();
    if (Object* holder = cameraHolder.get()) {
        holder->setPosition(at);
        if (cameraRotate > 0) {
            // Each frame closes part of the remaining angle: 0.02 s at a cameraRotate of 5 closes
            // a tenth. The fraction is capped at 1, so a long frame cannot overshoot the car's
            // heading.
            const float h = lerpAngle(holder->euler().y, c.euler().y, engine().clock().deltaTime() * cameraRotate);
            holder->setEuler({0, h, 0});
        }
    }
    if (Object* map = miniMap.get()) map->setPosition(at);
    if (Object* ground = groundObject.get()) {
        // The ground stays under the car, so it never runs out; shifting the texture by the car's
        // position is what shows movement. At a speed of -0.4, an x of 10 gives an offset of -4.
        ground->setPosition(at);
        if (MeshRenderer* mesh = ground->get<MeshRenderer>(); mesh && !mesh->materials.empty() && mesh->materials[0])
            mesh->materials[0]->textureOffset = glm::vec2(at.x, at.z) * groundTextureSpeed;
    }
}

// The side holds until the next call, so letting go of a steering control has to send 0.
void ECCGameController::TurningSide(int side) { playerDirection = static_cast<float>(side); }

void ECCGameController::ChangeHealth(float changeValue) {
    if (ChaseCar* car = playerObject.get()) car->ChangeHealth(changeValue);
}

void ECCGameController::ChangeScore(int changeValue) {
    score += changeValue;
    setText(scoreText, std::to_string(score));
    if (SimpleAnimation* anim = componentOf<SimpleAnimation>(scoreText)) anim->play();
}

void ECCGameController::ScorePerSecond() { ChangeScore(scorePerSecond); }

void ECCGameController::Pause(bool showMenu) {
    // A run that is over has nothing to pause: its game-over screen is on the way, and a pause
    // now would leave that screen over a stopped clock.
    if (isGameOver) return;
    isPaused = true;
    screen::showInterstitial();
    // Without the menu the clock still stops, but the game canvas stays up.
    if (showMenu) {
        setActive(pauseCanvas, true);
        setActive(gameCanvas, false);
    }
    engine().clock().setTimeScale(0);
}

void ECCGameController::Unpause() {
    isPaused = false;
    engine().clock().setTimeScale(1);
    setActive(pauseCanvas, false);
    setActive(gameCanvas, true);
    logEventOnline(engine(), "ChaseGame_Resume");
}

void ECCGameController::GameOver(float delay) { start(gameOverSequence(delay)); }

Sequence ECCGameController::gameOverSequence(float delay) {
    // Set before the wait, so steering and Pause are shut off during the delay.
    isGameOver = true;
    co_await seconds(delay);
    setActive(pauseCanvas, false);
    setActive(gameCanvas, false);
    SavedState& saved = engine().state();
    SavedState::Group settled(saved);  // the pay and the high score land together
    // The score is read after the delay, so points gained during it are paid as well.
    saved.addInt(moneyKey, score);
    if (Object* screen = gameOverCanvas.get()) {
        screen->setActive(true);
        setChildText(gameOverCanvas, "Base", "TextScore", "SCORE " + std::to_string(score));
        // An equal score is no new record and writes nothing.
        if (score > highScore) {
            highScore = score;
            keys::chaseHighScore(engine().activeScene()).set(saved, highScore);
        }
        setChildText(gameOverCanvas, "Base", "TextHighScore", "HIGH SCORE " + std::to_string(highScore));
        AudioSource* source = componentOf<AudioSource>(soundSource);
        if (source && !soundGameOver.empty()) {
            // Resets whatever pitch the shared source was left with, so the sound plays at its
            // normal speed.
            source->pitch = 1;
            source->playOneShot(soundGameOver);
        }
    }
}

void ECCGameController::Restart() {
    screen::showInterstitial();
    logEventOnline(engine(), "ChaseGame_Restart");
    engine().loadScene(engine().activeScene());
}

void ECCGameController::MainMenu() { engine().loadScene(mainMenuLevelName); }

void ECCGameController::Homebtn() {
    // Saved before the load so that the menu scene finds it; the splash and ModeEnable set the
    // same key back to 0.
    keys::gameplay_intro.set(engine().state(), 1);
    screen::showInterstitial();
    logEventOnline(engine(), "ChaseGame_Home");
    engine().loadScene("Main_menu screen");
}

void ECCGameController::newMode() { start(newModeSequence()); }

// Draws a scene position once a second until it differs from the current one. If the current scene
// has no position, the first draw is taken.
Sequence ECCGameController::newModeSequence() {
    const auto here = engine().scenePosition(engine().activeScene());
    for (;;) {
        co_await seconds(1);
        randomScene = engine().random().range(8, 11);
        if (!here || randomScene != *here) break;
    }
    engine().loadScene(randomScene);
}

void ECCGameController::NewSmallBanner() { screen::showBanner(); }

void ECCGameController::describe(nlohmann::json& out) const {
    out["score"] = score;
    out["highScore"] = highScore;
    out["gameStarted"] = gameStarted;
    out["startDelay"] = startDelay;
    out["isPaused"] = isPaused;
    out["isGameOver"] = isGameOver;
    out["playerDirection"] = playerDirection;
}

void ChaseAxisSteering::update() {
    const float v = engine().input().axis(axisName);
    const int side = v > deadZone ? 1 : (v < -deadZone ? -1 : 0);
    // A held axis sends nothing more, while its return to the centre counts as a change and sends
    // a single 0 that straightens the car.
    if (side == last_) return;
    last_ = side;
    controller.with([side](ECCGameController& c) { c.TurningSide(side); });
}

}  // namespace cs
