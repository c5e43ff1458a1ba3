#pragma once
// The gameplay's request to run its ad sequence again, kept here so that the ad manager, which
// raises it when a special interstitial closes, need not know the gameplay scene.
// `GameManager::gameAds` names this same flag.

namespace cs {

struct GameplayAds {
    static inline bool requested = false;
};

}  // namespace cs
