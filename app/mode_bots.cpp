#include "mode_bots.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "bot_controls.h"
#include "game/core/saved_keys.h"
#include "game/modes/chase_game_controller.h"
#include "game/modes/zigzag_game_controller.h"
#include "journey_bot.h"
#include "parking_pilot.h"
#include "scenes/parking_scene.h"
#include "services/chase_kit.h"
#include "services/vehicle_controller.h"
#include "services/zigzag_kit.h"

namespace cs::app {

namespace {

glm::vec2 flat(glm::vec3 p) { return {p.x, p.z}; }
// Heading on the ground in degrees, as the kits turn their cars: 0 along +z, 90 along +x.
glm::vec2 along(float headingDeg) {
    const float r = glm::radians(headingDeg);
    return {std::sin(r), std::cos(r)};
}

template <class T>
T* sceneController(Engine& e) {
    Object* o = e.world().findWithTag("GameController");
    return o ? o->get<T>() : nullptr;
}

// ---- Parking ----------------------------------------------------------------------------------

BotReport playParking(Session& s, int level) {
    Engine& e = s.engine();
    s.begin();
    BotReport r;
    r.what = "parking level " + std::to_string(level);
    const auto& layouts = scenes::parkingLayouts();
    ParkingPilot pilot(parkingRoute(layouts[static_cast<std::size_t>(level - 1)]));
    // The truck stands on its spawn point once the scene has started.
    s.step();
    r.frames = 1;
    const double start = e.clock().time();
    // A careful drive takes well under a minute; a truck that has not parked in five is stuck.
    constexpr double kGiveUp = 300;
    bool parked = false, failed = false;
    while (e.activeScene() == "ParkingMode" && e.clock().time() - start < kGiveUp) {
        parked = bot::shown(e, "levelCompletePanel") || bot::shown(e, "FinalCompletePanel");
        failed = bot::shown(e, "levelFailPanel");
        if (parked || failed) break;
        bot::playFrame(s, [&] {
            Object* truck = e.world().find("player");
            const VehicleController* vc = truck ? truck->get<VehicleController>() : nullptr;
            if (truck && vc && vc->enabled())
                pilot.drive(e, *truck, vc->speedKmh());
            else
                bot::releaseAxes(e);
        });
        ++r.frames;
    }
    bot::releaseAxes(e);
    r.gameSeconds = e.clock().time() - start;
    r.done = parked;
    r.levelsWon = parked ? 1 : 0;
    r.result = parked ? "parked" : failed ? "failed (three barrier hits)" : "not parked";
    return r;
}

// ---- The mini games ---------------------------------------------------------------------------

// Chase steering: of left, straight and right held for the next two seconds, the one whose path
// keeps furthest from chasers and obstacles, then nearest to a coin.
struct ChaseThreat {
    glm::vec2 at;
    glm::vec2 velocity;
};

// What the bot sees in a frame; kept from frame to frame so that seeing allocates nothing.
struct ChaseSight {
    std::vector<ChaseThreat> threats;
    std::vector<glm::vec2> coins;
};

float chaseSteering(Engine& e, const ChaseCar& car, float previous, ChaseSight& sight) {
    const Object& me = car.object();
    std::vector<ChaseThreat>& threats = sight.threats;
    std::vector<glm::vec2>& coins = sight.coins;
    threats.clear();
    coins.clear();
    const glm::vec2 here = flat(me.position());
    // The two seconds looked ahead take the car at most this far (a metre spare for rounding):
    // what stays farther away along the whole look can neither cost nor be the coin aimed at.
    const float travel = 2 * std::abs(car.speed) + 1;
    // Chasers, obstacles and coins are copies of templates, each a thing of its own at the top
    // of the scene: the bot looks there, not through every part of every car.
    for (const auto& root : e.world().roots()) {
        if (!root || !root->shown() || root.get() == &me) continue;
        const Object& o = *root;
        // The kind first: only the few the bot looks at need their place worked out.
        const ChaseCar* c = o.get<ChaseCar>();
        const bool chaser = c && !c->dead();
        const bool obstacle = !chaser && o.get<ChaseObstacle>();
        if (!chaser && !obstacle && !o.get<ChasePickup>()) continue;
        const glm::vec2 at = flat(o.position());
        const float away = glm::distance(at, here);
        if (away > 60) continue;
        if (chaser) {
            if (away < 7 + travel + 2 * std::abs(c->speed)) threats.push_back({at, along(o.euler().y) * c->speed});
        } else if (obstacle) {
            if (away < 7 + travel) threats.push_back({at, {0, 0}});
        } else if (away < 40 + travel) {
            coins.push_back(at);
        }
    }
    float best = previous, bestCost = std::numeric_limits<float>::max();
    const float startHeading = me.euler().y;
    bool first = true;
    for (float steer : {previous, -1.f, 0.f, 1.f}) {
        // The held choice is one of the three: its path, already costed, cannot do better.
        if (!first && steer == previous) continue;
        first = false;
        float cost = 0, nearestCoinSquared = std::numeric_limits<float>::max();
        glm::vec2 p = here;
        float heading = startHeading;
        // Held straight the heading stays put: its direction is worked out once.
        float dirHeading = heading;
        glm::vec2 dir = along(heading);
        constexpr float kStep = 0.1f;
        for (int i = 1; i <= 20; ++i) {
            heading += steer * car.turnSpeed * kStep;
            if (std::bit_cast<uint32_t>(heading) != std::bit_cast<uint32_t>(dirHeading)) dir = along(dirHeading = heading);
            p += dir * car.speed * kStep;
            const float t = kStep * static_cast<float>(i);
            const float weight = 1.f / (1.f + t);  // the near future counts most
            // Squared distances first: the root only for threats within reach, and for the
            // nearest coin once (the root keeps the order, so it picks the same one).
            for (const ChaseThreat& th : threats) {
                const glm::vec2 v = th.at + th.velocity * t - p;
                const float squared = glm::dot(v, v);
                if (squared >= 49) continue;
                const float d = std::sqrt(squared);
                if (d < 7) cost += weight * (7 - d) * (7 - d);
            }
            for (glm::vec2 c : coins) {
                const glm::vec2 v = c - p;
                nearestCoinSquared = std::min(nearestCoinSquared, glm::dot(v, v));
            }
        }
        const float nearestCoin = std::sqrt(nearestCoinSquared);
        if (nearestCoin < 40) cost += 0.05f * nearestCoin;
        if (steer != previous) cost += 0.5f;  // keep a choice rather than dither
        if (cost < bestCost) {
            bestCost = cost;
            best = steer;
        }
    }
    return best;
}

// How a mini-game run stands, as its canvases show it.
enum class RunEnd { Playing, GameOver, Victory };

// Plays the scene's mini game frame by frame until it ends or the scene changes, then reports
// the score and whether it went into the money. `steer(gc, secondsPlayed)` plays one frame;
// `standing(gc)` reads how the run stands.
template <class Controller, class Steer, class Standing>
BotReport playToTheEnd(Session& s, const std::string& kind, Steer steer, Standing standing) {
    Engine& e = s.engine();
    s.begin();
    BotReport r;
    r.what = kind + " on " + e.activeScene();
    Controller* gc = sceneController<Controller>(e);
    if (!gc) {
        r.result = "no " + kind + " controller in the scene";
        return r;
    }
    const std::string scene = e.activeScene();
    const int32_t moneyBefore = e.state().getInt(gc->moneyKey, 0);
    const double start = e.clock().time();
    RunEnd end = RunEnd::Playing;
    while (e.activeScene() == scene && end == RunEnd::Playing) {
        bot::playFrame(s, [&] { steer(*gc, e.clock().time() - start); });
        ++r.frames;
        end = standing(*gc);
    }
    bot::releaseAxes(e);
    r.gameSeconds = e.clock().time() - start;
    r.score = gc->score;
    const int32_t moneyAfter = e.state().getInt(gc->moneyKey, 0);
    r.done = end != RunEnd::Playing && moneyAfter == moneyBefore + r.score;
    r.result = std::string(end == RunEnd::Victory    ? "victory"
                           : end == RunEnd::GameOver ? "game over"
                                                     : "stopped") +
               ", score " + std::to_string(r.score) + ", " + gc->moneyKey + " " + std::to_string(moneyBefore) + " -> " +
               std::to_string(moneyAfter);
    return r;
}

BotReport playChase(Session& s, const BotRun& run) {
    Engine& e = s.engine();
    float steer = 0;
    ChaseSight sight;
    return playToTheEnd<ECCGameController>(
        s, "chase",
        [&](ECCGameController& gc, double played) {
            if (!gc.gameStarted) {
                bot::press(e, "StartGame_btn");
                return;
            }
            const ChaseCar* car = gc.playerObject.get();
            steer = car && played <= run.letGoAfter ? chaseSteering(e, *car, steer, sight) : 0.f;
            e.input().setAxis("Horizontal", steer);
        },
        [&](const ECCGameController& gc) {
            return gc.isGameOver && bot::shown(e, "gameOverCanvas") ? RunEnd::GameOver : RunEnd::Playing;
        });
}

// Zigzag: the van runs by itself; a tap switches it between the two road directions. The bot
// taps as the van comes up to a turn piece, early by the van's turning radius so that it comes
// out of the turn on the middle of the next straight.
Object* nextTurn(Engine& e, const Object& van, glm::vec2 dir, const Ref<Object>& taken) {
    Object* best = nullptr;
    float bestAlong = std::numeric_limits<float>::max();
    const glm::vec2 at = flat(van.position());
    for (Object* piece : e.world().findAllAny("roadTurn(Clone)")) {
        if (!piece->shown()) continue;
        if (piece == taken.get()) continue;
        const glm::vec2 d = flat(piece->position()) - at;
        const float ahead = glm::dot(d, dir);
        const float side = std::abs(d.x * dir.y - d.y * dir.x);
        if (ahead < -0.5f || side > 1.2f || ahead >= bestAlong) continue;
        bestAlong = ahead;
        best = piece;
    }
    return best;
}

BotReport playZigzag(Session& s, const BotRun& run) {
    Engine& e = s.engine();
    Ref<Object> tapped;
    return playToTheEnd<ZIRGameController>(
        s, "zigzag",
        [&](ZIRGameController& gc, double played) {
            Object* van = gc.currentVehicle();
            const ZigzagRunner* runner = van ? van->get<ZigzagRunner>() : nullptr;
            if (!runner || played > run.letGoAfter) return;
            const glm::vec2 dir = along(runner->targetHeading());
            Object* turn = nextTurn(e, *van, dir, tapped);
            if (!turn) return;
            const float radius = runner->speed / glm::radians(runner->turnSpeed);
            const float step = runner->speed * static_cast<float>(Session::kFrame) * e.clock().timeScale();
            const float ahead = glm::dot(flat(turn->position()) - flat(van->position()), dir);
            if (ahead - radius <= step / 2 && bot::press(e, "TurnPlayer_btn")) tapped = turn;
        },
        [&](const ZIRGameController& gc) {
            if (!gc.isGameOver) return RunEnd::Playing;
            if (bot::shown(e, "victoryCanvas")) return RunEnd::Victory;
            return bot::shown(e, "gameOverCanvas") ? RunEnd::GameOver : RunEnd::Playing;
        });
}

bool oneOf(const std::string& s, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return s == n; });
}

}  // namespace

void prepareRun(RunOptions& opts, const BotRun& run) {
    const bool miniGame = run.mode == BotMode::Chase || run.mode == BotMode::Zigzag;
    if (!run.scene.empty() && !miniGame)
        throw UsageError("--scene: only the chase and the zigzag bots choose their scene");
    switch (run.mode) {
        case BotMode::Career:
        case BotMode::Free: {
            BotOptions career = run.career;
            career.freeMode = run.mode == BotMode::Free;
            addMenuChoices(opts, career);
            return;
        }
        case BotMode::Parking:
            // What the mode and level selection write, and the steering the main menu sets first.
            opts.scene = "ParkingMode";
            opts.sets.emplace_back(keys::SelectMode.name, SavedState::Value{3});
            opts.sets.emplace_back(keys::parkingLevel.name, SavedState::Value{run.parkingLevel - 1});
            opts.sets.emplace_back(keys::ControlSelect.name, SavedState::Value{1});
            return;
        case BotMode::Chase:
            if (!run.scene.empty() && !oneOf(run.scene, {"CarChaseGame", "CarChaseGame2"}))
                throw UsageError("--scene: the chase bot plays CarChaseGame or CarChaseGame2, not '" + run.scene + "'");
            opts.scene = run.scene.empty() ? "CarChaseGame" : run.scene;
            return;
        case BotMode::Zigzag:
            if (!run.scene.empty() && !oneOf(run.scene, {"CS_Game", "CS_Game2"}))
                throw UsageError("--scene: the zigzag bot plays CS_Game or CS_Game2, not '" + run.scene + "'");
            opts.scene = run.scene.empty() ? "CS_Game" : run.scene;
            return;
        case BotMode::Journey:
            opts.scene.reset();  // the first scene of the build list: the consent screen
            return;
    }
}

BotReport playRun(Session& session, const BotRun& run) {
    switch (run.mode) {
        case BotMode::Parking:
            return playParking(session, run.parkingLevel);
        case BotMode::Chase:
            return playChase(session, run);
        case BotMode::Zigzag:
            return playZigzag(session, run);
        case BotMode::Journey:
            return playJourney(session);
        case BotMode::Career:
        case BotMode::Free:
            break;
    }
    BotOptions career = run.career;
    career.freeMode = run.mode == BotMode::Free;
    Bot player(session, career);
    const BotOutcome out = player.play();
    BotReport r;
    r.what = career.freeMode ? "free mode" : "level " + std::to_string(career.level);
    r.done = out.won;
    r.levelsWon = out.won ? 1 : 0;
    r.result = out.won ? "won" : "not won";
    r.gameSeconds = out.gameSeconds;
    r.frames = out.frames;
    return r;
}

}  // namespace cs::app
