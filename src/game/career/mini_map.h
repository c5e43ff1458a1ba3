#pragma once
// What the corner map shows: the streets around the player, the truck, the trash boxes still
// to empty, the dumping yard and the gifts still on the map. North-up or turned with the
// truck, as the player last chose (saved; a tap on the map flips it).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/map_view.h"
#include "engine/object.h"

namespace cs {

class MiniMap : public Component {
public:
    Ref<Object> map;         // the object with the MapView; markers are made as its children
    Ref<Object> walker;      // the player on foot
    Ref<Object> yard;        // the dumping yard's marker point
    RefList<Object> stops;   // road-side stops (career level 1), shown while still to reach
    RefList<Object> covers;  // panels over the screen: no map while one is shown

    void onStart() override;
    void lateUpdate() override;
    void toggleHeadingUp();

private:
    struct Pool {
        std::string field;
        MapMarker::Kind kind;
        std::vector<Ref<MapMarker>> markers;
        std::size_t used = 0;   // markers placed this frame
        std::size_t shown = 0;  // markers left active by the last frame: the first `shown`
    };
    void place(Pool& pool, glm::vec2 at, float heading, bool pinToEdge);
    void grow(Pool& pool);  // one more marker in the pool
    MapMarker& make(const std::string& name, MapMarker::Kind kind);

    std::vector<Ref<Object>> boxes_, gifts_;
    // The boxes and gifts shown when the world's shown states last changed, in the same order:
    // every level's boxes stand in the scene, and most are hidden at any time.
    std::vector<std::size_t> shownBoxes_, shownGifts_;  // into boxes_ and gifts_
    uint64_t shownAt_ = 0;
    Pool vehicle_{"minimap_vehicle", MapMarker::Kind::Vehicle, {}};
    Pool walkerMark_{"minimap_walker", MapMarker::Kind::Walker, {}};
    Pool targets_{"minimap_target", MapMarker::Kind::Target, {}};
    Pool yardMark_{"minimap_yard", MapMarker::Kind::Yard, {}};
    Pool giftMarks_{"minimap_gift", MapMarker::Kind::Gift, {}};
};

}  // namespace cs
