/*
 * Shows the second medium banner while a panel is enabled, hides it on disable, and hands cameras
 * to the in-game placements. MrecControl also plays a scripted series of loading texts and mirrors
 * a slider as a percentage. The ad manager and the placement service are looked up at each use,
 * and the step is skipped when there is none.
 */
#include "game/ads/ad_panels.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/text.h"
#include "game/ads/admob_ads_manager.h"
#include "services/in_game_ads.h"

namespace cs {

void MrecControl::onEnable() {
    if (AdmobAdsManager* ads = AdmobAdsManager::Instance.get()) {
        if (ads->IsMediumBannerTwoReady()) {
            ads->ShowMediumBannerTwo();
        } else {
            ads->LoadMediumBannerTwo();
            // One delayed attempt follows the load request, and it does not ask again whether the
            // banner is ready.
            invoke(&MrecControl::NewMediumBannerTwo, 4);
        }
    }
    start(loadingTexts());
}

void MrecControl::NewMediumBannerTwo() {
    AdmobAdsManager::Instance.with([](AdmobAdsManager& a) { a.ShowMediumBannerTwo(); });
}

void MrecControl::onDisable() {
    AdmobAdsManager::Instance.with([](AdmobAdsManager& a) { a.hideMediumBannerTwo(); });
}

void MrecControl::update() {
    const Slider* s = slider.get();
    if (!s) return;
    if (Label* l = precntageText.get()) {
        const float percent = std::ceil(s->value());
        // The sign test separates 0 from -0, which compare equal: a value of -0.3 rounds up to -0.
        // The empty test makes the first text even at 0. The slider value is not scaled, so 41.2
        // reads as 42 percent.
        if (percent != shownPercent_ || std::signbit(percent) != std::signbit(shownPercent_) || percentText_.empty()) {
            shownPercent_ = percent;
            percentText_ = text::floatText(percent) + "%";
        }
        if (l->text() != percentText_) l->setText(percentText_);
    }
}

// The texts run on their own clock, apart from the slider: six waits of 1.5 s bring "Loading
// Complete" after 9 s.
Sequence MrecControl::loadingTexts() {
    auto say = [this](const char* t) { LoadingText.with([t](Label& l) { l.setText(t); }); };
    LoadingText.with([](Label& l) { l.color = Color{0, 1, 0, 1}; });
    say("Fetching Data");
    co_await seconds(1.5);
    say("Fetching Data");
    co_await seconds(1.5);
    say("Loading Garbage Cans");
    co_await seconds(1.5);
    say("Loading Dumping Yards");
    co_await seconds(1.5);
    say("Gathering Data");
    co_await seconds(1.5);
    say("Processing All Data");
    co_await seconds(1.5);
    say("Loading Complete");
    co_await seconds(1);
}

void SingleMrec::onEnable() {
    // Requests no load, so a banner that is not ready is skipped for this showing.
    if (AdmobAdsManager* ads = AdmobAdsManager::Instance.get(); ads && ads->IsMediumBannerTwoReady())
        ads->ShowMediumBannerTwo();
}

void SingleMrec::onDisable() {
    AdmobAdsManager::Instance.with([](AdmobAdsManager& a) { a.hideMediumBannerTwo(); });
}

void InGameAdInit::onStart() {
    if (auto* placements = engine().service<InGameAdPlacements>()) {
        // The camera is set first so that start() already has it.
        placements->setMainCamera(mainCamera.get());
        placements->start();
    }
}

void InGameAdInit::OnGamePhaseChange(Camera* newCamera) {
    if (auto* placements = engine().service<InGameAdPlacements>()) placements->setMainCamera(newCamera);
}

}  // namespace cs
