// Paid-impression and click reports of the ad manager: each goes to the attribution service as
// a record and, for impressions, to analytics as "ad_impression".
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "game/ads/admob_ads_manager.h"
#include "services/analytics.h"
#include "services/attribution.h"

namespace cs {

namespace {

// Log texts of one ad format. The pointers refer to string literals, so a copy of the struct stays
// valid for the whole run.
struct ReportTexts {
    const char* click;
    const char* revenue;
    const char* record;  // the new counter value is appended
};

// The switch has no default, which lets a compiler warn about a format without texts. The empty
// texts after it cover values outside the cases.
ReportTexts textsOf(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            return {"Interstitial Ad is Clicked", "Interstitial revenue paid", "Interstitial Record an immpression "};
        case AdFormat::Rewarded:
            return {"Rewarded ad clicked", "Rewarded ad revenue paid", "Rewarded ad Record an impression "};
        case AdFormat::Banner:
            return {"Banner ad clicked", "Banner Right ad revenue paid", "Banner Right ad record an Impression "};
        case AdFormat::MRec:
            return {"MRec Left ad clicked", "MRec Left ad revenue paid", "MREC Left ad record an Impression "};
        case AdFormat::AppOpen:
            return {"AppOpen AD is Clicked", "AppOpen AD  revenue paid", "AppOpen AD  record an impression "};
    }
    return {"", "", ""};
}

}  // namespace

// Codes for click records only. Banner and MRec share 5 here but have 8 and 10 for impressions, so
// the two tables cannot be merged.
int32_t AdmobAdsManager::clickCode(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            return 3;
        case AdFormat::Rewarded:
            return 1;
        case AdFormat::Banner:
            return 5;
        case AdFormat::MRec:
            return 5;
        case AdFormat::AppOpen:
            return 0;
    }
    return 0;
}

// Codes for impression records. Interstitial, Rewarded and AppOpen have the same numbers as for
// clicks; a new format needs an entry in both tables.
int32_t AdmobAdsManager::impressionCode(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            return 3;
        case AdFormat::Rewarded:
            return 1;
        case AdFormat::Banner:
            return 8;
        case AdFormat::MRec:
            return 10;
        case AdFormat::AppOpen:
            return 0;
    }
    return 0;
}

// A click is logged and sent to attribution; it touches neither the impression counters nor
// analytics.
void AdmobAdsManager::reportClick(AdFormat f, const std::string& adUnitId, const AdInfo& info) {
    log().info("{}", textsOf(f).click);
    // Set before the service lookup, so it happens even without an attribution service. A click on
    // an app-open ad leaves the flag as it was.
    if (f != AdFormat::AppOpen) OppenApp_Not_Shown = true;
    if (auto* attribution = engine().service<AttributionService>()) {
        AdClickRecord r;
        r.adPlatform = info.networkName;
        r.adType = clickCode(f);
        r.adId = adUnitId;
        r.mediationPlatform = mediationPlatformName_;
        attribution->reportAdClick(r);
    }
}

// Counts and logs the impression first, then reports it to whichever services exist. Choosing the
// counter by pointer keeps the increment and the logged number on the same field.
void AdmobAdsManager::reportRevenue(AdFormat f, const std::string& adUnitId, const AdInfo& info) {
    int32_t* counter = nullptr;
    switch (f) {
        case AdFormat::Interstitial:
            counter = &inters_imppCount;
            break;
        case AdFormat::Rewarded:
            counter = &rewarded_imppCount;
            break;
        case AdFormat::Banner:
            counter = &banner_imppCount;
            break;
        case AdFormat::MRec:
            counter = &mrec_imppCount;
            break;
        case AdFormat::AppOpen:
            counter = &oppenApp_imppCount;
            break;
    }
    // The pointer starts null, so each format needs its own case above. Counting before logging
    // makes the first impression read 1.
    ++*counter;
    const ReportTexts t = textsOf(f);
    log().info("{}", t.revenue);
    log().info("{}{}", t.record, *counter);
    if (auto* attribution = engine().service<AttributionService>()) {
        AdImpressionRecord r;
        r.adPlatform = info.networkName;
        r.mediationPlatform = mediationPlatformName_;
        r.adId = adUnitId;
        r.adType = impressionCode(f);
        // Scales the revenue of one impression to a thousand impressions: 0.002 becomes 2.
        r.ecpm = info.revenue * 1000;
        r.currency = "USD";
        r.rendered = true;
        attribution->reportAdImpression(r);
    }
    // Stands outside the attribution check, so analytics gets the event even when there is no
    // attribution service.
    TrackAdRevenue(info);
}

void AdmobAdsManager::TrackAdRevenue(const AdInfo& impressionData) {
    // Revenue is reported whatever the network reachability: delivery is the service's business.
    auto* analytics = engine().service<AnalyticsService>();
    if (!analytics) return;
    // The value is the revenue of this single impression: 0.002 stays 0.002 here, while the
    // attribution record carries 2. The unit name comes from the ad's own data, not from the id
    // passed to the callback.
    analytics->logEvent("ad_impression", {{"ad_platform", adPlatformName_},
                                          {"ad_source", impressionData.networkName},
                                          {"ad_unit_name", impressionData.adUnitIdentifier},
                                          {"ad_format", impressionData.format},
                                          {"value", impressionData.revenue},
                                          {"currency", std::string("USD")}});
}

// The callbacks from here on only bind an event to a format. That format then selects the texts,
// the code and, for revenue, the counter, so a wrong one would misfile the report without any
// error.
void AdmobAdsManager::OnInterstitialAdClickedEvent(const std::string& id, const AdInfo& info) {
    reportClick(AdFormat::Interstitial, id, info);
}
void AdmobAdsManager::OnInterstitialRevenuePaidEvent(const std::string& id, const AdInfo& info) {
    reportRevenue(AdFormat::Interstitial, id, info);
}
void AdmobAdsManager::OnRewardedAdClickedEvent(const std::string& id, const AdInfo& info) {
    reportClick(AdFormat::Rewarded, id, info);
}
void AdmobAdsManager::OnRewardedAdRevenuePaidEvent(const std::string& id, const AdInfo& info) {
    reportRevenue(AdFormat::Rewarded, id, info);
}
void AdmobAdsManager::OnBannerAdClickedEvent(const std::string& id, const AdInfo& info) {
    reportClick(AdFormat::Banner, id, info);
}
// Raises banner_imppCount and reports type 8.
void AdmobAdsManager::OnBannerAdRevenuePaidEvent(const std::string& id, const AdInfo& info) {
    reportRevenue(AdFormat::Banner, id, info);
}
// The record carries type 5, as a banner click does, so only the ad unit id can tell the two
// apart.
void AdmobAdsManager::OnMRecAdClickedEventLeft(const std::string& id, const AdInfo& info) {
    reportClick(AdFormat::MRec, id, info);
}
void AdmobAdsManager::OnMRecAdRevenuePaidEventLeft(const std::string& id, const AdInfo& info) {
    reportRevenue(AdFormat::MRec, id, info);
}
// The one click callback that leaves OppenApp_Not_Shown alone.
void AdmobAdsManager::OnAppOpenClickedEvent(const std::string& id, const AdInfo& info) {
    reportClick(AdFormat::AppOpen, id, info);
}
// Reports type 0, which is also what impressionCode() returns for a value outside its cases.
void AdmobAdsManager::OnAppOpenRevenuePaidEvent(const std::string& id, const AdInfo& info) {
    reportRevenue(AdFormat::AppOpen, id, info);
}

}  // namespace cs
