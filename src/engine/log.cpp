/*
 * Builds the one logger and routes its messages. The logger has a single sink, which turns each
 * message into one line and passes it on to child sinks: the in-memory capture from the start, and
 * a file or stderr sink while switched on. All of it lives in one object made on first use, and
 * the public functions work by adding, removing or reading those children.
 */
#include "engine/log.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace cs {

class LogCapture : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> lines() {
        // The base class holds this same mutex while it calls sink_it_, so the copy is taken
        // between messages and the caller can use it without a lock.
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
        // Copies the text, because the message only views a buffer that belongs to the logging
        // call.
        lines_.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}

private:
    static constexpr std::size_t kMaxLines = 20000;
    std::deque<std::string> lines_;
};

namespace {

// One message is one line in every sink: line breaks inside a message (an SQLite error text, a
// saved string) become spaces, so a log reads and greps line by line.
class OneLineSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    void add(std::shared_ptr<spdlog::sinks::sink> s) {
        std::lock_guard<std::mutex> lock(mutex_);
        sinks_.push_back(std::move(s));
    }
    void remove(const std::shared_ptr<spdlog::sinks::sink>& s) {
        std::lock_guard<std::mutex> lock(mutex_);
        sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), s), sinks_.end());
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        const std::string_view text(msg.payload.data(), msg.payload.size());
        // Most direct path: a message without line breaks goes on as it is, with no string built.
        if (text.find_first_of("\r\n") == std::string_view::npos) {
            forward(msg);
            return;
        }
        std::string line(text);
        std::replace(line.begin(), line.end(), '\n', ' ');
        std::replace(line.begin(), line.end(), '\r', ' ');
        // The copy keeps level, time and logger name; only its text is replaced. That text views
        // the local string, which must outlive the forward call. Each break character becomes one
        // space, so "a\r\nb" gets two.
        spdlog::details::log_msg copy = msg;
        copy.payload = spdlog::string_view_t(line.data(), line.size());
        forward(copy);
    }
    void flush_() override {
        // Passes the flush on, without which the logger's flush at warn level would not reach the
        // file.
        for (auto& s : sinks_) s->flush();
    }

private:
    void forward(const spdlog::details::log_msg& msg) {
        // Children are called directly and not through a logger, so their own level has to be
        // checked here.
        for (auto& s : sinks_)
            if (s->should_log(msg.level)) s->log(msg);
    }
    std::vector<std::shared_ptr<spdlog::sinks::sink>> sinks_;
};

// The log file rolls over at this size, keeping this many older files beside it.
constexpr std::size_t kLogFileBytes = 1024 * 1024;
constexpr std::size_t kOldLogFiles = 2;

struct LogParts {
    std::shared_ptr<LogCapture> capture = std::make_shared<LogCapture>();
    std::shared_ptr<OneLineSink> lines = std::make_shared<OneLineSink>();
    std::shared_ptr<spdlog::sinks::sink> file;
    std::shared_ptr<spdlog::sinks::sink> err;
    std::shared_ptr<spdlog::logger> logger;
    LogParts() {
        // Capture joins before the logger exists, so it gets the first message too.
        lines->add(capture);
        logger = std::make_shared<spdlog::logger>("curbside", lines);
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
    // The old file is detached and released before the new one opens, so the same path can be
    // opened again.
    if (p.file) p.lines->remove(p.file);
    p.file.reset();
    if (file.empty()) return;  // just close the file
    try {
        p.file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), kLogFileBytes, kOldLogFiles);
        p.file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        p.lines->add(p.file);
    } catch (const spdlog::spdlog_ex& e) {
        // Opening failed before the sink was added, so the warning goes to the remaining sinks and
        // the game runs on without a file.
        p.file.reset();
        p.logger->warn("cannot write the log file {}: {}", file.string(), e.what());
    }
}

void Log::toStderr(bool on) {
    auto& p = parts();
    // Removing any earlier sink first keeps a second call with true from printing each line twice.
    if (p.err) p.lines->remove(p.err);
    p.err.reset();
    if (on) {
        p.err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        p.lines->add(p.err);
    }
}

}  // namespace cs
