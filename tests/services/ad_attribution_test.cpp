// The local attribution sink writes every call as a JSON line in the data directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "services/attribution.h"

namespace cs::test {

// Makes each attribution call once on a sink kept in a scratch directory, then parses the file
// back and matches its lines to the calls by position. A second sink is pointed at a path under
// /proc, where the calls only have to return without throwing.
TEST(LocalAttributionTest, EveryCallBecomesAReadableLine) {
    const auto dir = std::filesystem::temp_directory_path() / ("curbside-attr-" + std::to_string(::getpid()));
    // A file left by an earlier run with the same process id could otherwise upset the line count
    // below.
    std::filesystem::remove_all(dir);
    {
        LocalAttribution a(dir / "data");
        a.preInit("abcdefabcdefabcd");
        a.init("abcdefabcdefabcd", {.debugMode = true, .logging = true, .consentRegion = true});
        a.setUserInConsentRegion();
        AdImpressionRecord imp;
        imp.adPlatform = "Net";
        imp.mediationPlatform = "med";
        imp.adId = "unit";
        imp.adType = 8;
        imp.ecpm = 2.5;
        imp.currency = "USD";
        imp.rendered = true;
        a.reportAdImpression(imp);
        AdClickRecord click;
        click.adPlatform = "Net";
        click.adType = 5;
        click.adId = "unit";
        click.mediationPlatform = "med";
        a.reportAdClick(click);
    }
    // The inner scope has closed by now, so the sink is destroyed before its file is read.
    std::ifstream in(dir / "data" / LocalAttribution::kFileName);
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["op"], "preInit");
    EXPECT_EQ(lines[1]["consentRegion"], true);
    EXPECT_EQ(lines[2]["op"], "inConsentRegion");
    EXPECT_EQ(lines[3]["op"], "adImpression");
    EXPECT_EQ(lines[3]["adType"], 8);
    EXPECT_EQ(lines[3]["ecpm"], 2.5);
    // adAppId was left unset on the record. The non-const operator[] yields null for an absent key
    // too, so both a written null and a missing key pass.
    EXPECT_TRUE(lines[3]["adAppId"].is_null());
    EXPECT_EQ(lines[4]["op"], "adClick");
    EXPECT_EQ(lines[4]["adType"], 5);
    std::filesystem::remove_all(dir);
}

TEST(LocalAttributionTest, UnwritableDirectoryIsSurvived) {
    LocalAttribution a("/proc/curbside-cannot-write-here");
    a.preInit("k");
    a.reportAdClick({});
    SUCCEED() << "no throw, no crash";
}

}  // namespace cs::test
