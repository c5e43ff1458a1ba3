#pragma once
// The attribution analytics service: started with an app key, told whether the user is in the
// consent region, and sent a record for every paid ad impression and every ad click.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cs {

struct AttributionConfig {
    bool debugMode = false;
    bool logging = false;
    bool consentRegion = false;
};

struct AdImpressionRecord {
    std::string adPlatform;         // the network that served the ad
    std::string mediationPlatform;  // short name of the mediation platform
    std::optional<std::string> adAppId;
    std::string adId;  // the ad unit id
    int32_t adType = 0;
    double ecpm = 0;
    std::string currency;
    bool rendered = false;
    std::map<std::string, std::string> customProperties;
    std::optional<std::string> checkId;
};

struct AdClickRecord {
    std::string adPlatform;
    int32_t adType = 0;
    std::string adId;
    std::string mediationPlatform;
    std::map<std::string, std::string> customProperties;
    std::optional<std::string> checkId;
};

class AttributionService {
public:
    virtual ~AttributionService() = default;
    virtual void preInit(const std::string& appKey) = 0;
    virtual void init(const std::string& appKey, const AttributionConfig& config) = 0;
    virtual void setUserInConsentRegion() = 0;
    virtual void reportAdImpression(const AdImpressionRecord& r) = 0;
    virtual void reportAdClick(const AdClickRecord& r) = 0;
};

// Appends every call as one JSON line to <dataDir>/attribution.jsonl, where it can be read back.
// A file that cannot be written is logged once; play goes on.
class LocalAttribution : public AttributionService {
public:
    explicit LocalAttribution(const std::filesystem::path& dataDir);
    void preInit(const std::string& appKey) override;
    void init(const std::string& appKey, const AttributionConfig& config) override;
    void setUserInConsentRegion() override;
    void reportAdImpression(const AdImpressionRecord& r) override;
    void reportAdClick(const AdClickRecord& r) override;

    const std::filesystem::path& file() const { return file_; }
    static constexpr const char* kFileName = "attribution.jsonl";

private:
    void write(const std::string& line);
    std::filesystem::path file_;
    std::ofstream out_;
    bool failed_ = false;
};

// Keeps every call for tests.
class FakeAttribution : public AttributionService {
public:
    void preInit(const std::string& appKey) override { preInitKeys.push_back(appKey); }
    void init(const std::string& appKey, const AttributionConfig& config) override {
        inits.push_back({appKey, config});
    }
    void setUserInConsentRegion() override { ++consentRegionMarks; }
    void reportAdImpression(const AdImpressionRecord& r) override { impressions.push_back(r); }
    void reportAdClick(const AdClickRecord& r) override { clicks.push_back(r); }

    std::vector<std::string> preInitKeys;
    std::vector<std::pair<std::string, AttributionConfig>> inits;
    int consentRegionMarks = 0;
    std::vector<AdImpressionRecord> impressions;
    std::vector<AdClickRecord> clicks;
};

}  // namespace cs
