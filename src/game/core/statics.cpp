/*
 * Gathers static game and ad state into one JSON object, as a snapshot of the values at the time
 * of the call. The keys are handwritten strings, so renaming a static does not rename its key.
 */
#include "game/core/statics.h"

#include "game/ads/admob_ads_manager.h"
#include "game/career/game_manager.h"

namespace cs {

nlohmann::json gameStatics() {
    return {
        {"GameManager.gameAds", GameManager::gameAds},
        {"GameManager.is_complete", GameManager::is_complete},
        {"GameManager.is_time", GameManager::is_time},
        {"GameManager.i_time", GameManager::i_time},
        {"GameManager.i_totalWeight", GameManager::i_totalWeight},
        {"GameManager.checkpoint_counter", GameManager::checkpoint_counter},
        {"GameManager.trash_counter", GameManager::trash_counter},
        {"GameManager.i_score", GameManager::i_score},
        {"AdmobAdsManager.SpecialInterstitial", AdmobAdsManager::SpecialInterstitial},
        {"AdmobAdsManager.OppenApp_Not_Shown", AdmobAdsManager::OppenApp_Not_Shown},
    };
}

}  // namespace cs
