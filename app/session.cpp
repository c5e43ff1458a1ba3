#include "session.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "game/core/audio_clips.h"
#include "engine/key_bindings.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "services/ad_network.h"
#include "game/statics.h"
#include "scenes/build_list.h"

namespace cs::app {

namespace {

bool inMemory(const char* dir) {
    struct statfs fs {};
    return statfs(dir, &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

// A run's own folder, thrown away at its end, lives in memory where the system keeps a tmpfs
// for that (/dev/shm): on a disk, creating its files and deleting them again is a good part of
// a short run's time (journal updates, and the discard of the freed blocks, waited for at
// rmdir). A TMPDIR the user set is honoured as it stands.
std::filesystem::path makeTempDir() {
    std::vector<std::filesystem::path> bases;
    const char* tmpdir = std::getenv("TMPDIR");
    if ((!tmpdir || !*tmpdir) && inMemory("/dev/shm")) bases.emplace_back("/dev/shm");
    std::error_code ec;
    if (auto t = std::filesystem::temp_directory_path(ec); !ec) bases.push_back(t);
    for (const auto& base : bases) {
        std::string tmpl = (base / "curbside-XXXXXX").string();
        if (mkdtemp(tmpl.data())) return tmpl;
    }
    throw UsageError("cannot create a temporary data directory");
}

// A run without --seed still gets one, from the clock, kept to 32 bits so it is short to type.
uint64_t clockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    return (ns ^ (ns >> 32)) & 0xffffffffull;
}

nlohmann::json valueJson(const SavedState::Value& v) {
    return std::visit(
        [](const auto& x) -> nlohmann::json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, int32_t>) return {{"type", "int"}, {"value", x}};
            if constexpr (std::is_same_v<T, float>) return {{"type", "float"}, {"value", x}};
            if constexpr (std::is_same_v<T, std::string>) return {{"type", "string"}, {"value", x}};
        },
        v);
}

}  // namespace

Session::Session(const RunOptions& opts, std::unique_ptr<Device> device) : opts_(opts) {
    if (opts.dataDir) {
        dataDir_ = *opts.dataDir;
        std::error_code ec;
        std::filesystem::create_directories(dataDir_, ec);
        if (ec || !std::filesystem::is_directory(dataDir_))
            throw UsageError("--data-dir: cannot use '" + dataDir_.string() + "': " +
                             (ec ? ec.message() : "not a directory"));
    } else {
        dataDir_ = makeTempDir();
        ownsDataDir_ = true;
    }
    // A start refused from here on (an unknown scene, a folder another copy holds) leaves nothing
    // behind: what it opened is closed and a folder of its own removed, as the destructor, which
    // does not run for a constructor that throws, would.
    struct Undo {
        Session& session;
        bool started = false;
        ~Undo() {
            if (started) return;
            session.engine_.reset();
            session.releaseFiles();
        }
    } undo{*this};
    // One game per data folder: two copies saving into one file would each overwrite the
    // other's progress.
    const auto lockFile = dataDir_ / "curbside.lock";
    lockFd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ < 0)
        throw UsageError("cannot use the data folder '" + dataDir_.string() + "': " + std::strerror(errno));
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        throw UsageError("another copy of the game is using the data folder '" + dataDir_.string() + "'");
    }
    Log::clearCaptured();
    Log::toFile(dataDir_ / "curbside.log");

    if (!device) device = std::make_unique<Device>();
    device->setReachability(opts.network);
    engine_ = std::make_unique<Engine>(std::make_unique<SavedState>(dataDir_, ownsDataDir_), std::move(device));
    seed_ = opts.seed ? *opts.seed : clockSeed();
    engine_->random().reseed(seed_);
    // In the log, so that any run, even one not started with --seed, can be replayed.
    log().info("random seed {} (replay with --seed {})", seed_, seed_);
    analytics_ = std::make_unique<LocalAnalytics>(dataDir_, ownsDataDir_);
    engine_->provide<AnalyticsService>(analytics_.get());
    engine_->provide<InGameAdPlacements>(&inGameAds_);
    scenes::registerScenes(*engine_);
    // The clips' real lengths, as the window plays them, so sounds last as long headless.
    clips::registerClipLengths(engine_->audio());

    for (const auto& [key, value] : opts.sets) {
        std::visit(
            [&, k = key](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, int32_t>) engine_->state().setInt(k, x);
                if constexpr (std::is_same_v<T, float>) engine_->state().setFloat(k, x);
                if constexpr (std::is_same_v<T, std::string>) engine_->state().setString(k, x);
            },
            value);
    }
    // Before the first scene, as if an earlier scene had left them so.
    for (const StaticSetting& st : opts.statics)
        std::visit(
            [&](auto* p) {
                using T = std::remove_pointer_t<decltype(p)>;
                *p = std::get<T>(st.value);
            },
            st.target->value);

    int first = 0;
    if (opts.scene) {
        auto pos = engine_->scenePosition(*opts.scene);
        if (!pos) {
            std::string known;
            for (const auto& s : engine_->buildList()) known += (known.empty() ? "" : ", ") + s.name;
            throw UsageError("--scene: unknown scene '" + *opts.scene + "' (there are " + known + ")");
        }
        first = *pos;
    }
    pending_ = opts.actions;
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const ScriptedAction& a, const ScriptedAction& b) { return a.at < b.at; });
    firstScene_ = first;
    undo.started = true;
}

void Session::begin() {
    if (begun_) return;
    begun_ = true;
    engine_->loadSceneNow(firstScene_);
    recordScenes();
}

Session::~Session() {
    engine_.reset();
    releaseFiles();
}

void Session::releaseFiles() {
    if (engine_) {
        engine_->state().closeFile();
        engine_->provide<AnalyticsService>(nullptr);
    }
    analytics_.reset();
    Log::toFile({});
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    if (ownsDataDir_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
        ownsDataDir_ = false;
    }
}

// The session endProcess left standing, still reachable when the process ends, so a leak
// checker sees no leak.
Session* leftStanding = nullptr;

void Session::endProcess(std::unique_ptr<Session> session) {
    if (!session) return;
    session->releaseFiles();
    leftStanding = session.release();
}

void Session::recordScenes() {
    const auto& h = engine_->sceneHistory();
    for (; scenesSeen_ < h.size(); ++scenesSeen_) scenes_.push_back({h[scenesSeen_].name, realTime_});
}

void Session::apply(const ScriptedAction& a) {
    World& w = engine_->world();
    auto target = [&]() -> Object& {
        Object* shownOne = w.find(a.target);
        Object* any = shownOne ? shownOne : w.findAny(a.target);
        if (!any) throw UsageError("action '" + a.text + "': no object named '" + a.target + "'");
        return *any;
    };
    if (a.verb == "click") {
        Button* b = target().get<Button>();
        if (!b) throw UsageError("action '" + a.text + "': '" + a.target + "' is not a button");
        b->click();  // a hidden or disabled button ignores it, as it would ignore a player
    } else if (a.verb == "slider") {
        Slider* s = target().get<Slider>();
        if (!s) throw UsageError("action '" + a.text + "': '" + a.target + "' is not a slider");
        if (s->interactable && s->activeAndEnabled()) s->setValue(a.value);
    } else if (a.verb == "axis") {
        engine_->input().setAxis(a.target, a.value);
    } else if (a.verb == "key") {
        // An ad that holds the keys takes them first, as in the window.
        if (AdNetwork* ads = engine_->service<AdNetwork>())
            if (const auto k = adKeyOf(a.target); k && ads->key(*k)) return;
        engine_->input().pressKey(a.target);
        engine_->input().releaseKey(a.target);
    } else if (a.verb == "background") {
        engine_->setForeground(false);
    } else if (a.verb == "foreground") {
        engine_->setForeground(true);
    } else if (a.verb == "ad") {
        if (!adAction) throw UsageError("action '" + a.text + "': no ad network in this run (use --ads)");
        adAction(a.target);
    }
}

void Session::step() {
    begin();
    while (nextAction_ < pending_.size() && pending_[nextAction_].at <= realTime_ + 1e-9)
        apply(pending_[nextAction_++]);
    for (auto& t : tickers_) t(kFrame);
    engine_->frame(kFrame);
    ++frames_;
    realTime_ = static_cast<double>(frames_) * kFrame;
    recordScenes();
}

void Session::run() {
    const long total = std::max(1L, std::lround(opts_.runSeconds / kFrame));
    // A quit request (the player refused consent, or chose exit) ends the run like the app.
    while (frames_ < total && !engine_->device().quitRequested()) step();
}

std::string Session::dumpText() const {
    return dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Session::screenText() const {
    std::string out = "[" + engine_->activeScene() + "]\n";
    // The notice the window shows above the game while saving fails.
    if (const auto& problem = engine_->state().problem(); !problem.empty()) out += "  ! " + problem + "\n";
    engine_->world().forEachObject([&](Object& o) {
        if (!o.shown()) return;
        if (const Label* l = o.get<Label>(); l && l->activeAndEnabled() && !l->text().empty())
            out += "  " + l->text() + "\n";
    });
    return out;
}

nlohmann::json Session::dump() const {
    Engine& e = *engine_;
    nlohmann::json out;
    out["scene"] = e.activeScene();
    out["time"] = e.clock().time();
    out["realTime"] = realTime_;
    out["seed"] = seed_;
    out["timeScale"] = e.clock().timeScale();
    nlohmann::json store = nlohmann::json::object();
    for (const auto& [k, v] : e.state().values()) store[k] = valueJson(v);
    out["store"] = store;
    nlohmann::json objects = nlohmann::json::array();
    objects.get_ref<nlohmann::json::array_t&>().reserve(e.world().objectCount());
    e.world().forEachObject([&](Object& o) {
        const glm::vec3 p = o.position();
        // Filled in place: a braced list would build every value twice.
        nlohmann::json& j = objects.emplace_back(nlohmann::json::object());
        j["name"] = o.name();
        j["path"] = o.path();
        j["active"] = o.activeSelf();
        j["shown"] = o.shown();
        j["tag"] = o.tag();
        nlohmann::json& at = j["position"] = nlohmann::json::array();
        at.get_ref<nlohmann::json::array_t&>().reserve(3);
        at.push_back(p.x);
        at.push_back(p.y);
        at.push_back(p.z);
        for (const auto& c : o.components()) c->describe(j);
    });
    out["objects"] = std::move(objects);
    nlohmann::json events = nlohmann::json::array();
    for (const auto& ev : analytics_->events()) events.push_back({{"name", ev.name}, {"params", toJson(ev.params)}});
    out["events"] = std::move(events);
    out["log"] = Log::captured();
    nlohmann::json scenes = nlohmann::json::array();
    for (const auto& s : scenes_) scenes.push_back({{"name", s.name}, {"realTime", s.realTime}});
    out["scenes"] = std::move(scenes);
    out["statics"] = gameStatics();
    // What Enter and Escape press now.
    auto nameOf = [](const Button* b) { return b ? nlohmann::json(b->object().name()) : nlohmann::json(); };
    out["focus"] = {{"focused", nameOf(e.ui().focused())}, {"back", nameOf(e.ui().backButton())}};
    for (const auto& d : dumpers_) d(out);
    return out;
}

}  // namespace cs::app
