/*
 * Runs the car chase from per-frame updates and trigger contacts. Cars steer and advance by game
 * time, and contacts change their health through ChangeHealth(), which ends in die() at zero.
 * Chasers, the spawner and the health bar ask the ChaseHost for the chased car anew at each
 * update, so none of them keeps a pointer to a car that may be gone. The shop works on saved money
 * and lock states and passes the chosen car template to the same host.
 */
#include "services/chase_kit.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace cs {

namespace {

constexpr float kPi = 3.14159265358979f;

// Heading of a direction on the ground, degrees: 0 along +z, 90 along +x.
float headingOf(glm::vec3 d) { return std::atan2(d.x, d.z) * 180.f / kPi; }

// Brings an angle into the half turn either side of zero: 190 becomes 10 after the fmod and comes
// out as -170. fmod keeps the sign of its input, so -190 gives -10 and needs the added 360 to end
// at 170.
float wrapDegrees(float a) {
    a = std::fmod(a + 180.f, 360.f);
    if (a < 0) a += 360.f;
    return a - 180.f;
}

// Turning about +y by this angle carries +z onto the same heading that headingOf() measures: 90
// degrees takes +z to +x.
glm::quat yawRotation(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

// Drops the references whose object is gone and keeps the others in their order.
void prune(RefList<Object>& list) {
    bool gone = false;
    for (const auto& r : list) gone = gone || !r;
    if (!gone) return;  // most frames: nothing to copy
    RefList<Object> kept;
    for (const auto& r : list)
        if (r) kept.add(r);
    list = kept;
}

}  // namespace

ChaseHost* findChaseHost(const World& world, const std::string& hostTag) {
    Object* o = world.findWithTag(hostTag);
    return o ? o->get<ChaseHost>() : nullptr;
}

// ---- ChaseCar ------------------------------------------------------------------------------

ChaseCar::ChaseCar() {
    publish("ChangeHealth", [this](const MessageArg& a) { ChangeHealth(messageFloat(a)); });
}

// Tries the remembered object first and searches by tag only when that is gone or carries no
// ChaseHost. A search that finds nothing is remembered as empty, so the next call searches again.
ChaseHost* ChaseCar::host() const {
    if (Object* o = hostObject_.get())
        if (ChaseHost* h = o->get<ChaseHost>()) return h;
    Object* o = engine().world().findWithTag(hostTag);
    hostObject_ = o;
    return o ? o->get<ChaseHost>() : nullptr;
}

// Without a host no car counts as the player's.
bool ChaseCar::isPlayer() const {
    const ChaseHost* h = host();
    return h && h->chasedCar() == this;
}

void ChaseCar::onStart() { host(); }

// For the player's car the value holds until the next call, as update() does not reset it; for the
// other cars update() overwrites it.
void ChaseCar::Rotate(float direction) { direction_ = std::clamp(direction, -1.f, 1.f); }

void ChaseCar::update() {
    if (dead_) return;
    const float dt = engine().clock().deltaTime();
    Object& o = object();
    const float facing = o.euler().y;
    if (!isPlayer()) {
        // Steer toward the chased car, hard when it is far off the nose.
        ChaseHost* h = host();
        ChaseCar* target = h ? h->chasedCar() : nullptr;
        if (target && target != this) {
            const glm::vec3 to = target->object().position() - o.position();
            // Wrapping picks the shorter way round: facing 170 with the target at -170 gives -340
            // raw but 20 wrapped, a small turn right.
            const float off = wrapDegrees(headingOf(to) - facing);
            // Steering grows with the error up to 30 degrees: 15 off gives 0.5, and 90 is clamped
            // to 1.
            direction_ = std::clamp(off / 30.f, -1.f, 1.f);
        } else {
            direction_ = 0;
        }
    }
    const float yaw = facing + direction_ * turnSpeed * dt;
    o.setRotation(yawRotation(yaw));
    // Read after the new rotation is set, so the car moves along this frame's heading.
    glm::vec3 p = o.position() + o.forward() * speed * dt;
    o.setPosition(p);
}

// Positive values heal up to healthMax, negative ones hurt. A wreck ignores both, so die() runs
// once per car.
void ChaseCar::ChangeHealth(float changeValue) {
    if (dead_) return;
    health = std::min(health + changeValue, healthMax);
    if (health <= 0) die();
}

void ChaseCar::die() {
    // Asked before the car is destroyed, because chasedCar() is null once the car is gone. The
    // call also refreshes hostObject_, which the message below needs.
    const bool player = isPlayer();
    dead_ = true;
    health = 0;
    instantiate(deathEffect, object().position());
    World& world = engine().world();
    world.destroy(object());
    if (player) {
        if (Object* h = hostObject_.get()) h->sendMessage("GameOver", gameOverDelay);
        engine().clock().setTimeScale(deathTimeScale);
    }
}

void ChaseCar::onTriggerEnter(Object& other) {
    // The other car's damage counts even when this same crash has just wrecked it.
    if (&other == &object()) return;
    // Changes only this car's health; the other car's loss belongs to its own handler.
    if (const ChaseCar* c = other.get<ChaseCar>()) ChangeHealth(-c->crashDamage);
}

void ChaseCar::describe(nlohmann::json& out) const {
    out["health"] = health;
    out["steering"] = direction_;
}

// ---- Obstacles, pickups, effects -----------------------------------------------------------

void ChaseObstacle::onTriggerEnter(Object& other) {
    ChaseCar* car = other.get<ChaseCar>();
    // A wreck neither takes damage nor uses up the obstacle.
    if (!car || car->dead()) return;
    car->ChangeHealth(-damage);
    if (removeOnHit) {
        instantiate(hitEffect, object().position());
        engine().world().destroy(object());
    }
}

void ChasePickup::onTriggerEnter(Object& other) {
    // The pending check keeps a pickup touched twice before its removal from paying out twice.
    if (other.tag() != touchTag || object().destroyPending()) return;
    World& world = engine().world();
    // Without a target there is no message and no sound, yet the pickup still goes away.
    if (Object* target = world.findWithTag(targetTag)) {
        target->sendMessage(functionName, value);
        playOnTagged(world, targetTag, sound);
    }
    instantiate(pickupEffect, object().position());
    world.destroy(object());
}

void ChaseEffect::onStart() { engine().world().destroy(object(), lifetime); }

// ---- ChaseSpawner --------------------------------------------------------------------------

void ChaseSpawner::update() {
    if (!spawning) return;
    ChaseHost* host = object().get<ChaseHost>();
    if (!host) host = findChaseHost(engine().world());
    ChaseCar* car = host ? host->chasedCar() : nullptr;
    // While spawning is off or no car is chased, timers stand still and objects already out are
    // not cleared away.
    if (!car) return;
    const glm::vec3 at = car->object().position();
    const float heading = car->object().euler().y;
    const float dt = engine().clock().deltaTime();
    World& world = engine().world();
    // Each kind has its own timer, limit and list, so a full kind does not hold up the others.
    for (Kind& k : kinds) {
        // A kind's maxDistance has to stay below despawnDistance, or fresh objects could be
        // removed on the next update.
        for (const auto& r : k.alive)
            if (Object* o = r.get(); o && glm::distance(o->position(), at) > despawnDistance) world.destroy(*o);
        prune(k.alive);
        k.timer -= dt;
        if (k.timer > 0) continue;
        // Restarted even when the limit then blocks the spawn, so a freed place waits for the next
        // round. A timer starting at 0 makes the first round run on the first update.
        k.timer = k.interval;
        if (static_cast<int>(k.alive.size()) >= k.maxAlive || k.templates.empty()) continue;
        Random& random = engine().random();
        const Ref<Object> tmpl = k.templates.at(random.range(0, static_cast<int32_t>(k.templates.size()) - 1));
        // With heading 90 and spread 30 the angle falls between 60 and 120, ahead of a car driving
        // along +x; a spread of 180 covers the full circle.
        const float a = glm::radians(heading + random.range(-k.spread, k.spread));
        const float d = random.range(k.minDistance, k.maxDistance);
        const glm::vec3 pos = at + glm::vec3(std::sin(a), 0, std::cos(a)) * d;
        const float yaw = k.faceCar ? headingOf(at - pos) : random.range(0.f, 360.f);
        // Height is set to 0 whatever the chased car's own height is, and only an object that was
        // really created counts toward maxAlive.
        if (Object* o = instantiate(tmpl, glm::vec3(pos.x, 0, pos.z), yawRotation(yaw))) k.alive.add(o);
    }
}

void ChaseSpawner::describe(nlohmann::json& out) const {
    out["spawning"] = spawning;
    nlohmann::json alive = nlohmann::json::array();
    for (const Kind& k : kinds) {
        int n = 0;
        // Counts live references only, since the list can hold empty ones until the next prune.
        for (const auto& r : k.alive) n += r ? 1 : 0;
        alive.push_back(n);
    }
    out["alive"] = alive;
}

// ---- ChaseShop -----------------------------------------------------------------------------

void ChaseShop::loadLocks() {
    // A saved lock state wins; the scene's value serves as the default when nothing is saved.
    for (ShopItem& it : items)
        if (!it.saveKey.empty()) it.lockState = engine().state().getInt(it.saveKey, it.lockState);
}

void ChaseShop::onEnable() {
    // Comes before refresh(), which reads the lock states for the price text and the buttons.
    loadLocks();
    refresh();
}

void ChaseShop::nextItem() {
    if (items.empty()) return;
    const int32_t n = static_cast<int32_t>(items.size());
    // Wraps at the end: with 4 items, 3 gives (3 + 5) % 4 = 0. Adding n first keeps a negative
    // index from giving a negative result.
    currentItem = ((currentItem % n) + n + 1) % n;
    refresh();
}

void ChaseShop::previousItem() {
    if (items.empty()) return;
    const int32_t n = static_cast<int32_t>(items.size());
    // Steps back with the same wrap: with 4 items, 0 gives (0 + 3) % 4 = 3.
    currentItem = ((currentItem % n) + n - 1) % n;
    refresh();
}

bool ChaseShop::buyItem() {
    if (currentItem < 0 || currentItem >= static_cast<int32_t>(items.size())) return false;
    ShopItem& it = items[static_cast<std::size_t>(currentItem)];
    SavedState& s = engine().state();
    const int32_t money = s.getInt(moneyKey, 0);
    // An owned car is refused before money is touched, so it is not paid for twice. Money equal to
    // the price is enough.
    if (it.lockState == 1 || money < it.price) return false;
    s.setInt(moneyKey, money - it.price);
    it.lockState = 1;
    if (!it.saveKey.empty()) s.setInt(it.saveKey, 1);
    refresh();
    return true;
}

bool ChaseShop::selectItem() {
    if (currentItem < 0 || currentItem >= static_cast<int32_t>(items.size())) return false;
    const ShopItem& it = items[static_cast<std::size_t>(currentItem)];
    ChaseCar* car = componentOf<ChaseCar>(it.itemIcon);
    ChaseHost* host = findChaseHost(engine().world(), hostTag);
    // Everything is checked before anything is saved, so a refused choice leaves the saved car as
    // it was.
    if (it.lockState != 1 || !car || !host) return false;
    engine().state().setInt(currentItemKey, currentItem);
    host->carChosen(*car);
    return true;
}

// A current item out of range blanks the title and price and turns both buttons off; otherwise
// exactly one of the two is on.
void ChaseShop::refresh() {
    const bool valid = currentItem >= 0 && currentItem < static_cast<int32_t>(items.size());
    const ShopItem* it = valid ? &items[static_cast<std::size_t>(currentItem)] : nullptr;
    const bool unlocked = it && it->lockState == 1;
    itemText.with([&](Label& l) { l.setText(it ? it->title : ""); });
    priceText.with([&](Label& l) { l.setText(!it ? "" : unlocked ? "OWNED" : std::to_string(it->price)); });
    moneyText.with([&](Label& l) { l.setText(std::to_string(engine().state().getInt(moneyKey, 0))); });
    setActive(buyButton, it && !unlocked);
    setActive(selectButton, unlocked);
}

void ChaseShop::describe(nlohmann::json& out) const {
    out["currentItem"] = currentItem;
    nlohmann::json locks = nlohmann::json::array();
    for (const ShopItem& it : items) locks.push_back(it.lockState);
    out["lockStates"] = locks;
}

// ---- ChaseHealthBar ------------------------------------------------------------------------

void ChaseHealthBar::lateUpdate() {
    Image* img = object().get<Image>();
    if (!img) return;
    ChaseHost* host = findChaseHost(engine().world(), hostTag);
    const ChaseCar* car = host ? host->chasedCar() : nullptr;
    // No car, or a healthMax of 0 that would divide by zero, shows an empty bar; 2 of 3 health
    // fills about 0.67.
    img->fillAmount = car && car->healthMax > 0 ? std::clamp(car->health / car->healthMax, 0.f, 1.f) : 0.f;
}

}  // namespace cs
