#pragma once
// The diagnostic log. One spdlog logger for the whole game; a capture sink keeps the lines
// for the runner's dump and for tests, an optional file sink writes them to the data dir
// (rolled over at 1 MB, the last two kept as curbside.1.log and curbside.2.log). One message is
// one line everywhere: line breaks inside it become spaces.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

namespace cs {

class LogCapture;

class Log {
public:
    static spdlog::logger& get();
    // Lines captured since the last clear (message text only).
    static std::vector<std::string> captured();
    static void clearCaptured();
    // Also write to this file (an empty path closes the file).
    static void toFile(const std::filesystem::path& file);
    // Also print to stderr (desktop runs).
    static void toStderr(bool on);
};

inline spdlog::logger& log() { return Log::get(); }

}  // namespace cs
