#include "engine/device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <thread>
#include <cstdlib>

#include "engine/log.h"

extern char** environ;

namespace cs {

bool Device::isWebUrl(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    const std::size_t scheme = starts("https://") ? 8 : starts("http://") ? 7 : 0;
    if (scheme == 0 || url.size() <= scheme || url.size() > 2048) return false;
    // A host must follow, and nothing that a shell or a terminal could read specially.
    if (url[scheme] == '/' || url[scheme] == '-') return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\') return false;
    return true;
}

bool Device::openUrl(const std::string& url) {
    if (!isWebUrl(url)) {
        log().warn("refused to open '{}': only http and https pages open", url);
        return false;
    }
    opened_.push_back(url);
    return launch(url);
}

bool Device::launch(const std::string&) { return true; }

bool Device::systemOnline() const { return true; }

bool Device::reachable() const {
    switch (reachability_) {
        case Reachability::Online: return true;
        case Reachability::Offline: return false;
        case Reachability::Auto: return systemOnline();
    }
    return false;
}

bool DesktopDevice::launch(const std::string& url) {
    // Started directly, never through a shell: the address is one argument.
    std::string prog = opener_;
    char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) {
        log().warn("could not start {} for '{}'", opener_, url);
        return false;
    }
    // Reaped off the game thread, however long the opener takes: no child is left behind.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace cs
