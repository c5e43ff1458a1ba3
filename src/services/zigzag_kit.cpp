/*
 * Moves a runner forward over a road, sells and selects shop items, and loads a scene after a
 * delay. The runner is driven by messages: a turn only stores a target heading, which the
 * per-frame update turns toward before it steps forward, probes for ground and falls. Winning or
 * dying stops that update. The shop keeps its balance, unlocks and current choice as integers in
 * the engine's saved state and redraws its labels from them.
 */
#include "services/zigzag_kit.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/ui_state.h"

namespace cs {

namespace {

// Maps an angle into [-180, 180), so the sign of a heading difference gives the shorter way round.
// fmod keeps the sign of its input, hence the extra turn for negatives. From heading 10 to 350:
// 340 + 180 = 520, fmod leaves 160, and the result is -20.
float wrapDegrees(float a) {
    a = std::fmod(a + 180.f, 360.f);
    if (a < 0) a += 360.f;
    return a - 180.f;
}

}  // namespace

// ---- ZigzagRunner --------------------------------------------------------------------------

ZigzagRunner::ZigzagRunner() {
    publish("Turn", [this](const MessageArg& a) { Turn(messageFloat(a)); });
    publish("Victory", [this](const MessageArg&) { Victory(); });
    publish("Die", [this](const MessageArg&) { Die(); });
}

// Starting with the current heading as target keeps the runner straight until the first turn
// message. The start height is the reference for both the landing limit and the death depth.
void ZigzagRunner::onStart() {
    target_ = object().euler().y;
    startHeight_ = object().position().y;
}

void ZigzagRunner::Turn(float heading) { target_ = heading; }

void ZigzagRunner::Victory() {
    if (dead_) return;
    won_ = true;
    if (auto* anim = object().getInChildren<SimpleAnimation>()) anim->play(victoryClip);
}

// The flag is set first so that a second call does nothing, and a win rules out a later death. The
// effect takes its position from the object, so it is spawned before the destroy.
void ZigzagRunner::Die() {
    if (dead_ || won_) return;
    dead_ = true;
    instantiate(deathEffect, object().position());
    World& world = engine().world();
    if (Object* gc = world.findWithTag(gameControllerTag)) gc->sendMessage("GameOver", gameOverDelay);
    world.destroy(object());
}

void ZigzagRunner::update() {
    if (dead_ || won_) return;
    const float dt = engine().clock().deltaTime();
    if (dt <= 0) return;
    Object& o = object();

    float heading = o.euler().y;
    const float off = wrapDegrees(target_ - heading);
    const float step = turnSpeed * dt;
    // Snapping within one step keeps the heading from swinging back and forth across the target.
    if (std::fabs(off) <= std::max(step, snapAngle))
        heading = target_;
    else
        heading += off > 0 ? step : -step;
    o.setRotation(glm::angleAxis(glm::radians(heading), glm::vec3(0, 1, 0)));

    glm::vec3 p = o.position() + o.forward() * speed * dt;
    // Over the road it keeps to the road's top; past its edge it falls and does not climb back.
    bool onRoad = false;
    // Without a physics world there is nothing to probe, so the last grounded state stands.
    if (const PhysicsWorld* world = PhysicsWorld::of(engine()); !world) {
        onRoad = grounded_;
    } else if (p.y >= startHeight_ - 0.2f) {
        QueryFilter filter;
        filter.ignore = &o;
        if (auto hit =
                world->raycast(p + glm::vec3(0, probeHeight, 0), {0, -1, 0}, probeHeight + probeLength, filter)) {
            // Any fall speed already gained rules out landing, even with road below.
            onRoad = fallSpeed_ == 0;
            if (onRoad) p.y = hit->point.y;
        }
    }
    grounded_ = onRoad;
    if (!grounded_) {
        fallSpeed_ += gravity * dt;
        p.y -= fallSpeed_ * dt;
    }
    o.setPosition(p);
    if (p.y < startHeight_ - deathDepth) Die();
}

void ZigzagRunner::describe(nlohmann::json& out) const {
    out["heading"] = object().euler().y;
    out["targetHeading"] = target_;
    out["grounded"] = grounded_;
    out["won"] = won_;
}

// ---- ZigzagShop ----------------------------------------------------------------------------

void ZigzagShop::onEnable() {
    for (ShopItem& it : items)
        if (!it.saveKey.empty()) it.lockState = engine().state().getInt(it.saveKey, it.lockState);
    refresh();
    // The keys start on the vehicle in use (the first when the saved choice names none).
    if (FocusScope* scope = object().get<FocusScope>(); scope && !items.empty()) {
        const int32_t current = engine().state().getInt(currentKey, 0);
        const bool known = current >= 0 && current < static_cast<int32_t>(items.size());
        scope->main = {items[known ? static_cast<std::size_t>(current) : 0].itemButton};
    }
}

// Returns false with nothing changed for a bad index or too little money. An unlocked item is
// selected free of charge; a locked one costing 100 leaves 20 of 120.
bool ZigzagShop::selectItem(int index) {
    if (index < 0 || index >= static_cast<int>(items.size())) return false;
    ShopItem& it = items[static_cast<std::size_t>(index)];
    SavedState& s = engine().state();
    if (it.lockState != 1) {
        const int32_t money = s.getInt(moneyKey, 0);
        if (money < it.costToUnlock) return false;
        s.setInt(moneyKey, money - it.costToUnlock);
        it.lockState = 1;
        if (!it.saveKey.empty()) s.setInt(it.saveKey, 1);
    }
    s.setInt(currentKey, index);
    refresh();
    return true;
}

void ZigzagShop::refresh() {
    const SavedState& s = engine().state();
    const int32_t current = s.getInt(currentKey, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ShopItem& it = items[i];
        Object* b = it.itemButton.get();
        Label* l = b ? b->getInChildren<Label>(true) : nullptr;
        if (!l) continue;
        if (it.lockState != 1)
            l->setText(std::to_string(it.costToUnlock));
        else
            l->setText(static_cast<int32_t>(i) == current ? "IN USE" : "SELECT");
    }
    moneyText.with([&](Label& l) { l.setText(std::to_string(s.getInt(moneyKey, 0))); });
}

void ZigzagShop::describe(nlohmann::json& out) const {
    nlohmann::json locks = nlohmann::json::array();
    for (const ShopItem& it : items) locks.push_back(it.lockState);
    out["lockStates"] = locks;
}

// ---- ZigzagLevelLoader ---------------------------------------------------------------------

void ZigzagLevelLoader::load() {
    if (!restart) engine().state().setInt("gameplay_intro", 1);
    engine().clock().setTimeScale(1);
    playOnTagged(engine().world(), soundSourceTag, sound);
    // A delayed call, not a sequence: it must survive its button's panel being hidden.
    invokeFn(
        [this] {
            // Restart flag and level name are read when the delay ends, not when the load was
            // requested.
            Engine& e = engine();
            e.loadScene(restart ? e.activeScene() : levelName);
        },
        delay);
}

}  // namespace cs
