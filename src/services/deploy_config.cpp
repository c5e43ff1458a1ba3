/*
 * Finds the deployment settings file, reads it and checks it into a DeployConfig, or else gives
 * one error worded "source:line: message". locate() picks a path from candidates(), load() reads
 * its bytes, and parse() builds a tree of Values, by readPlain() where that suffices and by toml++
 * otherwise. Reader then takes the fields out of the tree in a fixed order. The first fault wins:
 * once the error text is set, later reads give empty values and later checks stay silent, so
 * parse() runs straight through and tests the outcome near its end.
 */
#include "services/deploy_config.h"

#include <algorithm>

#include <fmt/format.h>
// toml++ is compiled in here header-only. Its internal assertions stay off in every build, as in
// Debian's build of the library: in a debug build one of them stops the parser on a malformed
// key that it goes on to report as a parse error.
#define TOML_ASSERT(expr) static_assert(true)
#include <toml++/toml.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/device.h"

namespace cs {

namespace {

// An empty string passes, so callers test the length or emptiness as well.
bool allOf(const std::string& s, bool (*ok)(char)) {
    for (char c : s)
        if (!ok(c)) return false;
    return true;
}
// The ranges are written out instead of using isalnum, which depends on the locale and is
// undefined for negative char values.
bool keyChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }
bool hexChar(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool packageChar(char c) { return keyChar(c) || c == '.'; }

// What the checks read of the file: tables of strings, arrays of tables, each value with the
// line it starts on.
struct Member;
// The kind tells which of text, members and items is filled. Other stands for whatever the checks
// have no use for, such as numbers and booleans; it is kept so that a value of the wrong type can
// be reported with its line.
struct Value {
    enum class Kind { Text, Table, List, Other };
    Kind kind = Kind::Other;
    unsigned line = 1;
    std::string text;             // Text
    std::vector<Member> members;  // Table, in the file's order
    std::vector<Value> items;     // List

    const Value* find(std::string_view key) const;
    Value* find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).find(key)); }
};
struct Member {
    std::string key;
    Value value;
};

// Gives null when the key is absent, and also for a Value that is not a table, since its members
// are empty.
const Value* Value::find(std::string_view key) const {
    for (const Member& m : members)
        if (m.key == key) return &m.value;
    return nullptr;
}

// Copies the library's tree recursively, so nothing in the result points into the parsed document.
// Lookups go by key, so the order in which the library walks a table does not matter.
Value fromToml(const toml::node& n) {
    Value v;
    v.line = n.source().begin.line;
    if (const auto* s = n.as_string()) {
        v.kind = Value::Kind::Text;
        v.text = s->get();
    } else if (const auto* t = n.as_table()) {
        v.kind = Value::Kind::Table;
        for (const auto& [key, child] : *t) v.members.push_back({std::string(key.str()), fromToml(child)});
    } else if (const auto* a = n.as_array()) {
        v.kind = Value::Kind::List;
        for (const auto& child : *a) v.items.push_back(fromToml(child));
    }
    return v;
}

bool bareKeyChar(char c) { return keyChar(c) || c == '-'; }
// Returns the length when only blanks are left, so callers compare with the size before they
// index.
std::size_t skipBlanks(std::string_view l, std::size_t i) {
    while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
    return i;
}
// Tells whether a line may end here: after a header or a closing quote only blanks and a # comment
// are accepted.
bool onlyComment(std::string_view rest) {
    const std::size_t i = skipBlanks(rest, 0);
    return i == rest.size() || rest[i] == '#';
}

// The file as the game ships it reads in one pass: comments, [table] and [[array]] headers with
// bare names, and `key = "text"` lines whose text has no escapes, each name once, in printable
// ASCII. Anything else (nullopt) goes to the full TOML parser, which also words every fault.
std::optional<Value> readPlain(std::string_view text) {
    Value root;
    root.kind = Value::Kind::Table;
    // Points into root's own vectors, which may move their elements when they grow. That only
    // happens at a header line, and each header sets the pointer anew before the next key line
    // uses it.
    Value* table = nullptr;  // where key lines go
    unsigned line = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        ++line;
        const std::size_t end = text.find('\n', pos);
        std::string_view l = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // A last line without a newline moves the position to the end of the text, which stops the
        // loop.
        pos = end == std::string_view::npos ? text.size() : end + 1;
        // Takes off the carriage return of a CRLF line end, which the character check below would
        // reject.
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        // Bytes above 0x7f fail on either kind of char: as signed they are negative and so below
        // 0x20, as unsigned they exceed 0x7e. The test covers comments too, so one accented letter
        // there sends the whole file to the full parser.
        for (char c : l)
            if (c != '\t' && (c < 0x20 || c > 0x7e)) return std::nullopt;
        std::size_t i = skipBlanks(l, 0);
        if (i == l.size() || l[i] == '#') continue;
        if (l[i] == '[') {
            const bool list = l.substr(i).starts_with("[[");
            i += list ? 2 : 1;
            std::size_t k = i;
            while (k < l.size() && bareKeyChar(l[k])) ++k;
            const std::string_view name = l.substr(i, k - i);
            const std::string_view close = list ? "]]" : "]";
            // Dotted, quoted or padded names end up here as well: in [a.b] the name scan stops at
            // the dot where a bracket is due, and in [ a ] the name is empty.
            if (name.empty() || !l.substr(k).starts_with(close) || !onlyComment(l.substr(k + close.size())))
                return std::nullopt;
            Value* existing = root.find(name);
            // A [table] may open a name only once, while [[name]] may come again as long as the
            // name already holds a list.
            if (!list && existing) return std::nullopt;
            if (list && existing && existing->kind != Value::Kind::List) return std::nullopt;
            if (!existing) {
                root.members.push_back({std::string(name), {}});
                existing = &root.members.back().value;
                existing->kind = list ? Value::Kind::List : Value::Kind::Table;
                existing->line = line;
            }
            if (list) {
                // Each [[name]] header starts a new entry with its own line, while the list keeps
                // the line of its first header.
                existing->items.emplace_back();
                table = &existing->items.back();
                table->kind = Value::Kind::Table;
                table->line = line;
            } else {
                table = existing;
            }
            continue;
        }
        std::size_t k = i;
        while (k < l.size() && bareKeyChar(l[k])) ++k;
        const std::string_view key = l.substr(i, k - i);
        k = skipBlanks(l, k);
        // A dotted key stops the scan at its dot, so no '=' is found and the full parser takes
        // over.
        if (key.empty() || k == l.size() || l[k] != '=') return std::nullopt;
        k = skipBlanks(l, k + 1);
        // Three quotes open a multi-line string, which this line-by-line pass cannot follow. Two
        // quotes alone are an empty text and go through.
        if (k == l.size() || l[k] != '"' || l.substr(k).starts_with("\"\"\"")) return std::nullopt;
        const std::size_t close = l.find('"', k + 1);
        if (close == std::string_view::npos || !onlyComment(l.substr(close + 1))) return std::nullopt;
        const std::string_view value = l.substr(k + 1, close - k - 1);
        // The search above stops at the first quote, even an escaped one. Refusing a backslash
        // before it makes sure the quote found really ends the text.
        if (value.find('\\') != std::string_view::npos) return std::nullopt;
        // Keys above the first table, and a key given twice, are the full parser's to read.
        if (!table || table->find(key)) return std::nullopt;
        table->members.push_back({std::string(key), {}});
        Value& v = table->members.back().value;
        v.kind = Value::Kind::Text;
        v.line = line;
        v.text = value;
    }
    // An empty file gives an empty table, not nullopt; the missing tables are reported by Reader.
    return root;
}

// Reads one table's string values, reporting the first fault with its line.
class Reader {
public:
    // Keeps references to the tree, the source name and the error text, so all three must outlive
    // it. The error text has to be empty at the start, because ok() judges by nothing else.
    Reader(const Value& root, std::string_view source, std::string& error)
        : root_(root), source_(source), error_(error) {}

    bool ok() const { return error_.empty(); }

    const Value* table(std::string_view name) {
        if (!ok()) return nullptr;
        const Value* t = root_.find(name);
        if (!t || t->kind != Value::Kind::Table) {
            fail(t, fmt::format("missing table [{}]", name));
            return nullptr;
        }
        return t;
    }

    // Accepts the null that table() returns after a fault and answers with an empty string. A
    // missing key is reported at the table's line, a value of the wrong type at its own.
    std::string text(const Value* t, std::string_view tableName, std::string_view key) {
        if (!ok() || !t) return {};
        const Value* n = t->find(key);
        if (!n) {
            fail(t, fmt::format("[{}] has no key '{}'", tableName, key));
            return {};
        }
        if (n->kind != Value::Kind::Text) {
            fail(n, fmt::format("{}.{} must be a string", tableName, key));
            return {};
        }
        // Remembered so that the check() that follows can name this value's line.
        lastNode_ = n;
        return n->text;
    }

    // The message is worded only for a fault.
    template <typename... Args>
    void check(bool good, fmt::format_string<Args...> what, Args&&... args) {
        // Blames the value text() read last, so a check must come before the next read. When that
        // read itself failed, the error is already set and the empty string it returned is not
        // reported a second time.
        if (ok() && !good) fail(lastNode_, fmt::format(what, std::forward<Args>(args)...));
    }

    void fail(const Value* n, const std::string& what) {
        if (!ok()) return;
        const auto line = n ? n->line : 1u;
        error_ = fmt::format("{}:{}: {}", source_, line == 0 ? 1u : line, what);
    }

    // Points into the tree that parse() holds for as long as the reader lives.
    const Value* lastNode_ = nullptr;

private:
    const Value& root_;
    std::string_view source_;
    std::string& error_;
};

}  // namespace

// On return the error text is empty exactly when a config is returned.
std::optional<DeployConfig> DeployConfig::parse(std::string_view text, std::string_view sourceName,
                                                std::string& error) {
    error.clear();
    std::optional<Value> read = readPlain(text);
    if (!read) {
        try {
            read = fromToml(toml::parse(text, sourceName));
        } catch (const toml::parse_error& e) {
            std::string what(e.description());
            // Keeps the message on a single line.
            std::replace(what.begin(), what.end(), '\n', ' ');
            error = fmt::format("{}:{}: {}", sourceName, e.source().begin.line, what);
            return std::nullopt;
        }
    }
    // Refers into read, which stays unchanged from here on, so the reader's pointers remain valid.
    const Value& root = *read;

    DeployConfig c;
    Reader r(root, sourceName, error);
    // Reads and checks in one step, so the fault carries this key's line. Sixteen digits with a
    // capital A among them fail, since hexChar takes lower case only.
    auto hex16 = [&](const Value* t, std::string_view tn, std::string_view key) {
        std::string v = r.text(t, tn, key);
        r.check(v.size() == 16 && allOf(v, hexChar), "{}.{} must be 16 lower-case hexadecimal digits", tn, key);
        return v;
    };
    auto page = [&](const Value* t, std::string_view tn, std::string_view key) {
        std::string v = r.text(t, tn, key);
        r.check(Device::isWebUrl(v), "{}.{} must be an http or https address", tn, key);
        return v;
    };
    auto named = [&](const Value* t, std::string_view tn, std::string_view key) {
        std::string v = r.text(t, tn, key);
        r.check(!v.empty(), "{}.{} must not be empty", tn, key);
        return v;
    };

    const Value* ads = r.table("ads");
    c.sdkKey = r.text(ads, "ads", "sdk_key");
    r.check(c.sdkKey.size() == 86 && allOf(c.sdkKey, keyChar), "ads.sdk_key must be 86 letters, digits or underscores");
    c.interstitialAdUnitId = hex16(ads, "ads", "interstitial_ad_unit_id");
    c.rewardedAdUnitId = hex16(ads, "ads", "rewarded_ad_unit_id");
    c.bannerAdUnitId = hex16(ads, "ads", "banner_ad_unit_id");
    c.mrecAdUnitIdLeft = hex16(ads, "ads", "mrec_ad_unit_id_left");
    c.appOpenAdUnitId = hex16(ads, "ads", "app_open_ad_unit_id");

    const Value* attribution = r.table("attribution");
    c.attributionAppKey = hex16(attribution, "attribution", "app_key");

    const Value* platforms = r.table("platforms");
    c.adPlatformName = named(platforms, "platforms", "ad_platform");
    c.mediationPlatformName = named(platforms, "platforms", "mediation_platform");

    const Value* pages = r.table("pages");
    c.storeAppPage = page(pages, "pages", "store_app_page");
    c.appPackage = r.text(pages, "pages", "app_package");
    // The page and the package are joined with nothing between them, so store_app_page has to end
    // with whatever must precede the package. A fault is reported at app_package, the value read
    // last.
    r.check(
        !c.appPackage.empty() && allOf(c.appPackage, packageChar) && Device::isWebUrl(c.storeAppPage + c.appPackage),
        "pages.app_package must be a package id (letters, digits, '_' and '.')");
    c.developerPage = page(pages, "pages", "developer_page");
    c.privacyPolicyPage = page(pages, "pages", "privacy_policy_page");

    // The list is optional: a file without it gives an empty promotedGames and no error.
    if (r.ok()) {
        if (const Value* n = root.find("promoted_games")) {
            if (n->kind != Value::Kind::List) r.fail(n, "promoted_games must be an array of tables [[promoted_games]]");
            // Going on only while no fault is set ends the loop at the first bad entry.
            for (std::size_t i = 0; n->kind == Value::Kind::List && r.ok() && i < n->items.size(); ++i) {
                const Value* g = &n->items[i];
                // Possible only through the full parser, for example with an inline array of
                // strings; readPlain() makes each entry a table.
                if (g->kind != Value::Kind::Table) {
                    r.fail(g, "each promoted_games entry must be a table");
                    break;
                }
                PromotedGame pg;
                pg.name = named(g, "promoted_games", "name");
                pg.page = page(g, "promoted_games", "page");
                c.promotedGames.push_back(std::move(pg));
            }
        }
    }
    if (!r.ok()) return std::nullopt;
    return c;
}

std::optional<DeployConfig> DeployConfig::load(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // On Linux fopen can open a folder for reading and only the read fails, so the folder is
    // caught here to get a message of its own.
    if (std::filesystem::is_directory(file, ec)) {
        error = fmt::format("{}:1: is a folder, not the deployment settings file", file.string());
        return std::nullopt;
    }
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) {
        error = fmt::format("{}:1: cannot read the deployment settings (missing file?)", file.string());
        return std::nullopt;
    }
    std::string text;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) text.append(chunk, n);
    // fread returns 0 both at the end and on an error, so the stream has to be asked which it was,
    // and before it is closed.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        error = fmt::format("{}:1: cannot read the deployment settings (missing file?)", file.string());
        return std::nullopt;
    }
    return parse(text, file.string(), error);
}

// Lists the places in order of preference and never returns an empty list: either the environment
// names the one file, or the install folder is added last.
std::vector<std::filesystem::path> DeployConfig::candidates() {
    std::vector<std::filesystem::path> out;
    // A variable set to an empty string counts as not set.
    if (const char* env = std::getenv("CURBSIDE_DEPLOY_CONFIG"); env && *env) {
        out.emplace_back(env);
        return out;  // a file named on purpose: never another one in its place
    }
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The path is worked out from the running program, not the working folder: a program in
    // /opt/x/bin looks under /opt/x. If the link cannot be read, this place is left out.
    if (!ec) out.push_back((exe.parent_path() / ".." / CURBSIDE_DATA_SUBDIR / kFileName).lexically_normal());
    out.push_back(std::filesystem::path(CURBSIDE_INSTALL_DATA_DIR) / kFileName);
    return out;
}

std::filesystem::path DeployConfig::locate() {
    const auto all = candidates();
    std::error_code ec;
    for (const auto& p : all)
        if (std::filesystem::is_regular_file(p, ec)) return p;
    // With no file anywhere the first candidate is returned, so that load() fails with the
    // preferred path in its message.
    return all.front();
}

}  // namespace cs
