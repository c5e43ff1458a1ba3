#pragma once
// The analytics service the app ships: every event goes to an outbox, analytics.db in the data
// directory (name, parameters as JSON text, unix time in ms), and to an in-memory list for the
// runner's dump. Without a usable directory it keeps the list only.
#include <filesystem>
#include <vector>

#include "engine/sqlite_file.h"
#include "services/analytics.h"

struct sqlite3;
struct sqlite3_stmt;

namespace cs {

class LocalAnalytics : public AnalyticsService {
public:
    // Memory only.
    LocalAnalytics() = default;
    // The outbox in dir; a scratch folder (deleted when the run ends) is never synced, and its
    // outbox is made at the first event.
    explicit LocalAnalytics(const std::filesystem::path& dir, bool scratch = false);
    ~LocalAnalytics() override;
    LocalAnalytics(const LocalAnalytics&) = delete;
    LocalAnalytics& operator=(const LocalAnalytics&) = delete;

    void logEvent(const std::string& name, const AnalyticsParams& params = {}) override;

    const std::vector<AnalyticsEvent>& events() const { return events_; }
    // Whether events reach the outbox file.
    bool durable() const { return db_ != nullptr; }

    static constexpr const char* kFileName = "analytics.db";
    // The outbox's log is folded into it once it holds this many pages (about 2 MB), so a long
    // session does not grow it without end.
    static constexpr int kFoldLogAfterFrames = 512;

private:
    void openOutbox();
    void close();

    std::vector<AnalyticsEvent> events_;
    std::filesystem::path dir_;
    bool opened_ = true;  // tried to open the outbox (a memory-only service never does)
    sqlite::Sync sync_ = sqlite::Sync::Normal;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    int logFrames_ = 0;
};

}  // namespace cs
