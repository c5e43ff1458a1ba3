/*
 * Stores the camera and start state and logs each call; a null camera is logged as "none".
 */
#include "services/in_game_ads.h"

#include "engine/log.h"

namespace cs {

void LocalInGameAds::setMainCamera(Camera* camera) {
    camera_ = camera;
    log().info("in-game ads: main camera {}", camera ? camera->object().path() : std::string("none"));
}

void LocalInGameAds::start() {
    started_ = true;
    ++starts_;
    log().info("in-game ads: started");
}

}  // namespace cs
