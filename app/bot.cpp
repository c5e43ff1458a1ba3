/*
 * Plays the Game_Play scene without a person by setting input axes and pressing buttons. Bot::play
 * steps the session frame by frame and, while the app is in the foreground, first lets
 * Brain::think run a phase machine that picks the next goal. Driving goals become a Path:
 * planToBox and planYard search the city's road graph with shortestRoute, and follow turns the
 * path into throttle and steering. The phase, the path and the timers are shared by these steps,
 * so a change of phase goes through go, which restarts the timers; watchStuck alone switches to
 * Recover directly and remembers where to resume.
 */
#include "bot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui.h"
#include "game/career/game_manager.h"
#include "scenes/city_map.h"

namespace cs::app {

namespace {

// Ground position as a 2D vector: its y component holds the world z.
glm::vec2 flat(glm::vec3 p) { return {p.x, p.z}; }
// Compass-like degrees: 0 points along +z and 90 along +x, because x is the first argument of
// atan2.
float headingOf(glm::vec2 d) { return glm::degrees(std::atan2(d.x, d.y)); }
// Brings an angle difference into -180 to 180, so turns take the short way: 350 becomes -10.
float wrap180(float d) { return std::remainder(d, 360.f); }

// A polyline to drive along, with the progress made on it (never going back).
class Path {
public:
    Path() = default;
    explicit Path(std::vector<glm::vec2> pts) : pts_(std::move(pts)) {
        // cum_ holds the distance from the start to each point. The first and last points keep a
        // turn of 0, as a corner needs a segment on both sides.
        cum_.assign(pts_.size(), 0.f);
        turn_.assign(pts_.size(), 0.f);
        for (std::size_t i = 1; i < pts_.size(); ++i) cum_[i] = cum_[i - 1] + glm::distance(pts_[i - 1], pts_[i]);
        for (std::size_t k = 1; k + 1 < pts_.size(); ++k)
            turn_[k] = std::abs(wrap180(headingOf(pts_[k + 1] - pts_[k]) - headingOf(pts_[k] - pts_[k - 1])));
    }
    bool empty() const { return pts_.size() < 2; }
    float length() const { return cum_.empty() ? 0 : cum_.back(); }
    float progress() const { return s_; }
    float remaining() const { return length() - s_; }
    glm::vec2 end() const { return pts_.back(); }

    // Point at distance s, clamped to the path's ends. It reads two neighbouring points, so the
    // path must not be empty in the sense of empty().
    glm::vec2 at(float s) const {
        s = std::clamp(s, 0.f, length());
        std::size_t i = segment(s);
        const float len = cum_[i + 1] - cum_[i];
        const float t = len > 0 ? (s - cum_[i]) / len : 0;
        return glm::mix(pts_[i], pts_[i + 1], t);
    }
    // Where past this point does the path carry on: the closest point on the next few segments.
    void track(glm::vec2 p) {
        if (empty()) return;
        const std::size_t first = segment(s_);
        float best = std::numeric_limits<float>::max(), bestS = s_;
        // Looks only at the current segment and the two after it, so a path that crosses or
        // returns near itself cannot make progress jump far ahead.
        for (std::size_t i = first; i + 1 < pts_.size() && i < first + 3; ++i) {
            const glm::vec2 a = pts_[i], d = pts_[i + 1] - a;
            const float len2 = glm::dot(d, d);
            const float t = len2 > 0 ? std::clamp(glm::dot(p - a, d) / len2, 0.f, 1.f) : 0;
            const float dist = glm::distance(p, a + d * t);
            // The small margin lets the earlier segment win a tie, as at a shared corner point.
            if (dist < best - 1e-3f) {
                best = dist;
                bestS = cum_[i] + t * std::sqrt(len2);
            }
        }
        // Progress only grows, so a truck that backs off does not get its aim point pulled back.
        s_ = std::max(s_, bestS);
    }
    // Highest speed that still slows in time for the corners ahead and stops at the end.
    float speedLimit(float cruise, float endSpeed, float brake) const {
        // From v² = end² + 2·brake·distance: with brake 2.5, an end speed of 0 and 10 left, the
        // limit is the root of 50, about 7.1.
        float v = std::sqrt(endSpeed * endSpeed + 2 * brake * std::max(0.f, remaining()));
        for (std::size_t k = 1; k + 1 < pts_.size(); ++k) {
            const float ahead = cum_[k] - s_;
            // A corner keeps its limit until 2 past it, so the truck does not speed up in
            // mid-turn. Beyond 60 it hardly matters: a 4.5 corner 60 ahead allows about 17.9 at
            // brake 2.5, above the cruise speeds used here.
            if (ahead < -2 || ahead > 60) continue;
            const float corner = turn_[k] > 60 ? 4.5f : turn_[k] > 25 ? 7.f : cruise;
            v = std::min(v, std::sqrt(corner * corner + 2 * brake * std::max(0.f, ahead)));
        }
        return std::min(v, cruise);
    }

private:
    std::size_t segment(float s) const {
        // Stops at the last segment so that i + 1 is a valid point. The <= in the test also steps
        // over zero-length segments before it.
        std::size_t i = 0;
        while (i + 2 < pts_.size() && cum_[i + 1] <= s) ++i;
        return i;
    }
    std::vector<glm::vec2> pts_;
    std::vector<float> cum_;
    std::vector<float> turn_;  // degrees the path turns at each point
    float s_ = 0;
};

// ---- The road graph ---------------------------------------------------------------------------

struct Located {
    // Stays -1 when no street lies near the point; callers must check before using it as an index.
    int road = -1;
    float along = 0;
    // Signed offset from the road's centre line, positive to the right when facing from the first
    // node to the second.
    float side = 0;
    bool forward = true;  // heading from the road's first node toward its second
};

glm::vec2 node(int n) { return city::nodes()[static_cast<std::size_t>(n)]; }
const city::Road& road(int r) { return city::roads()[static_cast<std::size_t>(r)]; }

// The street a point stands on, preferring one that runs along the heading (a negative
// `alongHeading` takes the nearest whatever its direction).
Located locate(glm::vec2 p, float heading, bool alongHeading = true) {
    Located best;
    float bestScore = std::numeric_limits<float>::max();
    const auto& roads = city::roads();
    for (std::size_t r = 0; r < roads.size(); ++r) {
        // Yard roads are left out here and in shortestRoute, so routes run on streets only.
        if (roads[r].inYard) continue;
        const glm::vec2 a = node(roads[r].a);
        const float len = city::roadLength(static_cast<int>(r));
        const glm::vec2 d = (node(roads[r].b) - a) / len;
        const float along = glm::dot(p - a, d);
        // The 9 of slack at each end lets a truck standing in a crossing still match a street.
        if (along < -9 || along > len + 9) continue;
        const float side = glm::dot(p - a, glm::vec2(d.y, -d.x));
        const float align = std::abs(wrap180(heading - headingOf(d)));
        // A street more than 40 degrees off the heading, counted either way along it, costs 30
        // extra. A cross street 2 away then scores 32 and loses to a parallel one 6 away.
        const float score = std::abs(side) + (alongHeading && std::min(align, 180 - align) > 40 ? 30.f : 0.f) +
                            std::max(0.f, std::max(-along, along - len));
        if (score < bestScore) {
            bestScore = score;
            best = {static_cast<int>(r), along, side, align < 90};
        }
    }
    return best;
}

// Shortest drive from the road the truck is on to `goalNode`, entering it by any road but
// `notVia`, without U-turns (a truck cannot turn round in a crossing). Node list, and its length.
struct Route {
    std::vector<int> nodes;
    float length = std::numeric_limits<float>::max();
};

// Dijkstra search whose states include the road arrived by, since that decides which turns are
// allowed next. The result starts with the node the truck is already heading for; with no way
// through, nodes is empty and length stays at the maximum.
Route shortestRoute(const Located& from, int goalNode, int notVia) {
    const auto& roads = city::roads();
    const std::size_t n = city::nodes().size();
    // States: (node, road arrived by).
    const std::size_t states = n * roads.size();
    std::vector<float> cost(states, std::numeric_limits<float>::max());
    std::vector<long> prev(states, -1);
    // Packs node and road into one index. With 10 roads, node 3 reached by road 4 is 34, and
    // division and remainder by 10 give 3 and 4 back.
    auto id = [&](int nodeIdx, int via) { return static_cast<std::size_t>(nodeIdx) * roads.size() + via; };
    const city::Road& start = road(from.road);
    const int first = from.forward ? start.b : start.a;
    const float firstCost = from.forward ? city::roadLength(from.road) - from.along : from.along;
    std::vector<std::size_t> open;
    // locate accepts points slightly past a road's end, where the distance left would be negative;
    // the search needs costs of zero or more.
    cost[id(first, from.road)] = std::max(0.f, firstCost);
    open.push_back(id(first, from.road));
    std::size_t goal = states;
    while (!open.empty()) {
        auto it = std::min_element(open.begin(), open.end(), [&](std::size_t x, std::size_t y) {
            // Equal costs go to the lower index, so the same situation gives the same route.
            return cost[x] != cost[y] ? cost[x] < cost[y] : x < y;
        });
        const std::size_t s = *it;
        open.erase(it);
        const int at = static_cast<int>(s / roads.size());
        const int via = static_cast<int>(s % roads.size());
        // Reaching the goal over notVia does not count: the truck would have to turn round to
        // enter that road. The search goes on for another way in.
        if (at == goalNode && via != notVia) {
            goal = s;
            break;
        }
        for (std::size_t r = 0; r < roads.size(); ++r) {
            if (roads[r].inYard || static_cast<int>(r) == via) continue;
            int next = -1;
            if (roads[r].a == at) next = roads[r].b;
            if (roads[r].b == at) next = roads[r].a;
            if (next < 0) continue;
            const std::size_t t = id(next, static_cast<int>(r));
            const float c = cost[s] + city::roadLength(static_cast<int>(r));
            if (c < cost[t]) {
                // A state enters the open list once, when first reached. A cheaper way found later
                // only lowers its cost, which min_element reads afresh each round.
                if (cost[t] == std::numeric_limits<float>::max()) open.push_back(t);
                cost[t] = c;
                prev[t] = static_cast<long>(s);
            }
        }
    }
    Route route;
    if (goal == states) return route;
    route.length = cost[goal];
    // Walks the predecessors back to the start state, whose prev is -1.
    for (long s = static_cast<long>(goal); s >= 0; s = prev[static_cast<std::size_t>(s)])
        route.nodes.push_back(static_cast<int>(static_cast<std::size_t>(s) / roads.size()));
    std::reverse(route.nodes.begin(), route.nodes.end());
    return route;
}

// A drive to a trash box: the route there, then in along the box's side of the road, slowing to
// a crawl for the last stretch so the front sensor stops the truck.
struct BoxPlan {
    std::vector<glm::vec2> points;
    // Cost used to compare plans, not the exact length of points; the maximum means no plan was
    // found.
    float length = std::numeric_limits<float>::max();
    float crawlFrom = 0;  // path length where the crawl starts
};

// Distance in front of a box over which the truck lines up on it and crawls in.
constexpr float kLineUp = 18;

// Where a drive starts from: the truck's place, or, from inside the yard, its west gate, which
// the truck leaves by first.
struct Start {
    // Points to drive first, beginning with the truck's own place; at and heading describe where
    // the route search takes over.
    std::vector<glm::vec2> lead;
    glm::vec2 at;
    float heading;
};

bool inYard(glm::vec2 p) {
    const city::Yard& y = city::yard();
    return p.x > y.min.x && p.x < y.max.x && p.y > y.min.y && p.y < y.max.y;
}

Start startFrom(glm::vec2 truckAt, float heading) {
    if (!inYard(truckAt)) return {{truckAt}, truckAt, heading};
    const city::Yard& y = city::yard();
    const glm::vec2 out{y.min.x - 3, 0};
    // Leaves through a point 12 inside the west edge and one 3 outside it, both at z 0, and then
    // faces -90, which is west.
    return {{truckAt, {y.min.x + 12, 0}, out}, out, -90};
}

// Tries both directions along the box's road and keeps the cheaper plan. Points are built from
// along and side, so the truck keeps the box's own sideways offset for the last stretch.
BoxPlan planToBox(const Start& from, glm::vec2 boxAt) {
    BoxPlan best;
    const glm::vec2 truckAt = from.at;
    const Located me = locate(truckAt, from.heading);
    const Located box = locate(boxAt, from.heading, false);
    if (me.road < 0 || box.road < 0) return best;
    const float len = city::roadLength(box.road);
    const glm::vec2 a = node(road(box.road).a);
    const glm::vec2 dir = (node(road(box.road).b) - a) / len;
    const glm::vec2 right{dir.y, -dir.x};
    for (int way = 0; way < 2; ++way) {
        const bool forward = way == 0;  // approach heading from a toward b
        const glm::vec2 d = forward ? dir : -dir;
        const float lane = box.side;
        auto point = [&](float along, float side) { return a + dir * along + right * side; };
        const float sgn = forward ? 1.f : -1.f;
        // stage lies 18 before the box in the direction of travel, and beyond lies 2 past it, so
        // the path does not end short of the box.
        const glm::vec2 stage = point(box.along - sgn * kLineUp, lane);
        const glm::vec2 beyond = point(box.along + sgn * 2.f, lane);
        std::vector<glm::vec2> pts = from.lead;
        float cost;
        // Already on the box's road heading its way: straight in when lined up already, else
        // lining up on the way when there is room for it.
        const float toStage = glm::dot(stage - truckAt, d);
        const bool sameWay = me.road == box.road && me.forward == forward;
        // Up to 9 past the stage is still accepted, which leaves more than 9 to the box. With the
        // box at 60 and the truck at 45, toStage is -3 and the cost is 15. Here crawlFrom is 0, so
        // the whole approach is made at crawl speed.
        if (sameWay && toStage > -9 && std::abs(me.side - lane) < 0.8f) {
            pts.push_back(beyond);
            cost = toStage + kLineUp;
            if (cost < best.length) best = {pts, cost, 0};
            continue;
        }
        if (sameWay && toStage > 9) {
            cost = toStage;
        } else {
            // The entry is the end of the box's road that the truck must come in by to travel this
            // way.
            const int entry = forward ? road(box.road).a : road(box.road).b;
            Route r = shortestRoute(me, entry, box.road);
            if (r.nodes.empty()) continue;
            for (int nIdx : r.nodes) pts.push_back(node(nIdx));
            const float fromEntry = forward ? box.along : len - box.along;
            // Joins the centre line up to 36 before the box, but at least 1 inside the road from
            // its entry. For a box 60 in, that is at 24; for one 20 in, at 1.
            pts.push_back(point(box.along - sgn * std::min(fromEntry - 1.f, 2 * kLineUp), 0));
            cost = r.length + fromEntry;
        }
        pts.push_back(stage);
        pts.push_back(beyond);
        if (cost < best.length) {
            Path p(pts);
            best.points = pts;
            best.length = cost;
            // The path ends 2 past the box, so the crawl begins 16 before it, just after the
            // stage.
            best.crawlFrom = p.length() - kLineUp;
        }
    }
    return best;
}

}  // namespace

// Replaces the start scene and appends the saved choices the menus would have made. SelectMode is
// 1 for free mode and 2 for levels, and a level number is added only for the latter.
void addMenuChoices(RunOptions& opts, const BotOptions& bot) {
    opts.scene = "Game_Play";
    opts.sets.emplace_back("SelectMode", SavedState::Value{bot.freeMode ? 1 : 2});
    if (!bot.freeMode) opts.sets.emplace_back("SelectLevel", SavedState::Value{bot.level});
    opts.sets.emplace_back("SelectIem", SavedState::Value{bot.truck});
    opts.sets.emplace_back("ControlSelect", SavedState::Value{1});
}

// ---- The player at the controls ---------------------------------------------------------------

struct Bot::Brain {
    // Usual order: Instruction, Walk, then Choose, Drive and Cycle for each box, and ToYard,
    // Reverse and Unloading once loaded. The cargo level goes from Walk to Cargo instead. Recover
    // can interrupt Drive, ToYard, Reverse and Cargo.
    enum class Phase { Instruction, Walk, Choose, Drive, Cycle, ToYard, Reverse, Unloading, Cargo, Recover, Over };

    Session& session;
    Engine& engine;
    BotOptions opts;
    Phase phase = Phase::Instruction;
    Path path;
    float crawlFrom = 0;
    Ref<Object> box;
    Ref<Object> pad;
    // Boxes reached without the sensor reacting. Nothing is removed from the list, so each is
    // tried once and the bot cannot circle round the same box.
    std::vector<Ref<Object>> skipped;
    Phase resume = Phase::Choose;
    double stuckFor = 0;
    double recoverFor = 0;
    double phaseTime = 0;
    // Counts since the last use of the reset button, not in a row: good driving in between does
    // not clear it.
    int recoveries = 0;
    float recoverThrottle = 0, recoverSteer = 0;
    glm::vec2 reverseFrom{0};

    Brain(Session& s, const BotOptions& o) : session(s), engine(s.engine()), opts(o) {}

    GameManager* gm() const { return GameManager::Instance.get(); }
    bool cargoLevel() const { return !opts.freeMode && opts.level == 1; }
    Object* truck() const {
        GameManager* g = gm();
        if (!g) return nullptr;
        return cargoLevel() ? g->cargoTruck.get() : g->vehicle.at(g->i_selectTruck).get();
    }
    // The game holds the truck by making its body kinematic; the phases read this as the start and
    // end of such a hold.
    bool frozen(const Object& t) const {
        const RigidBody* b = t.get<RigidBody>();
        return b && b->isKinematic();
    }
    // Signed speed along the truck's nose: negative in reverse, with sideways sliding left out.
    float speed(const Object& t) const {
        const RigidBody* b = t.get<RigidBody>();
        return b ? glm::dot(b->velocity(), t.forward()) : 0.f;
    }
    float heading(const Object& t) const { return headingOf(flat(t.forward())); }
    bool shownButton(const Ref<Object>& b) const {
        const Object* o = b.get();
        const Button* btn = o ? o->get<Button>() : nullptr;
        return btn && btn->accepts();
    }
    // A press hook in the options takes the place of the direct click. The result is false when
    // there is no button or it did not take the click, so callers can try again next frame.
    bool press(const Ref<Object>& b) {
        Object* o = b.get();
        if (o && opts.press) return opts.press(*o);
        Button* btn = o ? o->get<Button>() : nullptr;
        return btn && btn->click();
    }
    // Sets all three axes on each call, so a turn left over from walking is cleared by the first
    // driving call.
    void axes(float vertical, float horizontal, float mouseX = 0) {
        Input& in = engine.input();
        in.setAxis("Vertical", vertical);
        in.setAxis("Horizontal", horizontal);
        in.setAxis("Mouse X", mouseX);
    }
    void go(Phase p) {
        phase = p;
        phaseTime = 0;
        stuckFor = 0;
    }

    // ---- Driving --------------------------------------------------------------------------------

    // Follows the path forward; true once at its end.
    bool follow(Object& t, float cruise, float endSpeed, float crawl = 0) {
        const glm::vec2 at = flat(t.position());
        path.track(at);
        const float v = speed(t);
        float limit = path.speedLimit(cruise, endSpeed, 2.5f);
        if (crawl > 0 && path.progress() >= crawlFrom) limit = std::min(limit, crawl);
        // Looks further ahead at speed for smoother steering: 4 when slow, 8.5 at a speed of 10,
        // and 12 at most.
        const float look = std::clamp(2.5f + 0.6f * std::abs(v), 4.f, 12.f);
        const glm::vec2 aim = path.at(path.progress() + look);
        const float err = wrap180(headingOf(aim - at) - heading(t));
        float steer = std::clamp(err / 28.f, -1.f, 1.f);
        // Proportional control with a small push that holds speed at the limit: at 12 with a limit
        // of 13 the throttle is 0.55. Steering reaches full lock at 28 degrees of error.
        float throttle = std::clamp(0.45f * (limit - v) + (limit > 0.5f ? 0.1f : 0.f), -1.f, 1.f);
        // Rests at the end of the path, which also keeps watchStuck from counting the stop as
        // being stuck.
        if (limit < 0.3f && std::abs(v) < 0.3f) throttle = 0;
        watchStuck(t, throttle, steer);
        axes(throttle, steer);
        return path.remaining() < 1.5f && std::abs(v) < std::max(1.f, endSpeed + 0.5f);
    }

    // Reverses toward a point behind: the back swings toward it as the wheels turn the other way.
    void reverseTo(Object& t, glm::vec2 target) {
        const glm::vec2 at = flat(t.position());
        const float err = wrap180(headingOf(target - at) - (heading(t) + 180.f));
        const float steer = std::clamp(-err / 25.f, -1.f, 1.f);
        const float v = speed(t);
        // Aims for a reverse speed of 2.5: full reverse from standstill, easing to -0.1 once that
        // speed is reached.
        const float throttle = std::clamp(0.45f * (-2.5f - v) - 0.1f, -1.f, 1.f);
        watchStuck(t, throttle, steer);
        axes(throttle, steer);
    }

    // A truck that makes no way for a while backs off (or pulls forward) and tries again.
    void watchStuck(Object& t, float throttle, float steer) {
        const double dt = Session::kFrame;
        // Only a truck that is being driven, is not held by the game and hardly moves counts as
        // stuck. One frame of real movement starts the 3 seconds again.
        if (std::abs(throttle) > 0.2f && std::abs(speed(t)) < 0.4f && !frozen(t))
            stuckFor += dt;
        else
            stuckFor = 0;
        if (stuckFor < 3 || phase == Phase::Recover) return;
        resume = phase;
        recoverThrottle = throttle > 0 ? -0.6f : 0.6f;
        // Opposite throttle with opposite steering keeps turning the nose the way it was meant to
        // go.
        recoverSteer = -steer;
        recoverFor = 0;
        ++recoveries;
        log().info("bot: {:.1f} s: stuck at ({:.1f}, {:.1f}); backing off", engine.clock().time(), t.position().x,
                   t.position().z);
        phase = Phase::Recover;
    }

    void recover(Object& t) {
        recoverFor += Session::kFrame;
        axes(recoverThrottle, recoverSteer);
        if (recoverFor < 2.5) return;
        stuckFor = 0;
        // Stuck again and again: the driving view's reset button puts the truck back on the road.
        if (recoveries > 4) {
            recoveries = 0;
            press(gm()->vehicleButton.at(4));
        }
        // Then a fresh plan from where the truck now stands.
        if (resume == Phase::Reverse || resume == Phase::ToYard) {
            planYard(t);
            go(Phase::ToYard);
        } else {
            // A box drive is planned again from Choose. The other phase that gets here is Cargo,
            // which carries on with its old path and progress.
            go(resume == Phase::Drive ? Phase::Choose : resume);
        }
    }

    // ---- Decisions -------------------------------------------------------------------------------

    void chooseBox(Object& t) {
        GameManager& g = *gm();
        // Collecting stops at the smaller of the two weights: with 100 and 60, the truck heads for
        // the yard at 60.
        const float need = std::min(static_cast<float>(g.truckCapacity), GameManager::i_totalWeight);
        std::vector<Object*> boxes = engine.world().findAllWithTag("attach");
        BoxPlan best;
        Object* bestBox = nullptr;
        if (g.weight_colleted < need)
            for (Object* b : boxes) {
                const BoxCollider* c = b->get<BoxCollider>();
                if (!c || !c->enabled()) continue;
                if (std::find(skipped.begin(), skipped.end(), Ref<Object>(b)) != skipped.end()) continue;
                BoxPlan p = planToBox(startFrom(flat(t.position()), heading(t)), flat(b->position()));
                // A box without a route has the maximum length, so it can never be chosen.
                if (p.length < best.length) {
                    best = std::move(p);
                    bestBox = b;
                }
            }
        if (!bestBox) {
            if (g.weight_colleted > 0) {
                log().info("bot: {:.1f} s: taking {} kg to the yard", engine.clock().time(), g.weight_colleted);
                planYard(t);
                go(Phase::ToYard);
            } else {
                // The phase stays Choose, so the search runs again next frame.
                axes(0, 0);  // nothing left to pick up
            }
            return;
        }
        box = bestBox;
        log().info("bot: {:.1f} s: heading for {}", engine.clock().time(), bestBox->name());
        path = Path(best.points);
        crawlFrom = best.crawlFrom;
        go(Phase::Drive);
    }

    void planYard(Object& t) {
        const city::Yard& y = city::yard();
        // The drop points inside the west gate come first, then the two by the east gate.
        Object* choice = nullptr;
        // Takes the first drop point that is shown. If there is none, pad stays empty and the
        // truck still drives to the first point's line, where Reverse waits.
        for (const auto& d : gm()->garbageDropPoints)
            if (Object* o = d.get(); o && o->shown() && !choice) choice = o;
        pad = choice;
        const float padX = choice ? choice->position().x : y.dropPoints[0].x;
        // Stops 11 past the pad in x, so that the pad lies behind a truck that came in from the
        // west.
        const glm::vec2 stage{padX + 11.f, 0};
        std::vector<glm::vec2> pts{flat(t.position())};
        const glm::vec2 at = flat(t.position());
        if (!inYard(at)) {
            // No road index equals -1, so the gate may be reached by any street.
            Route r = shortestRoute(locate(at, heading(t)), y.westGateNode, -1);
            for (int n : r.nodes) pts.push_back(node(n));
            pts.push_back({y.min.x + 12.f, 0});
        }
        pts.push_back(stage);
        path = Path(pts);
    }

    void think() {
        if (engine.activeScene() != "Game_Play") {
            go(Phase::Over);
            return;
        }
        GameManager* g = gm();
        if (!g) return;
        phaseTime += Session::kFrame;
        Object* t = truck();
        switch (phase) {
            case Phase::Instruction:
                if (press(g->ok_btn)) go(Phase::Walk);
                return;
            case Phase::Walk:
                walk(*g);
                return;
            case Phase::Over:
                return;
            default:
                break;
        }
        // Instruction, Walk and Over are dealt with above because they need no truck; everything
        // below does.
        if (!t) return;
        // The truck stopped at a box it was not even heading for: take it all the same.
        if (!cargoLevel() && phase != Phase::Cycle && shownButton(g->DumberAttactButton)) {
            axes(0, 0);
            press(g->DumberAttactButton);
            go(Phase::Cycle);
            return;
        }
        switch (phase) {
            case Phase::Cargo:
                cargo(*g, *t);
                return;
            case Phase::Recover:
                recover(*t);
                return;
            case Phase::Choose:
                if (frozen(*t)) {
                    axes(0, 0);
                    return;
                }
                chooseBox(*t);
                return;
            case Phase::Drive: {
                Object* b = box.get();
                // The box can be emptied, hidden or retagged while the truck is on its way, so it
                // is checked again each frame.
                if (!b || b->tag() != "attach" || !b->shown()) {
                    go(Phase::Choose);
                    return;
                }
                // follow reports the end only at low speed; the second test also catches a truck
                // that rolls through the last half unit.
                if (follow(*t, 13, 0, 2.5f) || path.remaining() < 0.5f) {
                    skipped.push_back(box);  // drove up to it and the sensor never saw it
                    log().info("bot: passed {} without a stop", b->name());
                    go(Phase::Choose);
                }
                return;
            }
            case Phase::Cycle:
                axes(0, 0);
                // Without the half second, a truck not yet frozen just after the press would look
                // like a finished cycle.
                if (phaseTime > 0.5 && !frozen(*t)) go(Phase::Choose);
                return;
            case Phase::ToYard:
                if (follow(*t, 12, 0)) {
                    reverseFrom = flat(t->position());
                    go(Phase::Reverse);
                }
                return;
            case Phase::Reverse:
                if (frozen(*t)) {
                    axes(0, 0);
                    go(Phase::Unloading);
                    return;
                }
                if (!pad.get() || !pad.get()->shown()) {
                    // Every drop point in use: they all come back a little after each unloading.
                    axes(0, 0);
                    // Plans again after 2 seconds, which looks up the shown drop points afresh.
                    if (phaseTime > 2) {
                        planYard(*t);
                        go(Phase::ToYard);
                    }
                    return;
                }
                // The pad is about 11 behind the stopping place, so 22 means the truck has backed
                // about as far again beyond it.
                if (glm::distance(flat(t->position()), reverseFrom) > 22) {
                    planYard(*t);  // backed past it: line up again
                    go(Phase::ToYard);
                    return;
                }
                reverseTo(*t, flat(pad.get()->position()));
                return;
            case Phase::Unloading:
                axes(0, 0);
                // Once the level is complete, the bot stays here with the controls released until
                // the scene changes.
                if (!GameManager::is_complete && !frozen(*t) && phaseTime > 1) go(Phase::Choose);
                return;
            default:
                return;
        }
    }

    void walk(GameManager& g) {
        Object* p = g.player.get();
        if (!p || !p->shown()) {
            axes(0, 0);
            if (cargoLevel()) {
                std::vector<glm::vec2> pts;
                if (Object* t = truck()) pts.push_back(flat(t->position()));
                for (const auto& cp : g.l1_checkPoint)
                    if (Object* o = cp.get()) pts.push_back(flat(o->position()));
                // Extends the path 30 past the last checkpoint. Braking for the path's end then
                // allows about 12.2 there, above the cruise of 9, so the truck crosses it without
                // slowing down for the end.
                if (pts.size() > 1) pts.push_back(pts.back() + glm::normalize(pts.back() - pts[pts.size() - 2]) * 30.f);
                path = Path(pts);
                go(Phase::Cargo);
            } else {
                go(Phase::Choose);
            }
            return;
        }
        // The nearest checkpoint is the one by the vehicle.
        Object* cp = nullptr;
        float best = std::numeric_limits<float>::max();
        for (Object* o : engine.world().findAllWithTag("check_point"))
            if (float d = glm::distance(o->position(), p->position()); d < best) best = d, cp = o;
        if (!cp) return;
        // Walks only when within 25 degrees of the target and otherwise turns on the spot. An
        // error of 10 gives 5 units, or 10 degrees in one frame; the clamp allows 12 degrees at
        // most.
        const float err = wrap180(headingOf(flat(cp->position() - p->position())) - heading(*p));
        // "Mouse X" turns by lookSpeed (2 degrees) per unit each frame.
        axes(std::abs(err) < 25 ? 1.f : 0.f, 0, std::clamp(err / 2.f, -6.f, 6.f));
    }

    void cargo(GameManager& g, Object& t) {
        if (shownButton(g.pressBtn)) {
            axes(0, 0);
            press(g.pressBtn);
            return;
        }
        if (frozen(t)) {
            axes(0, 0);
            return;
        }
        // The result is ignored: reaching the path's end does not finish the level, the scene
        // change does.
        follow(t, 9, 0);
    }
};

// The brain keeps a reference to the session, which must outlive the bot, and its own copy of the
// options.
Bot::Bot(Session& session, const BotOptions& opts)
    : session_(session), opts_(opts), brain_(std::make_unique<Brain>(session, opts)) {}

// Defined here, where Brain is a complete type, as destroying the owned pointer requires.
Bot::~Bot() = default;

BotOutcome Bot::play() {
    Engine& e = session_.engine();
    session_.begin();
    const double start = e.clock().time();
    BotOutcome out;
    while (e.activeScene() == "Game_Play") {
        if (!e.foreground()) {
            // A full-screen ad: close it as a player would.
            if (session_.adAction) session_.adAction("close");
        } else {
            // Thinking comes before the step, so the axes set here apply to the frame that is
            // about to run.
            brain_->think();
        }
        session_.step();
        ++out.frames;
        // Only free mode has a time limit; leaving this way keeps the scene at Game_Play, so won
        // is false.
        if (opts_.freeMode && e.clock().time() - start > opts_.freeModeLimit) break;
    }
    // Taken before the extra frame below, which therefore counts in frames but not in gameSeconds.
    out.gameSeconds = e.clock().time() - start;
    // The level end pays and unlocks when it starts: one more frame, so that is saved.
    if (e.activeScene() == "End level screen") {
        session_.step();
        ++out.frames;
    }
    // The end screen alone is not enough: is_complete must be set too.
    out.won = e.activeScene() == "End level screen" && GameManager::is_complete;
    return out;
}

}  // namespace cs::app
