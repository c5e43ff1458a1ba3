#include "engine/log.h"

#include <deque>
#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace cs {

class LogCapture : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return {lines_.begin(), lines_.end()};
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // Bounded, so a long run can't grow the log without end.
        if (lines_.size() >= kMaxLines) lines_.pop_front();
        lines_.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}

private:
    static constexpr std::size_t kMaxLines = 20000;
    std::deque<std::string> lines_;
};

namespace {
struct LogParts {
    std::shared_ptr<LogCapture> capture = std::make_shared<LogCapture>();
    std::shared_ptr<spdlog::sinks::sink> file;
    std::shared_ptr<spdlog::sinks::sink> err;
    std::shared_ptr<spdlog::logger> logger;
    LogParts() {
        logger = std::make_shared<spdlog::logger>("curbside", capture);
        logger->set_level(spdlog::level::debug);
        logger->flush_on(spdlog::level::warn);
    }
};
LogParts& parts() {
    static LogParts p;
    return p;
}
}  // namespace

spdlog::logger& Log::get() { return *parts().logger; }

std::vector<std::string> Log::captured() { return parts().capture->lines(); }

void Log::clearCaptured() { parts().capture->clear(); }

void Log::toFile(const std::filesystem::path& file) {
    auto& p = parts();
    auto& sinks = p.logger->sinks();
    if (p.file) sinks.erase(std::remove(sinks.begin(), sinks.end(), p.file), sinks.end());
    p.file.reset();
    if (file.empty()) return;  // just close the file
    try {
        p.file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false);
        p.file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        sinks.push_back(p.file);
    } catch (const spdlog::spdlog_ex& e) {
        p.file.reset();
        p.logger->warn("cannot write the log file {}: {}", file.string(), e.what());
    }
}

void Log::toStderr(bool on) {
    auto& p = parts();
    auto& sinks = p.logger->sinks();
    if (p.err) sinks.erase(std::remove(sinks.begin(), sinks.end(), p.err), sinks.end());
    p.err.reset();
    if (on) {
        p.err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        sinks.push_back(p.err);
    }
}

}  // namespace cs
