#include "game/career/mini_map.h"

#include <string_view>

#include "engine/engine.h"
#include "game/core/saved_keys.h"
#include "game/actors/look.h"
#include "services/vehicle_controller.h"

namespace cs {

namespace {

glm::vec2 ground(const Object& o) {
    const glm::vec3 p = o.position();
    return {p.x, p.z};
}
float yawOf(const Object& o) { return headingOf(o.forward()); }

// Still to be emptied: tagged "attach" (a string_view compares the length first, inline).
inline bool toEmpty(const std::string& tag) { return std::string_view(tag) == std::string_view("attach"); }

}  // namespace

void MiniMap::onStart() {
    // The boxes and gifts of every level stand in the scene from the start; which of them count
    // is read each frame (shown, still tagged to be emptied or taken).
    engine().world().forEachObject([this](Object& o) {
        if (toEmpty(o.tag())) boxes_.emplace_back(&o);
        if (o.tag() == "Gift") gifts_.emplace_back(&o);
    });
    if (auto* view = componentOf<MapView>(map)) view->headingUp = keys::MinimapHeadingUp.get(engine().state()) == 1;
}

void MiniMap::toggleHeadingUp() {
    auto* view = componentOf<MapView>(map);
    if (!view) return;
    view->headingUp = !view->headingUp;
    keys::MinimapHeadingUp.set(engine().state(), view->headingUp ? 1 : 0);
}

MapMarker& MiniMap::make(const std::string& name, MapMarker::Kind kind) {
    Object& o = engine().world().create(name, map.get());
    MapMarker& m = o.add<MapMarker>();
    m.kind = kind;
    return m;
}

void MiniMap::grow(Pool& pool) {
    const bool single = pool.kind != MapMarker::Kind::Target && pool.kind != MapMarker::Kind::Gift;
    const std::string name = single ? pool.field : pool.field + "[" + std::to_string(pool.markers.size()) + "]";
    pool.markers.emplace_back(&make(name, pool.kind));
}

inline void MiniMap::place(Pool& pool, glm::vec2 at, float heading, bool pinToEdge) {
    if (pool.used == pool.markers.size()) grow(pool);  // apart, so a frame's placing stays lean
    const bool wasShown = pool.used < pool.shown;
    MapMarker* m = pool.markers[pool.used++].get();
    if (!m) return;
    if (!wasShown) m->object().setActive(true);
    m->at = at;
    m->heading = heading;
    m->pinToEdge = pinToEdge;
}

void MiniMap::lateUpdate() {
    Object* m = map.get();
    auto* view = componentOf<MapView>(map);
    if (!m || !view) return;
    bool covered = false;
    for (const auto& c : covers)
        if (const Object* o = c.get(); o && o->shown()) covered = true;
    m->setActive(!covered);
    if (covered) return;

    for (Pool* p : {&vehicle_, &walkerMark_, &targets_, &yardMark_, &giftMarks_}) p->used = 0;
    const VehicleController* driven = VehicleController::active(engine());
    const Object* onFoot = walker.get();
    const bool walking = onFoot && onFoot->shown();
    // The map follows the player: on foot the walker, at the wheel the truck.
    const Object* follow = walking ? onFoot : (driven ? &driven->object() : nullptr);
    glm::vec2 followAt{0};
    float followHeading = 0;
    auto mark = [&](Pool& pool, const Object& o) {
        const glm::vec2 at = ground(o);
        const float heading = yawOf(o);
        place(pool, at, heading, false);
        if (&o == follow) followAt = at, followHeading = heading;
    };
    if (driven) mark(vehicle_, driven->object());
    if (walking) mark(walkerMark_, *onFoot);
    if (follow) {
        view->centre = followAt;
        view->heading = followHeading;
    }
    // The nearest box still to empty stays on the map's edge when it is off the map: the way on.
    if (shownAt_ != engine().world().shownGeneration()) {
        shownAt_ = engine().world().shownGeneration();
        auto shownOf = [](const std::vector<Ref<Object>>& all, std::vector<std::size_t>& shown) {
            shown.clear();
            for (std::size_t i = 0; i < all.size(); ++i)
                if (const Object* o = all[i].get(); o && o->shown()) shown.push_back(i);
        };
        shownOf(boxes_, shownBoxes_);
        shownOf(gifts_, shownGifts_);
    }
    const std::size_t firstBox = targets_.used;
    std::size_t nearest = firstBox;
    float nearestDistance = 0;
    for (std::size_t i : shownBoxes_) {
        const Object* b = boxes_[i].get();
        if (!b || !b->shown() || !toEmpty(b->tag())) continue;
        const glm::vec2 at = ground(*b);
        const float d = glm::distance(at, view->centre);
        if (targets_.used == firstBox || d < nearestDistance) {
            nearest = targets_.used;
            nearestDistance = d;
        }
        place(targets_, at, 0, false);
    }
    if (targets_.used > firstBox)
        if (MapMarker* n = targets_.markers[nearest].get()) n->pinToEdge = true;
    for (const auto& r : stops)
        if (const Object* s = r.get(); s && s->shown()) place(targets_, ground(*s), 0, true);
    if (const Object* y = yard.get()) place(yardMark_, ground(*y), 0, true);
    for (std::size_t i : shownGifts_)
        if (const Object* g = gifts_[i].get(); g && g->shown()) place(giftMarks_, ground(*g), 0, false);

    // Only the markers the last frame showed and this one does not need hiding.
    for (Pool* p : {&vehicle_, &walkerMark_, &targets_, &yardMark_, &giftMarks_}) {
        for (std::size_t i = p->used; i < p->shown; ++i)
            if (MapMarker* m = p->markers[i].get()) m->object().setActive(false);
        p->shown = p->used;
    }
}

}  // namespace cs
