/*
 * Turns every attribution call into one JSON object and appends it as a line to a file under the
 * data folder. The public methods do no file work themselves: each builds an object whose "op"
 * names the call and hands the dump to write(). That method opens the file at the first record
 * and, after the first failure, drops whatever follows.
 */
#include "services/attribution.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace cs {

namespace {

// An absent value becomes JSON null, so its key stays in the record and a reader can tell "not
// given" from an empty string.
nlohmann::json optionalText(const std::optional<std::string>& s) { return s ? nlohmann::json(*s) : nullptr; }

}  // namespace

LocalAttribution::LocalAttribution(const std::filesystem::path& dataDir) : file_(dataDir / kFileName) {}

// Expects a line without a break in it; dump() without an indent gives that, since it escapes
// newlines inside strings. failed_ is never cleared, so one failure ends the recording for this
// object's lifetime.
void LocalAttribution::write(const std::string& line) {
    if (failed_) return;
    if (!out_.is_open()) {
        std::error_code ec;
        std::filesystem::create_directories(file_.parent_path(), ec);
        out_.open(file_, std::ios::app);
    }
    out_ << line << '\n';
    out_.flush();
    // One test covers the open, the write and the flush: a stream that failed to open ignores the
    // output and still reads as failed here. That is also why the folder's error code above goes
    // unread.
    if (!out_) {
        failed_ = true;
        log().warn("attribution: cannot write {}; records are dropped from now on", file_.string());
    }
}

void LocalAttribution::preInit(const std::string& appKey) {
    write(nlohmann::json{{"op", "preInit"}, {"appKey", appKey}}.dump());
}

void LocalAttribution::init(const std::string& appKey, const AttributionConfig& c) {
    write(nlohmann::json{{"op", "init"},
                         {"appKey", appKey},
                         {"debugMode", c.debugMode},
                         {"logging", c.logging},
                         {"consentRegion", c.consentRegion}}
              .dump());
}

void LocalAttribution::setUserInConsentRegion() { write(nlohmann::json{{"op", "inConsentRegion"}}.dump()); }

void LocalAttribution::reportAdImpression(const AdImpressionRecord& r) {
    write(nlohmann::json{{"op", "adImpression"},
                         {"adPlatform", r.adPlatform},
                         {"mediationPlatform", r.mediationPlatform},
                         {"adAppId", optionalText(r.adAppId)},
                         {"adId", r.adId},
                         {"adType", r.adType},
                         {"ecpm", r.ecpm},
                         {"currency", r.currency},
                         {"rendered", r.rendered},
                         {"customProperties", r.customProperties},
                         {"checkId", optionalText(r.checkId)}}
              .dump());
}

void LocalAttribution::reportAdClick(const AdClickRecord& r) {
    write(nlohmann::json{{"op", "adClick"},
                         {"adPlatform", r.adPlatform},
                         {"adType", r.adType},
                         {"adId", r.adId},
                         {"mediationPlatform", r.mediationPlatform},
                         {"customProperties", r.customProperties},
                         {"checkId", optionalText(r.checkId)}}
              .dump());
}

}  // namespace cs
