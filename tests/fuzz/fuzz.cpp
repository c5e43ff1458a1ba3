// Seeded random drivers for what comes from outside the game: saved files (random bytes and
// damaged pages), saved rows of every kind, --set values, command-line pieces, the deployment
// settings, and random walks through every scene's buttons. Each input is checked, not only
// survived: no value that reads is lost, no refusal spans more than one line.
//
//   curbside_fuzz [--seed N] [--seconds S] [TARGET...]     (default: every target)
//
// Prints one line per target: inputs run and values lost; exits 1 if any value was lost. A crash
// or a sanitizer report ends the process with its own code.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "cli_checks.h"
#include "engine/log.h"
#include "engine/saved_state.h"
#include "engine/ui.h"
#include "run_options.h"
#include "ads_wiring.h"
#include "services/deploy_config.h"
#include "session.h"

namespace fs = std::filesystem;
using cs::SavedState;

namespace {

using Rng = std::mt19937_64;

using cs::test::TempDir;

// Binary mode keeps line endings and NUL bytes as they are, which the exact comparisons of saved
// files need. A file that can't be opened gives an empty string.
std::string readBytes(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream o;
    o << in.rdbuf();
    return o.str();
}
// The temporary stream closes at the end of the statement, so the bytes are written out before the
// caller opens the file with SQLite.
void writeBytes(const fs::path& f, const std::string& b) { std::ofstream(f, std::ios::binary) << b; }

std::string randomBytes(Rng& rng, std::size_t n) {
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// A short random text: mostly printable, sometimes any byte (not UTF-8, NUL, line breaks).
std::string randomText(Rng& rng, std::size_t maxLen = 24) {
    // The length runs from 0 to maxLen inclusive, so empty texts occur too. The choice between any
    // byte and printable ones (32 to 126) is made once for the whole text.
    std::string s(rng() % (maxLen + 1), '\0');
    const bool anyByte = rng() % 4 == 0;
    for (auto& c : s) c = static_cast<char>(anyByte ? rng() : 32 + rng() % 95);
    return s;
}

// Floats are compared by their bits: a NaN then equals its own copy, and -0 differs from 0,
// neither of which == would give. Values of different kinds are unequal through the variant's own
// comparison.
bool same(const SavedState::Value& a, const SavedState::Value& b) {
    const auto* f = std::get_if<float>(&a);
    const auto* g = std::get_if<float>(&b);
    if (f && g) return std::memcmp(f, g, sizeof *f) == 0;
    return a == b;
}

// Counts for one target. Only the first loss keeps its text, which is enough to start from and
// keeps the report to one line.
struct Tally {
    long inputs = 0, lost = 0;
    std::string firstLoss;
    void loss(const std::string& what) {
        if (lost++ == 0) firstLoss = what;
    }
};

// The rows a plain forward scan of the file reads and our rules accept, as SQLite sees the
// bytes without writing to them.
std::map<std::string, SavedState::Value> readableRows(const fs::path& file) {
    std::map<std::string, SavedState::Value> rows;
    sqlite3* db = nullptr;
    // immutable=1 tells SQLite the file won't change, so it takes no locks and the scan leaves the
    // bytes under test alone.
    const std::string uri = "file:" + file.string() + "?immutable=1";
    // SQLite reads the file lazily, so damaged bytes usually show up as an error at a later
    // prepare or step, not here. Whatever fails, the rows gathered so far are returned, possibly
    // none.
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        int64_t appId = 0, version = 0;
        if (sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            appId = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            version = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        // The check below can stop before its prepare runs. Without this reset the last finalize
        // would then get a statement that is already finalized; on null it does nothing.
        st = nullptr;
        if (appId == 0x43625376 && version == 1 &&
            sqlite3_prepare_v2(db, "SELECT key, kind, value FROM kv", -1, &st, nullptr) == SQLITE_OK) {
            // An error ends the loop just as the end of the table does, so rows read before a
            // damaged page still count as expected.
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                // The length comes from SQLite rather than from a terminator, so a key with a NUL
                // inside stays whole. A NULL key becomes the empty key.
                std::string key = k ? std::string(k, static_cast<std::size_t>(sqlite3_column_bytes(st, 0))) : "";
                const int kind = sqlite3_column_int(st, 1);
                // The type is asked for before the value is fetched, because a conversion by a
                // column call can leave the reported type undefined.
                const int type = sqlite3_column_type(st, 2);
                const int64_t n = sqlite3_column_int64(st, 2);
                // Only integers within 32 bits count: 2147483647 is kept, 2147483648 is skipped.
                const bool fits = type == SQLITE_INTEGER && n >= INT32_MIN && n <= INT32_MAX;
                if (kind == 0 && fits) rows.emplace(key, static_cast<int32_t>(n));
                else if (kind == 1 && fits) {
                    // Floats are stored as the integer with the same bits, so 1.0f is held as
                    // 1065353216. Copying the bits back brings every float through unchanged, NaN
                    // included.
                    const auto bits = static_cast<int32_t>(n);
                    float f;
                    std::memcpy(&f, &bits, sizeof f);
                    rows.emplace(key, f);
                } else if (kind == 2 && type == SQLITE_TEXT) {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                    rows.emplace(key, std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(st, 2))));
                }
            }
        }
        sqlite3_finalize(st);
    }
    // The handle is closed even when opening failed, since SQLite usually hands one out in that
    // case too.
    sqlite3_close(db);
    return rows;
}

std::string validSave(Rng& rng) {
    TempDir d;
    {
        // The inner scope ends the store before its file is read back, while the directory around
        // it still exists.
        SavedState s(d.path);
        const int n = 1 + static_cast<int>(rng() % 300);
        for (int i = 0; i < n; ++i) {
            const std::string key = "k" + std::to_string(i);
            switch (rng() % 3) {
                case 0: s.setInt(key, static_cast<int32_t>(rng())); break;
                // Dividing by 7 gives mostly fractional values, and the result is always finite.
                case 1: s.setFloat(key, static_cast<float>(static_cast<int32_t>(rng())) / 7.f); break;
                default: s.setString(key, randomText(rng, 200)); break;
            }
        }
    }
    return readBytes(d.path / SavedState::kFileName);
}

// Random bytes, or a valid file damaged: flipped bytes, a page overwritten, cut short.
void fuzzSavedFile(Rng& rng, Tally& t, TempDir& dir) {
    // One good file serves many rounds, because building it means writing up to 300 rows. It is
    // replaced in about one round in 50 so the damage meets different contents.
    static std::string valid;
    if (valid.empty() || rng() % 50 == 0) valid = validSave(rng);
    std::string bytes;
    switch (rng() % 4) {
        case 0: bytes = randomBytes(rng, rng() % 9000); break;
        case 1: {
            bytes = valid;
            // Changes 1 to 8 bytes at random places; a place can be drawn twice, and a new byte
            // can equal the old one.
            for (int i = 0, n = 1 + static_cast<int>(rng() % 8); i < n && !bytes.empty(); ++i)
                bytes[rng() % bytes.size()] = static_cast<char>(rng());
            break;
        }
        case 2: {
            bytes = valid;
            const std::size_t pages = bytes.size() / 4096;
            if (pages > 1) {
                // Block 0 is left alone so the file header survives and the damage reaches the
                // code behind it. With 5 blocks of 4096 bytes, p is 1 to 4; a file of a single
                // block stays undamaged.
                const std::size_t p = 1 + rng() % (pages - 1);
                for (std::size_t i = p * 4096; i < (p + 1) * 4096; ++i) bytes[i] = static_cast<char>(rng());
            }
            break;
        }
        default: bytes = valid.substr(0, rng() % (valid.size() + 1)); break;
    }
    // Clearing first matters to the check for copies: one set aside in an earlier round must not
    // be taken for this round's.
    dir.clear();
    const auto file = dir.path / SavedState::kFileName;
    writeBytes(file, bytes);
    // The expected rows are read before the store opens the file, since opening may move it aside
    // or change it.
    const auto expected = readableRows(file);
    ++t.inputs;
    {
        SavedState s(dir.path);
        // The bytes are never lost: in place, or copied aside exactly.
        bool kept = readBytes(file) == bytes;
        // Any copy set aside may hold the bytes, but a -wal companion is not the saved file itself
        // and is passed over.
        for (const auto& e : fs::directory_iterator(dir.path))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos &&
                e.path().filename().string().find("-wal") == std::string::npos)
                kept = kept || readBytes(e.path()) == bytes;
        if (!kept) t.loss("a saved file's bytes were neither kept nor copied aside");
        // Rows are compared only when the store reports no problem. With a problem reported, the
        // bytes kept above are the promise being checked.
        if (s.problem().empty())
            for (const auto& [k, v] : expected) {
                auto it = s.values().find(k);
                if (it == s.values().end() || !same(it->second, v)) {
                    t.loss("a readable row was lost: key '" + k + "'");
                    break;
                }
            }
        s.setInt("afterwards", 7);
        if (s.getInt("afterwards") != 7) t.loss("a write did not stand in memory");
        // A second store opens the same directory while the first is still open, so the value has
        // to come from disk and not from the first one's memory.
        if (s.durable() && SavedState(dir.path).getInt("afterwards") != 7) t.loss("a durable write did not persist");
    }
}

// Rows of every kind straight into the table, its rules switched off: the good ones all read,
// exactly; the bad ones are skipped; the file stays usable.
void fuzzSavedRows(Rng& rng, Tally& t, TempDir& dir) {
    // The store is opened and closed once on the empty directory so that the file and its kv table
    // exist before raw SQL writes to them.
    dir.clear();
    { SavedState s(dir.path); }
    const auto file = dir.path / SavedState::kFileName;
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA ignore_check_constraints = 1; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, kind, value) VALUES(?1, ?2, ?3)", -1, &st, nullptr);
    const int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
        const std::string key = randomText(rng);
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        // Draws kinds -1 to 3; readableRows accepts 0, 1 and 2, so both unknown sides are covered.
        sqlite3_bind_int(st, 2, static_cast<int>(rng() % 5) - 1);
        switch (rng() % 5) {
            case 0: sqlite3_bind_int64(st, 3, static_cast<int64_t>(rng())); break;
            case 1: sqlite3_bind_int(st, 3, static_cast<int32_t>(rng())); break;
            case 2: {
                // The text is gone when this case's block ends, before the step below runs.
                // SQLITE_TRANSIENT makes SQLite take its own copy; the blob case needs it for the
                // same reason.
                const auto text = randomText(rng, 64);
                sqlite3_bind_text(st, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                break;
            }
            case 3: {
                const auto blob = randomBytes(rng, rng() % 16);
                sqlite3_bind_blob(st, 3, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
                break;
            }
            default: sqlite3_bind_int(st, 3, static_cast<int>(rng() % 3)); break;
        }
        // The result is not checked: a row SQLite refuses is simply absent from the expected rows,
        // which are read from the finished file.
        sqlite3_step(st);
        // A statement must be reset before it can be bound again. All three parameters are bound
        // anew in each pass, so nothing carries over.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const auto expected = readableRows(file);
    ++t.inputs;
    SavedState s(dir.path);
    if (!s.durable()) t.loss("bad rows made the file unusable: " + s.problem());
    // The count catches bad rows that were let in; the loop below catches good rows that are
    // missing or changed.
    if (s.values().size() != expected.size()) t.loss("rows read differ from the rows that are good");
    for (const auto& [k, v] : expected) {
        auto it = s.values().find(k);
        if (it == s.values().end() || !same(it->second, v)) {
            t.loss("a good row was lost");
            break;
        }
    }
}

// --set values: whatever parses is written and reads back exactly after a reopen.
void fuzzSetValues(Rng& rng, Tally& t, TempDir& dir) {
    dir.clear();
    std::map<std::string, SavedState::Value> written;
    {
        SavedState s(dir.path);
        for (int i = 0; i < 200; ++i) {
            // Three valid prefixes are mixed with an unknown one, one without its colon and none
            // at all, so refusals are exercised as well as values.
            static const char* kinds[] = {"i:", "f:", "s:", "x:", "i", ""};
            std::string text = kinds[rng() % 6];
            switch (rng() % 4) {
                case 0: text += std::to_string(static_cast<int64_t>(rng())); break;
                case 1: text += std::to_string(static_cast<double>(static_cast<int64_t>(rng())) / 1e3); break;
                case 2: {
                    // Edge cases for number parsing: 1e39 is beyond the largest float, about
                    // 3.4e38, and others carry spaces, a sign or a hexadecimal form.
                    static const char* odd[] = {"nan", "inf", "-inf", "1e39", "-0", "0x10", " 1", "1 ", "", "+5"};
                    text += odd[rng() % 10];
                    break;
                }
                default: text += randomText(rng, 40); break;
            }
            ++t.inputs;
            const auto v = cs::app::parseTypedValue(text);
            // A refusal is a fine outcome here; only text that was accepted has to survive the
            // reopen.
            if (!v) continue;
            if (const auto* f = std::get_if<float>(&*v); f && !std::isfinite(*f)) t.loss("a non-finite float parsed");
            // The key follows the loop index, so no later value overwrites an earlier one and each
            // accepted text is checked by itself.
            const std::string key = "key" + std::to_string(i);
            std::visit(
                [&](const auto& x) {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, int32_t>) s.setInt(key, x);
                    if constexpr (std::is_same_v<T, float>) s.setFloat(key, x);
                    if constexpr (std::is_same_v<T, std::string>) s.setString(key, x);
                },
                *v);
            written[key] = *v;
        }
    }
    SavedState s(dir.path);
    for (const auto& [k, v] : written) {
        auto it = s.values().find(k);
        if (it == s.values().end() || !same(it->second, v)) t.loss("a --set value did not read back");
    }
}

// Command-line pieces: times, actions, bounded numbers.
void fuzzCommandLine(Rng& rng, Tally& t, TempDir&) {
    for (int i = 0; i < 200; ++i) {
        static const char* times[] = {"0", "1.5", "-1", "nan", "inf", "1e308", "86400", "86400.1", "", "abc", "1e-300"};
        static const char* verbs[] = {"click", "slider", "axis", "key", "ad", "background", "foreground", "", "bogus"};
        // Pieces are joined as time, verb, target and value, each later one left out at times, for
        // example 1.5:axis:ab=inf.
        std::string text = rng() % 3 ? times[rng() % 11] : randomText(rng, 8);
        if (rng() % 5) text += ":" + std::string(verbs[rng() % 9]);
        if (rng() % 2) text += ":" + randomText(rng, 12);
        if (rng() % 3 == 0) text += "=" + std::string(times[rng() % 11]);
        ++t.inputs;
        std::string error;
        const auto a = cs::app::parseAction(text, error);
        if (a) {
            // Written as a negated range so that NaN, which fails every comparison, is counted as
            // out of bounds too.
            if (!(a->at >= 0 && a->at <= cs::app::kMaxRunSeconds)) t.loss("a time out of bounds was taken: " + text);
            if (!std::isfinite(a->value)) t.loss("a non-finite value was taken: " + text);
        } else if (error.empty() || error.find('\n') != std::string::npos) {
            t.loss("a refusal without one line: " + text);
        }
        const std::string number = rng() % 2 ? times[rng() % 11] : randomText(rng, 10);
        const auto why = cs::app::numberProblem(number, 0, cs::app::kMaxRunSeconds);
        if (why.empty()) {
            // The number is read again with strtod, so the bounds are checked apart from
            // numberProblem's own reading.
            const double v = std::strtod(number.c_str(), nullptr);
            if (!(v >= 0 && v <= cs::app::kMaxRunSeconds)) t.loss("numberProblem took " + number);
        }
    }
}

// The deployment settings: any text is a config or one `file:line: why` line.
void fuzzDeployConfig(Rng& rng, Tally& t, TempDir&) {
    // Read once and kept for later rounds; each input starts from a fresh copy, so damage doesn't
    // pile up.
    static const std::string base = readBytes(cs::DeployConfig::locate());
    for (int i = 0; i < 50; ++i) {
        std::string text = base;
        switch (rng() % 4) {
            case 0:
                for (int k = 0, n = 1 + static_cast<int>(rng() % 6); k < n && !text.empty(); ++k)
                    text[rng() % text.size()] = static_cast<char>(rng());
                break;
            case 1:
                // Removes up to 79 characters; erase stops at the end of the text when fewer are
                // left.
                if (!text.empty()) text.erase(rng() % text.size(), rng() % 80);
                break;
            case 2: text.insert(text.empty() ? 0 : rng() % text.size(), randomText(rng, 30)); break;
            default: text = randomText(rng, 300); break;
        }
        ++t.inputs;
        std::string error;
        const auto cfg = cs::DeployConfig::parse(text, "deploy.toml", error);
        // Accepted text is not looked into further. A refusal must start with the name handed to
        // parse and hold no line break.
        if (!cfg && (error.rfind("deploy.toml:", 0) != 0 || error.find('\n') != std::string::npos))
            t.loss("a malformed file was not one file:line line: " + error.substr(0, 80));
    }
}

// Random clicks, axes and keys through every scene, on a saved game that must read back whole.
void fuzzSceneWalk(Rng& rng, Tally& t, TempDir& dir) {
    dir.clear();
    std::vector<std::string> names;
    std::map<std::string, SavedState::Value> before;
    {
        // This session exists only to learn the scene names. It ends with the block, before the
        // real session opens the same directory.
        cs::app::RunOptions opts;
        opts.dataDir = dir.path;
        cs::app::Session probe(opts);
        for (const auto& def : probe.engine().buildList()) names.push_back(def.name);
    }
    cs::app::RunOptions opts;
    opts.dataDir = dir.path;
    opts.scene = names[rng() % names.size()];
    // The session's seed comes from the same generator as the clicks, so one fuzz seed fixes both.
    opts.seed = rng();
    cs::app::Session session(opts);
    const bool withAds = rng() % 2 == 0;
    cs::app::installAds(session, withAds ? "ready" : "none");
    session.begin();
    static const char* axes[] = {"Horizontal", "Vertical"};
    for (int frame = 0; frame < 1200 && !session.engine().device().quitRequested(); ++frame) {
        if (rng() % 20 == 0) {
            std::vector<cs::Button*> buttons;
            // Buttons are gathered first and clicked after the walk over the objects, so a click
            // handler that creates or destroys objects doesn't run in the middle of it.
            session.engine().world().forEachObject([&](cs::Object& o) {
                if (cs::Button* b = o.get<cs::Button>(); b && o.shown() && b->accepts()) buttons.push_back(b);
            });
            if (!buttons.empty()) buttons[rng() % buttons.size()]->click();
            ++t.inputs;
        }
        // The axis is set to -1, 0 or 1, about once in 60 frames.
        if (rng() % 60 == 0) session.engine().input().setAxis(axes[rng() % 2], static_cast<float>(rng() % 3) - 1.f);
        if (rng() % 300 == 0 && withAds && session.adAction) {
            static const char* verbs[] = {"close", "watch", "click"};
            session.adAction(verbs[rng() % 3]);
        }
        session.step();
    }
    before = session.engine().state().values();
    const bool durable = session.engine().state().durable();
    // A store that isn't durable makes no promise about the disk, so there is nothing to compare.
    if (!durable) return;
    // Read the file as the next start would, while this session still holds it.
    SavedState s(dir.path);
    for (const auto& [k, v] : before) {
        auto it = s.values().find(k);
        if (it == s.values().end() || !same(it->second, v)) {
            t.loss("a value of the walk was not on disk: " + k);
            break;
        }
    }
}

}  // namespace

// Exits 0 when nothing was lost, 1 when a target lost a value and 2 for an unknown target. A flag
// that comes last without its value is taken for a target name and so ends in 2.
int main(int argc, char** argv) {
    uint64_t seed = 1;
    double seconds = 2;
    std::vector<std::string> targets;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--seconds" && i + 1 < argc) seconds = std::strtod(argv[++i], nullptr);
        else targets.push_back(a);
    }
    const std::vector<std::pair<std::string, std::function<void(Rng&, Tally&, TempDir&)>>> all = {
        {"saved-file", fuzzSavedFile},       {"saved-rows", fuzzSavedRows},
        {"set-values", fuzzSetValues},       {"command-line", fuzzCommandLine},
        {"deploy-config", fuzzDeployConfig}, {"scene-walk", fuzzSceneWalk},
    };
    if (targets.empty())
        for (const auto& [name, fn] : all) targets.push_back(name);
    cs::Log::get().set_level(spdlog::level::off);  // millions of expected complaints
    int lostTargets = 0;
    for (const auto& name : targets) {
        auto it = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.first == name; });
        // Names are checked as their turn comes, so targets listed before an unknown one have
        // already run.
        if (it == all.end()) {
            std::fprintf(stderr, "curbside_fuzz: unknown target '%s'\n", name.c_str());
            return 2;
        }
        // Mixing in the name gives each target its own sequence, which stays the same whichever
        // other targets run. std::hash may differ between standard libraries, and the sequence
        // with it.
        Rng rng(seed ^ std::hash<std::string>{}(name));
        Tally t;
        TempDir dir;
        // The time applies to each target separately: with the defaults, six targets of 2 seconds
        // take about 12. It is checked between rounds, so a long round runs past it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        long rounds = 0;
        while (std::chrono::steady_clock::now() < end) {
            it->second(rng, t, dir);
            ++rounds;
        }
        std::printf("%-14s seed %llu: %ld inputs in %ld rounds, %ld values lost%s%s\n", name.c_str(),
                    static_cast<unsigned long long>(seed), t.inputs, rounds, t.lost, t.lost ? ": " : "",
                    t.firstLoss.c_str());
        lostTargets += t.lost > 0;
    }
    return lostTargets ? 1 : 0;
}
