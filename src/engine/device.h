#pragma once
// The device the game runs on: external pages, quitting, kind, network reachability, focus.
#include <functional>
#include <string>
#include <vector>

namespace cs {

enum class DeviceKind { Desktop, Phone };
enum class Reachability { Auto, Online, Offline };

class Device {
public:
    virtual ~Device() = default;

    // Opens an http or https page in the system's browser, started without a shell.
    // Anything else is refused (and logged). Returns whether the page was handed over.
    bool openUrl(const std::string& url);
    static bool isWebUrl(const std::string& url);

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    DeviceKind kind() const { return kind_; }
    void setKind(DeviceKind k) { kind_ = k; }

    // Reachability is a setting: Auto asks the system, Online/Offline force it.
    bool reachable() const;
    void setReachability(Reachability r) { reachability_ = r; }
    Reachability reachability() const { return reachability_; }

    const std::vector<std::string>& openedPages() const { return opened_; }

protected:
    // Hands the checked address to the system; headless only records it.
    virtual bool launch(const std::string& url);
    virtual bool systemOnline() const;

private:
    DeviceKind kind_ = DeviceKind::Desktop;
    Reachability reachability_ = Reachability::Online;
    bool quitRequested_ = false;
    std::vector<std::string> opened_;
};

// The desktop device: pages open through xdg-open.
class DesktopDevice : public Device {
public:
    // opener: the program handed each page's address (the desktop's own by default).
    explicit DesktopDevice(std::string opener = "xdg-open") : opener_(std::move(opener)) {}

protected:
    bool launch(const std::string& url) override;

private:
    std::string opener_;
};

}  // namespace cs
