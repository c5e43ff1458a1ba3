#pragma once
// The "Game_Play" scene headless on the real scene builder, with helpers that put the trucks
// and the player where a test needs them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui.h"
#include "game/career/game_manager.h"
#include "game/career/garbage_pickup.h"
#include "game/career/garbage_unloading.h"
#include "game/core/saved_keys.h"
#include "scenes/build_list.h"
#include "services/recording_analytics.h"
#include "services/vehicle_controller.h"
#include "support/game_harness.h"

namespace cs::test {

class PlayTest : public GameHarness {
protected:
    RecordingAnalytics analytics;

    void SetUp() override {
        engine.provide<AnalyticsService>(&analytics);
        scenes::registerScenes(engine);
    }
    void start(int mode, int level, int truck = 0) {
        keys::SelectMode.set(engine.state(), mode);
        keys::SelectLevel.set(engine.state(), level);
        keys::SelectIem.set(engine.state(), truck);
        engine.loadSceneNow(*engine.scenePosition("Game_Play"));
        frames(1);
    }

    GameManager& gm() { return *GameManager::Instance.get(); }
    std::string focusedName() {
        const Button* f = engine.ui().focused();
        return f ? f->object().name() : std::string();
    }
    // Enter pressed and let go, and the frame that acts on it.
    void pressEnter() {
        engine.input().pressKey("Return");
        engine.input().releaseKey("Return");
        frames(1);
    }
    // The OK button is offered once the instruction is typed; pressing it starts the level.
    void pressOk() {
        for (int i = 0; i < 60 * 10 && !isShown("ok_btn"); ++i) frames(1);
        ASSERT_TRUE(click("ok_btn"));
        frames(1);
    }
    Object& truck(int i = 0) { return need("vehicle[" + std::to_string(i) + "]"); }
    bool frozen(Object& v) { return v.get<RigidBody>()->isKinematic(); }
    bool controllable(Object& v) { return v.get<VehicleController>()->canControl; }

    // Puts a truck so that its front sensor is `gap` short of the object's near face, facing it
    // along the object's heading direction `heading` (degrees).
    void placeBefore(Object& v, const Object& target, float heading, float gap) {
        const float r = glm::radians(heading);
        const glm::vec3 fwd{std::sin(r), 0, std::cos(r)};
        Object& sensor =
            *v.findDescendant(std::string("GarbageAttach[") + (v.name() == "vehicle[1]" ? "1" : "0") + "]");
        const float sensorAhead = glm::dot(sensor.position() - v.position(), v.forward());
        glm::vec3 p = target.position() - fwd * (0.6f + gap + sensorAhead);
        p.y = v.position().y;
        v.setPosition(p);
        v.setEuler({0, heading, 0});
    }
    // Hands control to the vehicle by walking the player into the nearest checkpoint at once.
    void takeTheWheel() {
        Object& walker = need("player");
        Object* cp = nullptr;
        for (Object* o : engine.world().findAllWithTag("check_point"))
            if (!cp ||
                glm::distance(o->position(), walker.position()) < glm::distance(cp->position(), walker.position()))
                cp = o;
        ASSERT_NE(cp, nullptr);
        walker.setPosition(cp->position() - glm::vec3(0, 1.2f, 0));
        frames(2);
    }
};

}  // namespace cs::test
