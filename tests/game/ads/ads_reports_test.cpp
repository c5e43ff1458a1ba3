// Paid impressions and clicks: attribution records with their ad kind codes, "ad_impression"
// with its six parameters, the per-format counters and their log lines.
#include "support/ads_fixture.h"

namespace cs::test {

using AdsReportsTest = AdsTest;

// One row per ad format with what the tests expect of it. Click and impression codes are separate
// fields because they are not always equal: a banner click is 5 but its impression 8, and an MRec
// click is 5 but its impression 10, so the click code alone does not tell these two formats apart.
struct FormatRow {
    AdFormat format;
    int32_t clickCode;
    int32_t impressionCode;
    const char* clickLine;
    const char* revenueLine;
    const char* recordLine;
    bool clickBlocksAppOpen;
};

// The log texts have to match the game's own lines letter for letter, odd spellings and double
// spaces included. Each recordLine ends in a space because the running count is appended to it, as
// in "Rewarded ad Record an impression 1".
const FormatRow kRows[] = {
    {AdFormat::Interstitial, 3, 3, "Interstitial Ad is Clicked", "Interstitial revenue paid",
     "Interstitial Record an immpression ", true},
    {AdFormat::Rewarded, 1, 1, "Rewarded ad clicked", "Rewarded ad revenue paid", "Rewarded ad Record an impression ",
     true},
    {AdFormat::Banner, 5, 8, "Banner ad clicked", "Banner Right ad revenue paid",
     "Banner Right ad record an Impression ", true},
    {AdFormat::MRec, 5, 10, "MRec Left ad clicked", "MRec Left ad revenue paid", "MREC Left ad record an Impression ",
     true},
    {AdFormat::AppOpen, 0, 0, "AppOpen AD is Clicked", "AppOpen AD  revenue paid", "AppOpen AD  record an impression ",
     false},
};

// Picks the configured unit id that belongs to a format, so that a fired callback and the expected
// record use the same id. MRec stands for the left unit only. A format without a case gives an
// empty string.
std::string unitOf(const DeployConfig& c, AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial:
            return c.interstitialAdUnitId;
        case AdFormat::Rewarded:
            return c.rewardedAdUnitId;
        case AdFormat::Banner:
            return c.bannerAdUnitId;
        case AdFormat::MRec:
            return c.mrecAdUnitIdLeft;
        case AdFormat::AppOpen:
            return c.appOpenAdUnitId;
    }
    return {};
}

TEST_F(AdsReportsTest, PaidImpressionSendsTheRecordTheEventAndCountsPerFormat) {
    startInitialised();
    for (const FormatRow& row : kRows) {
        SCOPED_TRACE(std::string(adFormatKey(row.format)));
        const std::string id = unitOf(cfg, row.format);
        // The recorded lists and the captured log are emptied for each row, so the sizes below
        // count this format alone. The manager's counters are left running, as they are checked
        // after the loop.
        attribution.impressions.clear();
        analytics.events.clear();
        Log::clearCaptured();
        // Three payments rather than one, so that the count in the log line can be seen to go from
        // 1 to 3.
        for (int i = 0; i < 3; ++i) net.fireRevenuePaid(row.format, id, 0.0025, "NetworkX");

        ASSERT_EQ(attribution.impressions.size(), 3u);
        const AdImpressionRecord& r = attribution.impressions.back();
        EXPECT_EQ(r.adPlatform, "NetworkX");
        EXPECT_EQ(r.mediationPlatform, "med");
        EXPECT_FALSE(r.adAppId);
        EXPECT_EQ(r.adId, id);
        EXPECT_EQ(r.adType, row.impressionCode);
        // The record carries revenue per thousand impressions: 0.0025 * 1000 = 2.5. The analytics
        // event below keeps the single-impression value of 0.0025.
        EXPECT_DOUBLE_EQ(r.ecpm, 2.5);
        EXPECT_EQ(r.currency, "USD");
        EXPECT_TRUE(r.rendered);
        EXPECT_TRUE(r.customProperties.empty());
        EXPECT_FALSE(r.checkId);

        ASSERT_EQ(analytics.events.size(), 3u);
        // The whole event is compared, so a missing, extra or renamed parameter fails too. The
        // paying network goes in as ad_source here, while the attribution record above holds it as
        // adPlatform.
        EXPECT_EQ(analytics.events.back(), (AnalyticsEvent{"ad_impression",
                                                           {{"ad_platform", std::string("VendorName")},
                                                            {"ad_source", std::string("NetworkX")},
                                                            {"ad_unit_name", id},
                                                            {"ad_format", std::string(adFormatName(row.format))},
                                                            {"value", 0.0025},
                                                            {"currency", std::string("USD")}}}));

        EXPECT_TRUE(logged(row.revenueLine));
        EXPECT_TRUE(logged(std::string(row.recordLine) + "1"));
        EXPECT_TRUE(logged(std::string(row.recordLine) + "3"));
    }
    // Fifteen payments were fired in all, three for each format. A counter reading 3 shows that no
    // format adds to another's count.
    const AdmobAdsManager& m = *AdmobAdsManager::Instance.get();
    EXPECT_EQ(m.inters_imppCount, 3);
    EXPECT_EQ(m.rewarded_imppCount, 3);
    EXPECT_EQ(m.banner_imppCount, 3);
    EXPECT_EQ(m.mrec_imppCount, 3);
    EXPECT_EQ(m.oppenApp_imppCount, 3);
}

TEST_F(AdsReportsTest, ImpressionIsReportedWhileOffline) {
    startInitialised();
    // The network drops only after initialisation, so this covers reporting alone and not starting
    // up offline.
    engine.device().setReachability(Reachability::Offline);
    net.fireRevenuePaid(AdFormat::Banner, cfg.bannerAdUnitId, 0.001);
    EXPECT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(attribution.impressions.size(), 1u);
}

TEST_F(AdsReportsTest, ClickSendsItsRecordAndBlocksTheNextAppOpenAdExceptForAppOpen) {
    startInitialised();
    for (const FormatRow& row : kRows) {
        SCOPED_TRACE(std::string(adFormatKey(row.format)));
        const std::string id = unitOf(cfg, row.format);
        // The flag is static and a click in an earlier row leaves it true. Without this reset the
        // last row, AppOpen, which expects false, would fail because of the MRec click before it.
        AdmobAdsManager::OppenApp_Not_Shown = false;
        attribution.clicks.clear();
        net.fireClicked(row.format, id, "NetworkY");

        ASSERT_EQ(attribution.clicks.size(), 1u);
        const AdClickRecord& r = attribution.clicks[0];
        EXPECT_EQ(r.adPlatform, "NetworkY");
        EXPECT_EQ(r.adType, row.clickCode);
        EXPECT_EQ(r.adId, id);
        EXPECT_EQ(r.mediationPlatform, "med");
        EXPECT_TRUE(r.customProperties.empty());
        EXPECT_FALSE(r.checkId);
        EXPECT_EQ(AdmobAdsManager::OppenApp_Not_Shown, row.clickBlocksAppOpen);
        EXPECT_TRUE(logged(row.clickLine));
    }
    // The event list is not cleared anywhere in this test, so this one check covers the start and
    // the clicks of all five formats.
    EXPECT_TRUE(analytics.events.empty()) << "clicks are not analytics events";
}

}  // namespace cs::test
