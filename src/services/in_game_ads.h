#pragma once
// The in-game ad placement service: billboards in the 3D world seen through a main camera.
// The game only hands it the camera and starts it; the local stand-in keeps that state (and
// logs it) so the renderer and tests can see which camera the placements are judged from.
#include "engine/ref.h"
#include "engine/visual.h"

namespace cs {

class InGameAdPlacements {
public:
    virtual ~InGameAdPlacements() = default;
    virtual void setMainCamera(Camera* camera) = 0;
    virtual void start() = 0;
};

class LocalInGameAds : public InGameAdPlacements {
public:
    void setMainCamera(Camera* camera) override;
    void start() override;

    Camera* mainCamera() const { return camera_.get(); }
    bool started() const { return started_; }
    int starts() const { return starts_; }

private:
    Ref<Camera> camera_;
    bool started_ = false;
    int starts_ = 0;
};

}  // namespace cs
