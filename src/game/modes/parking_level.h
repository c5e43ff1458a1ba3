#pragma once
// The rules of a parking level, on the player's vehicle: driving into the parking spot wins,
// the third barrier hit loses. Three hearts show the hits left and a short danger flash marks
// every hit. The outcome reaches ParkingManager after a pause for the ending view.
#include <cstdint>

#include "engine/object.h"
#include "engine/ui.h"

namespace cs {

class ParkingLevel : public Component {
public:
    static constexpr Color kHeartHeld{1, 0, 0, 1};
    static constexpr Color kHeartLost{0.5f, 0.5f, 0.5f, 1};
    static constexpr int32_t kHearts = 3;

    int32_t hitCount = 0;
    // Icons with an Image each; the first three are used.
    RefList<Object> hearts;
    Ref<Object> heartsAnim;
    Ref<Object> particles;
    Ref<Object> endingCam;

    void onStart() override;
    void onTriggerEnter(Object& other) override;
    void onCollisionEnter(const Collision& c) override;
    void describe(nlohmann::json& out) const override;

    // Won or lost: the truck stays frozen whatever the buttons say, and a lost level cannot be
    // parked any more.
    bool lost() const { return hitCount >= kHearts; }
    bool over() const { return won_ || lost(); }

    Sequence WaitforWin();
    Sequence WaitForFail();
    Sequence WaitForDanger();

private:
    void showHeartsLeft();
    bool won_ = false;
};

}  // namespace cs
