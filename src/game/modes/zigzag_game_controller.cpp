/*
 * Runs the mini game from four sides: road building, per-frame following, scoring and the run's
 * end. onStart fills the drop list, picks the vehicle and lays the first sections; after that
 * lateUpdate adds a section whenever the vehicle comes near nextRoadSection, the end piece that
 * the builders move forward. Score changes go through ChangeScore, which may raise gameSpeed or
 * call Victory. Both endings set isGameOver, which lets one settlement through, then pay the score
 * and open a result screen. gameSpeed remembers the running clock rate while a pause holds the
 * clock at 0.
 */
#include "game/modes/zigzag_game_controller.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/visual.h"
#include "game/ads/admob_ads_manager.h"
#include "game/ads/screen_flow.h"
#include "game/core/analytics_events.h"

namespace cs {

namespace {

// The ground moves with the camera, so its texture is scrolled by this factor for each unit of
// camera x and z; with a fixed offset the surface would seem to travel along with the vehicle.
constexpr float kGroundTextureSpeed = -0.4f;
constexpr float kExtendRoadWithin = 20;

Label* labelAt(const Ref<Object>& root, const char* base, const char* name) {
    Object* r = root.get();
    Object* b = r ? r->child(base) : nullptr;
    Object* l = b ? b->child(name) : nullptr;
    return l ? l->get<Label>() : nullptr;
}

// A template's rotation with its heading replaced.
glm::quat withHeading(const Object& tmpl, float heading) {
    glm::vec3 e = tmpl.euler();
    e.y = heading;
    const glm::vec3 r = glm::radians(e);
    // Yaw, then pitch, then roll, as the engine's Euler angles are applied.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

}  // namespace

// These names are the receiving end of sendMessage: a ZIRBlock with a default touch function, for
// example, finds the object tagged GameController and sends it ChangeScore with 100.
ZIRGameController::ZIRGameController() {
    publish("ChangeScore", [this](const MessageArg& a) { ChangeScore(messageInt(a)); });
    publish("GameOver", [this](const MessageArg& a) { GameOver(messageFloat(a)); });
    publish("LevelUp", [this](const MessageArg&) { LevelUp(); });
    publish("SetPlayer", [this](const MessageArg& a) { SetPlayer(messageInt(a)); });
}

void ZIRGameController::onCreate() { setActive(pauseCanvas, true); }

void ZIRGameController::onStart() {
    SavedState& saved = engine().state();
    ChangeScore(0);
    setActive(gameOverCanvas, false);
    setActive(victoryCanvas, false);
    setActive(pauseCanvas, false);
    highScore = keys::zigzagHighScore(engine().activeScene()).get(saved);

    // Turns chances into repeated entries so that one uniform draw is weighted: chances of 3 and 1
    // give four entries, and the first item comes up about three times in four. The list must be
    // filled before createSection below, or the first roads carry no pickups.
    itemDropList.clear();
    for (const ItemDrop& d : itemDrops)
        for (int32_t i = 0; i < d.dropChance; ++i) itemDropList.add(d.droppedObject);

    currentPlayer = keys::CurrentPlayer.get(saved, currentPlayer);
    // A saved choice this scene has no vehicle for would leave nothing to play with.
    if (!playerObjects.at(currentPlayer) && !playerObjects.empty()) currentPlayer = 0;
    SetPlayer(currentPlayer);

    if (!cameraObject) cameraObject = engine().world().findWithTag("MainCamera");
    createSection(precreateRoads);
    LevelUpEffect();

    screen::offerBanner(*this, &ZIRGameController::NewSmallBanner);
    screen::preloadInterstitial();
    logEventOnline(engine(), "ZigzagGame_Start");
}

Object* ZIRGameController::currentVehicle() const { return playerObjects.at(currentPlayer).get(); }

// ---- The road ------------------------------------------------------------------------------

void ZIRGameController::createSection(int sectionCount) {
    // Turns and straight runs alternate. previousWasATurn starts false, so with both templates set
    // the first section is a turn, and 20 sections make 10 turns and 10 runs; without roadTurn the
    // road is built from straight runs alone.
    for (int s = 0; s < sectionCount; ++s) {
        if (previousWasATurn || !roadTurn)
            buildStraightRun();
        else
            buildTurn();
    }
}

void ZIRGameController::buildStraightRun() {
    const Object* tmpl = roadStraight.get();
    if (!tmpl) return;
    const float size = static_cast<float>(defaultRoadSize);
    // Halves go to the even neighbour (the default rounding mode).
    const long n = std::lrint(engine().random().range(roadSectionLength.x, roadSectionLength.y));
    // Drawn once for the whole run, so its pickups stand in one line instead of scattering across
    // the road.
    const float offset = engine().random().range(-itemDropOffset, itemDropOffset);
    for (long i = 0; i < n; ++i) {
        // Each piece is placed from the one before. With size 2, direction 0 and an end piece at z
        // = 4, three pieces land at z = 6, 8 and 10.
        const Object* last = nextRoadSection.get();
        const glm::vec3 from = last ? last->position() : glm::vec3(0);
        Object* piece = roadDirection != 0
                            ? instantiate(roadStraight, from + glm::vec3(size, 0, 0), withHeading(*tmpl, 90))
                            : instantiate(roadStraight, from + glm::vec3(0, 0, size));
        if (!piece) return;
        nextRoadSection = piece;
        if (!itemDropList.empty()) {
            const int32_t last = static_cast<int32_t>(itemDropList.size()) - 1;
            const Ref<Object> drop = itemDropList.at(engine().random().range(0, last));
            instantiate(drop, piece->position() + piece->right() * offset);
        }
        // The first and last pieces of a run stay without decoration: a run of 5 decorates pieces
        // 1 to 3, a run of 2 none.
        if (i > 0 && i < n - 1) placeDetail(*piece);
    }
    previousWasATurn = false;
}

// Needs a roadTurn template, which createSection checks. The corner piece is laid one step along
// the old direction, while roadDirection already holds the new one for the run that follows: from
// 0 the corner lies at +z and the next pieces go along +x.
void ZIRGameController::buildTurn() {
    const Object* tmpl = roadTurn.get();
    const Object* last = nextRoadSection.get();
    const glm::vec3 from = last ? last->position() : glm::vec3(0);
    const float size = static_cast<float>(defaultRoadSize);
    Object* piece = nullptr;
    if (roadDirection != 90) {
        roadDirection = 90;
        piece = instantiate(roadTurn, from + glm::vec3(0, 0, size));
    } else {
        roadDirection = 0;
        piece = instantiate(roadTurn, from + glm::vec3(size, 0, 0), withHeading(*tmpl, 180));
    }
    if (piece) nextRoadSection = piece;
    previousWasATurn = true;
}

void ZIRGameController::placeDetail(const Object& piece) {
    if (groundDetails.empty()) return;
    Random& random = engine().random();
    const Ref<Object> tmpl = groundDetails.at(random.range(0, static_cast<int32_t>(groundDetails.size()) - 1));
    const Object* ground = groundObject.get();
    const glm::vec3 p = piece.position();
    Object* d = instantiate(tmpl, {p.x, p.y + (ground ? ground->position().y : 0.f), p.z});
    if (!d) return;
    // Mesh width plus road size is the least sideways distance from the piece; without a mesh the
    // width counts as 0. With a width of 3, a road size of 2 and detailsOffset 4, dist is 5 to 9
    // at direction 90 and -9 to -5 at direction 0.
    const MeshRenderer* mesh = d->getInChildren<MeshRenderer>(true);
    const float w = (mesh ? mesh->size.x : 0.f) + static_cast<float>(defaultRoadSize);
    float dist = 0;
    if (roadDirection == 90)
        dist = random.range(w, w + detailsOffset);
    else if (roadDirection == 0)
        dist = random.range(-w - detailsOffset, -w);
    // The move is taken in the decoration's own axes.
    d->translate(d->rotation() * (piece.right() * dist));
    // The random spin must follow the move, which is worked out from the rotation the decoration
    // had when created.
    d->setRotation(d->rotation() *
                   glm::angleAxis(glm::radians(static_cast<float>(random.range(0, 359))), glm::vec3(0, 1, 0)));
}

// ---- Frames --------------------------------------------------------------------------------

void ZIRGameController::update() {
    // The turn is the run's own key; the pause, game-over and victory screens' keys are their
    // panels' (the scene's focus scopes), as for every other screen. Those act first in the
    // frame, so a press that paused or resumed the run this frame turns nothing.
    const bool pausedBefore = pausedLastFrame_;
    // If a panel resumes the run in this frame, isPaused is already false but pausedBefore is
    // still true, so the press is dropped; the next frame accepts turns again.
    pausedLastFrame_ = isPaused;
    if (!isGameOver && !isPaused && !pausedBefore && engine().input().buttonDown(turnButton)) TurnPlayer();
    const Object* cam = cameraObject.get();
    Object* ground = groundObject.get();
    if (cam && ground) {
        const glm::vec3 c = cam->position();
        ground->setPosition({c.x, ground->position().y, c.z});
        if (MeshRenderer* mesh = ground->get<MeshRenderer>(); mesh && !mesh->materials.empty() && mesh->materials[0])
            mesh->materials[0]->textureOffset = glm::vec2(c.x, c.z) * kGroundTextureSpeed;
    }
}

void ZIRGameController::lateUpdate() {
    const Object* v = currentVehicle();
    if (!v) return;
    const glm::vec3 at = v->position();
    if (const Object* next = nextRoadSection.get(); next && glm::distance(at, next->position()) < kExtendRoadWithin)
        createSection(1);
    if (Object* cam = cameraObject.get()) cam->setPosition({at.x, cam->position().y, at.z});
    if (Object* msg = messageObject.get()) msg->setPosition(at);
}

// ---- Play ----------------------------------------------------------------------------------

void ZIRGameController::TurnPlayer() {
    Object* v = currentVehicle();
    if (isPaused || !v) return;
    if (!turnDirections.empty()) {
        // Steps through the list and wraps: with {0, 90}, index 0 goes to 1 for 90, then 2 is past
        // the end and falls back to 0.
        const int32_t next = turnDirectionIndex + 1;
        turnDirectionIndex = next >= 0 && next < static_cast<int32_t>(turnDirections.size()) ? next : 0;
        turnDirection = turnDirections[static_cast<std::size_t>(turnDirectionIndex)];
    } else {
        turnDirection = turnDirection == 0 ? 90.f : 0.f;
    }
    v->sendMessage("Turn", turnDirection);
}

void ZIRGameController::ChangeScore(int changeValue) {
    score += changeValue;
    setText(scoreText, std::to_string(score) + scoreTextSuffix);
    if (SimpleAnimation* anim = componentOf<SimpleAnimation>(scoreText)) anim->play();
    increaseCount += changeValue;
    // The win is tested first, so the change that wins the run raises no speed. A scoreToWin of 0
    // turns winning off, and the run goes on until it is lost.
    if (scoreToWin > 0 && score >= scoreToWin) {
        Victory();
        return;
    }
    if (increaseCount >= levelUpEveryScore) {
        // Subtracting instead of clearing carries the surplus: with 500 per level, a count of 480
        // plus 100 gives one level and leaves 80 towards the next.
        increaseCount -= levelUpEveryScore;
        gameSpeed += levelUpSpeedIncrease;
        engine().clock().setTimeScale(gameSpeed);
        LevelUpEffect();
    }
}

void ZIRGameController::LevelUp() {
    gameSpeed += levelUpSpeedIncrease;
    engine().clock().setTimeScale(gameSpeed);
    LevelUpEffect();
}

void ZIRGameController::LevelUpEffect() {
    if (Object* msg = messageObject.get()) {
        if (SimpleAnimation* anim = msg->get<SimpleAnimation>()) anim->play();
        if (!levelUpMessages.empty())
            if (Label* l = labelAt(messageObject, "Base", "Text"))
                l->setText(levelUpMessages[static_cast<std::size_t>(
                    engine().random().range(0, static_cast<int32_t>(levelUpMessages.size()) - 1))]);
    }
    if (!soundSourceTag.empty()) playOnTagged(engine().world(), soundSourceTag, soundLevelUp);
}

void ZIRGameController::Pause() {
    isPaused = true;
    engine().clock().setTimeScale(0);
    setActive(pauseCanvas, true);
    setActive(gameCanvas, false);
}

void ZIRGameController::Unpause() {
    isPaused = false;
    engine().clock().setTimeScale(gameSpeed);
    setActive(pauseCanvas, false);
    setActive(gameCanvas, true);
    logEventOnline(engine(), "ZigzagGame_Resume");
}

// isGameOver is set after the delay, not here, so the run can still score or be won in between;
// the payment uses the score as it stands then.
void ZIRGameController::GameOver(float delay) { start(gameOverSequence(delay)); }

Sequence ZIRGameController::gameOverSequence(float delay) {
    co_await seconds(delay);
    // A pause pressed in the very frame the delay ran out, or a pause menu's loader running the
    // clock again, would end the run under the pause panel with the clock frozen (and a retry
    // would start frozen too): the end waits for the resume, and a load asked for meanwhile wins.
    while (isPaused) co_await nextFrame();
    // A victory in the meantime has already settled the run.
    if (isGameOver) co_return;
    isGameOver = true;
    World& world = engine().world();
    if (Object* p = pauseCanvas.get()) world.destroy(*p);
    if (Object* g = gameCanvas.get()) world.destroy(*g);
    SavedState& saved = engine().state();
    SavedState::Group settled(saved);  // the pay and the high score land together
    saved.addInt(moneyKey, score);
    showResult(gameOverCanvas);
    if (!soundSourceTag.empty()) playOnTagged(world, soundSourceTag, soundGameOver);
}

void ZIRGameController::Victory() {
    // One settlement per run: a second crossing of the winning score pays nothing more.
    if (isGameOver) return;
    isGameOver = true;
    if (Object* v = currentVehicle()) v->sendMessage("Victory");
    World& world = engine().world();
    if (Object* p = pauseCanvas.get()) world.destroy(*p);
    if (Object* g = gameCanvas.get()) world.destroy(*g);
    SavedState& saved = engine().state();
    SavedState::Group settled(saved);  // the pay and the high score land together
    saved.addInt(moneyKey, score);
    showResult(victoryCanvas);
    if (!soundSourceTag.empty()) playOnTagged(world, soundSourceTag, soundVictory);
}

void ZIRGameController::showResult(const Ref<Object>& screen) {
    Object* s = screen.get();
    if (!s) return;
    s->setActive(true);
    if (Label* l = labelAt(screen, "Base", "TextScore")) l->setText("SCORE " + std::to_string(score));
    // Strictly greater, so equalling the record saves nothing. It runs before the label below is
    // written, so beating 900 with 1200 shows 1200 there.
    if (score > highScore) {
        highScore = score;
        keys::zigzagHighScore(engine().activeScene()).set(engine().state(), highScore);
    }
    if (Label* l = labelAt(screen, "Base", "TextHighScore")) l->setText("HIGH SCORE " + std::to_string(highScore));
}

void ZIRGameController::Restart() {
    logEventOnline(engine(), "ZigzagGame_Restart");
    engine().loadScene(engine().activeScene());
}

void ZIRGameController::MainMenu() {
    logEventOnline(engine(), "ZigzagGame_Home");
    engine().loadScene(mainMenuLevelName);
}

void ZIRGameController::SetPlayer(int playerNumber) {
    for (std::size_t i = 0; i < playerObjects.size(); ++i)
        setActive(playerObjects.at(i), static_cast<int64_t>(i) == playerNumber);
}

void ZIRGameController::NewSmallBanner() { screen::showBanner(); }

void ZIRGameController::describe(nlohmann::json& out) const {
    out["score"] = score;
    out["highScore"] = highScore;
    out["gameSpeed"] = gameSpeed;
    out["increaseCount"] = increaseCount;
    out["turnDirection"] = turnDirection;
    out["roadDirection"] = roadDirection;
    out["currentPlayer"] = currentPlayer;
    out["isPaused"] = isPaused;
    out["isGameOver"] = isGameOver;
}

}  // namespace cs
