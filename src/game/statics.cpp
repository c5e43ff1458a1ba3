/*
 * Lists chosen static variables of several classes in one table, so they can be looked up by name,
 * dumped as JSON and put back to their start values. The rows point at the variables themselves,
 * so a dump reads the current values and a reset writes straight into the classes. A variable
 * without a row is left out of both.
 */
#include "game/statics.h"

#include "game/ads/ad_panels.h"
#include "game/ads/admob_ads_manager.h"
#include "game/career/game_manager.h"
#include "game/menus/item_selection.h"
#include "game/menus/main_ui.h"

namespace cs {

const std::vector<GameStatic>& gameStaticTable() {
    static const std::vector<GameStatic> table = {
        {"GameManager.gameAds", &GameManager::gameAds, false},
        {"GameManager.is_complete", &GameManager::is_complete, false},
        {"GameManager.is_time", &GameManager::is_time, false},
        {"GameManager.i_time", &GameManager::i_time, 0.f},
        {"GameManager.i_totalWeight", &GameManager::i_totalWeight, 0.f},
        {"GameManager.checkpoint_counter", &GameManager::checkpoint_counter, int32_t{0}},
        {"GameManager.trash_counter", &GameManager::trash_counter, int32_t{0}},
        {"GameManager.i_score", &GameManager::i_score, int32_t{0}},
        {"AdmobAdsManager.SpecialInterstitial", &AdmobAdsManager::SpecialInterstitial, false},
        {"AdmobAdsManager.OppenApp_Not_Shown", &AdmobAdsManager::OppenApp_Not_Shown, false},
        {"main_UI.isFromNext", &main_UI::isFromNext, false},
        {"item_selection.item_counter", &item_selection::item_counter, int32_t{0}},
        {"CrossPromotion.imageCounter", &CrossPromotion::imageCounter, int32_t{0}},
        {"CrossPromotionTwo.imageCounter", &CrossPromotionTwo::imageCounter, int32_t{0}},
    };
    return table;
}

const GameStatic* findGameStatic(std::string_view name) {
    for (const GameStatic& s : gameStaticTable())
        if (name == s.name) return &s;
    // Names match exactly, case included; null means no row has that name.
    return nullptr;
}

nlohmann::json gameStatics() {
    nlohmann::json out = nlohmann::json::object();
    for (const GameStatic& s : gameStaticTable())
        std::visit([&](auto* p) { out[s.name] = *p; }, s.value);
    return out;
}

void resetGameStatics() {
    // std::get throws std::bad_variant_access unless a row's start value has exactly its
    // variable's type, hence 0.f for the floats and int32_t{0} for the counters.
    for (const GameStatic& s : gameStaticTable())
        std::visit(
            [&](auto* p) {
                using T = std::remove_pointer_t<decltype(p)>;
                *p = std::get<T>(s.atStart);
            },
            s.value);
}

}  // namespace cs
