#include "game/statics.h"

#include "game/ads/ad_panels.h"
#include "game/ads/admob_ads_manager.h"
#include "game/career/game_manager.h"
#include "game/menus/item_selection.h"
#include "game/menus/main_ui.h"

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
        {"main_UI.isFromNext", main_UI::isFromNext},
        {"item_selection.item_counter", item_selection::item_counter},
    };
}

void resetGameStatics() {
    GameManager::resetShared();
    AdmobAdsManager::SpecialInterstitial = false;
    AdmobAdsManager::OppenApp_Not_Shown = false;
    main_UI::isFromNext = false;
    item_selection::item_counter = 0;
    CrossPromotion::imageCounter = 0;
    CrossPromotionTwo::imageCounter = 0;
}

}  // namespace cs
