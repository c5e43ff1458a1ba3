/*
 * Turns the command line into one run of the game: the headless runner, the bot or the window.
 * Parsing only fills plain structs such as RawOptions and BotChoice; toRunOptions then checks the
 * text that CLI11 could not and builds the RunOptions a Session is made from. Every path loads the
 * deploy settings and has the ad network installed on the new session before its first scene
 * begins. Messages go to stderr, while the dump and the screen text go to stdout, so a script can
 * read the output alone.
 */
#include "cli.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>

#include <CLI/CLI.hpp>

#include "ads_wiring.h"
#include "cli_checks.h"
#include "mode_bots.h"
#include "session.h"

#ifdef CURBSIDE_HAS_RENDER
#include "desktop.h"
#endif

namespace cs::app {

namespace {

// Options every subcommand shares; the parsed text lands in `raw`.
struct RawOptions {
    // Empty means not given: toRunOptions then leaves the run's data folder unset, and the window
    // picks the player's own folder for it.
    std::string dataDir;
    std::vector<std::string> sets;
    std::vector<std::string> statics;
    // Kept as text and optional, so that a missing --seed differs from a malformed one, which
    // toRunOptions refuses.
    std::optional<std::string> seed;
    std::string scene;
    std::string network = "on";
    std::string ads = "none";
    std::vector<std::string> at;
    // A run without --run lasts a single frame.
    double run = Session::kFrame;
    bool dump = false;
    bool screen = false;
};

// The options every command takes before the first scene: the seed and the cross-scene statics.
void addStartOptions(CLI::App& cmd, RawOptions& raw) {
    cmd.add_option("--static", raw.statics, "CLASS.FIELD=VALUE: a cross-scene static set before the first scene")
        ->type_name("CLASS.FIELD=VALUE");
    cmd.add_option_function<std::string>(
           "--seed", [&raw](const std::string& s) { raw.seed = s; },
           "seed of the random source, 0 to 2^64-1 (default: drawn from the clock)")
        ->type_name("N");
}

void addCommonOptions(CLI::App& cmd, RawOptions& raw) {
    cmd.add_option("--data-dir", raw.dataDir,
                   "where the saved game, analytics and log live (default: the player's data folder for the "
                   "window, a temporary one for sim)")
        ->check(nonEmpty());
    cmd.add_option("--set", raw.sets, "KEY=VALUE written to the saved state first (i:N, f:X, s:TEXT)");
    addStartOptions(cmd, raw);
    cmd.add_option("--scene", raw.scene, "first scene to load (default: build position 0)")->check(nonEmpty());
    cmd.add_option("--network", raw.network, "device reachability: on or off")->check(CLI::IsMember({"on", "off"}));
    cmd.add_option("--ads", raw.ads, "ad network: none, ready or fail")->check(CLI::IsMember({"none", "ready", "fail"}));
    cmd.add_option("--at", raw.at, "T:ACTION at T seconds of simulated real time");
    // Zero passes the check; the window still runs one frame for it, as it rounds the total up to
    // at least 1.
    cmd.add_option("--run", raw.run, "seconds of simulated real time to run")->check(numberWithin(0, kMaxRunSeconds));
    cmd.add_flag("--dump", raw.dump, "print the final state as JSON");
    cmd.add_flag("--screen", raw.screen, "print what a player reads at the end");
}

// Throws UsageError at the first value it cannot read. CLI11 has already checked ranges and fixed
// choices by then, so only the formats with their own parsers are checked here.
RunOptions toRunOptions(const RawOptions& raw) {
    RunOptions o;
    if (!raw.dataDir.empty()) o.dataDir = raw.dataDir;
    for (const auto& s : raw.sets) {
        // Splits at the first '=', so the value may hold more of them: `name=s:a=b` gives the key
        // `name` and the value `s:a=b`. An empty key is refused.
        const auto eq = s.find('=');
        if (eq == std::string::npos || eq == 0) throw UsageError("--set expects KEY=VALUE, got '" + s + "'");
        std::string why;
        auto v = parseTypedValue(s.substr(eq + 1), &why);
        if (!v) throw UsageError("--set " + s + ": " + why);
        o.sets.emplace_back(s.substr(0, eq), *v);
    }
    for (const auto& text : raw.statics) {
        std::string err;
        auto st = parseStatic(text, err);
        if (!st) throw UsageError(err);
        o.statics.push_back(*st);
    }
    if (raw.seed) {
        o.seed = parseSeed(*raw.seed);
        if (!o.seed)
            throw UsageError("--seed expects a whole number from 0 to 18446744073709551615, got '" + *raw.seed + "'");
    }
    if (!raw.scene.empty()) o.scene = raw.scene;
    // Anything but "off" counts as online; the IsMember check on --network lets no other word than
    // "on" get here.
    o.network = raw.network == "off" ? Reachability::Offline : Reachability::Online;
    o.ads = raw.ads;
    for (const auto& a : raw.at) {
        std::string err;
        auto act = parseAction(a, err);
        if (!act) throw UsageError(err);
        o.actions.push_back(*act);
    }
    o.runSeconds = raw.run;
    o.dump = raw.dump;
    o.screen = raw.screen;
    return o;
}

int runSim(const RunOptions& opts, DeploySettings deploy) {
    // Held by a unique_ptr because endProcess takes the session over at the end. The reference
    // below must not be used after that, so all output is printed first.
    auto owned = std::make_unique<Session>(opts);
    Session& session = *owned;
    installAds(session, opts.ads, std::move(deploy));
    session.begin();
    session.run();
    if (opts.screen) std::cout << session.screenText();
    if (opts.dump) std::cout << session.dumpText() << "\n";
    Session::endProcess(std::move(owned));
    return 0;
}

// Plays the run; exit code 0 when it was won or played to its end.
int runBot(RunOptions opts, const BotRun& run, DeploySettings deploy) {
    // Has to come before the Session is constructed, since the session is built from these
    // options.
    prepareRun(opts, run);
    auto owned = std::make_unique<Session>(opts);
    Session& session = *owned;
    installAds(session, opts.ads, std::move(deploy));
    const auto wallStart = std::chrono::steady_clock::now();
    // The session is not begun here, unlike in runSim: the play function does it, as playJourney
    // shows, so the ads must be installed by now.
    const BotReport out = playRun(session, run);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (opts.dump) std::cout << session.dumpText() << "\n";
    // The speed is simulated time over wall time: 120 s simulated in 2 s prints 60x. A wall time
    // of zero prints 0x instead of dividing by it.
    std::fprintf(stderr, "bot: %s: %s after %.1f s of game time (%.1f s of real time in %.2f s: %.0fx real time)\n",
                 out.what.c_str(), out.result.c_str(), out.gameSeconds, session.realTime(), wall,
                 wall > 0 ? session.realTime() / wall : 0.0);
    Session::endProcess(std::move(owned));
    return out.done ? 0 : 1;
}

#ifdef CURBSIDE_HAS_RENDER
// Refuses a screenshot that could not be written, before the run rather than after it.
void checkWritable(const std::filesystem::path& file) {
    std::error_code ec;
    // Noted before the probe below, which creates a missing file; otherwise the clean-up could not
    // tell its own empty file from one the user already had.
    const bool existed = std::filesystem::exists(file, ec);
    if (std::filesystem::is_directory(file, ec)) throw UsageError("--screenshot: '" + file.string() + "' is a folder");
    {
        // Append mode leaves the content of an existing screenshot as it was; a plain output
        // stream would empty it before the run has made a new one. The inner block closes the
        // probe before the file is removed.
        std::ofstream probe(file, std::ios::binary | std::ios::app);
        if (!probe) throw UsageError("--screenshot: cannot write '" + file.string() + "': " + std::strerror(errno));
    }
    if (!existed) std::filesystem::remove(file, ec);
}
#endif

// What a bot run plays, as its options give it.
struct BotChoice {
    // Parsing writes the level, truck, parking level, scene and let-go time straight into it; the
    // mode is filled in afterwards by runCli.
    BotRun run;
    bool free = false, chase = false, zigzag = false, journey = false;
    // Kept to ask whether --parking was given at all, which the level number alone does not tell.
    // Null until addBotOptions has run.
    CLI::Option* parking = nullptr;

    // Call it only after addBotOptions and parsing, as it reads `parking`. The options exclude
    // each other, so the order of the tests decides nothing; with none of them, or with just
    // --level, the answer is Career.
    BotMode mode() const {
        return free               ? BotMode::Free
               : parking->count() ? BotMode::Parking
               : chase            ? BotMode::Chase
               : zigzag           ? BotMode::Zigzag
               : journey          ? BotMode::Journey
                                  : BotMode::Career;
    }
};

// Takes fewer options than addCommonOptions: without --at, --run and --screen, those fields of
// `raw` keep their defaults. --scene goes to the bot's run here and not to `raw`, so toRunOptions
// leaves the first scene alone.
void addBotOptions(CLI::App& cmd, RawOptions& raw, BotChoice& bot) {
    cmd.add_option("--data-dir", raw.dataDir, "where the saved game, analytics and log live")->check(nonEmpty());
    cmd.add_option("--set", raw.sets, "KEY=VALUE written to the saved state first (i:N, f:X, s:TEXT)");
    addStartOptions(cmd, raw);
    cmd.add_option("--network", raw.network, "device reachability: on or off")->check(CLI::IsMember({"on", "off"}));
    cmd.add_option("--ads", raw.ads, "ad network: none, ready or fail")->check(CLI::IsMember({"none", "ready", "fail"}));
    cmd.add_flag("--dump", raw.dump, "print the final state as JSON");
    // What to play: one of them, a career level by default.
    CLI::Option* level =
        cmd.add_option("--level", bot.run.career.level, "career level to play, 1 to 30")->check(integerWithin(1, 30));
    CLI::Option* truck =
        cmd.add_option("--truck", bot.run.career.truck, "truck to drive, 0 or 1")->check(integerWithin(0, 1));
    CLI::Option* free = cmd.add_flag("--free", bot.free, "play the free mode instead of a career level");
    bot.parking = cmd.add_option("--parking", bot.run.parkingLevel, "park the parking level with that number, 1 to 20")
                      ->check(integerWithin(1, 20));
    CLI::Option* chase = cmd.add_flag("--chase", bot.chase, "play a chase run to its end and report the score");
    CLI::Option* zigzag = cmd.add_flag("--zigzag", bot.zigzag, "play a zigzag run to its end and report the score");
    CLI::Option* journey =
        cmd.add_flag("--journey", bot.journey, "play a new player's way from the consent screen through levels 1 and 2");
    // --level counts as a mode too, so `--level 3 --free` is refused instead of one of them being
    // ignored. An option is never paired with itself, because CLI11 throws on that.
    const std::vector<CLI::Option*> modes{level, free, bot.parking, chase, zigzag, journey};
    for (CLI::Option* a : modes)
        for (CLI::Option* b : modes)
            if (a != b) a->excludes(b);
    // The truck choice is refused for these three only; it stays open to a career level and the
    // free mode.
    for (CLI::Option* m : {bot.parking, chase, zigzag}) truck->excludes(m);
    cmd.add_option("--scene", bot.run.scene, "chase: CarChaseGame or CarChaseGame2; zigzag: CS_Game or CS_Game2");
    cmd.add_option("--let-go", bot.run.letGoAfter,
                   "game seconds after which the chase and zigzag bots let go of the controls (default 300)")
        ->check(numberWithin(0, 1e6));
}

}  // namespace

// Returns the exit code: 0 for a finished run or printed help, 1 for a bot run that was not done
// or a window that failed to draw or save its screenshot, 2 for a bad command line, 3 when there
// is no window to open.
int runCli(int argc, char** argv) {
    // A file-size limit makes a write fail, which the saved game handles; the signal would end
    // the game instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // Building the options is a good part of a short run's start: a run that names its command
    // first gets only that command's options (the other command stays, empty, so that naming
    // it after the first reads as it always did); anything else gets them all.
    const std::string_view first = argc > 1 ? argv[1] : "";
    // `curbside sim --run 5` builds only sim's options, while `curbside --network off` starts with
    // neither name and builds them all.
    const bool simOnly = first == "sim", botOnly = first == "bot";
    CLI::App app{"Curbside: a city garbage-truck driving game"};
    // No subcommand at all is valid and means the window.
    app.require_subcommand(0, 1);
    RawOptions simRaw;
    CLI::App* sim = app.add_subcommand("sim", "run the game headless on a script and dump its state");
    if (!botOnly) addCommonOptions(*sim, simRaw);
    RawOptions botRaw;
    BotChoice bot;
    CLI::App* botCmd = app.add_subcommand("bot", "play a level, a mini game or the way from the first screen "
                                                 "headless by itself and dump the end state");
    if (!simOnly) addBotOptions(*botCmd, botRaw, bot);
#ifdef CURBSIDE_HAS_RENDER
    // No subcommand: the window, on the runner's options plus its own. A player gets the
    // local ad network by default.
    RawOptions windowRaw;
    windowRaw.ads = "ready";
    DesktopOptions desktop;
    std::string screenshot;
    if (!simOnly && !botOnly) {
        addCommonOptions(app, windowRaw);
        addDesktopOptions(app, desktop);
        app.add_option("--screenshot", screenshot, "save the last frame as PNG and quit after --run");
    }
#endif
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Prints the help and returns 0. This handler must stay ahead of the next one: CallForHelp
        // is itself a ParseError and would be reported as a mistake.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string msg = e.what();
        // Line breaks become spaces first, as oneLine would otherwise print each as a literal \n.
        std::replace(msg.begin(), msg.end(), '\n', ' ');
        std::fprintf(stderr, "curbside: %s\n", oneLine(msg).c_str());
        return 2;
    }
    try {
        if (sim->parsed()) {
            RunOptions opts = toRunOptions(simRaw);
            return runSim(opts, loadDeploySettings(opts.ads));
        }
        if (botCmd->parsed()) {
            // Only now are the flags known, so the mode cannot be set while the options are built.
            bot.run.mode = bot.mode();
            RunOptions opts = toRunOptions(botRaw);
            return runBot(opts, bot.run, loadDeploySettings(opts.ads));
        }
#ifdef CURBSIDE_HAS_RENDER
        RunOptions opts = toRunOptions(windowRaw);
        DeploySettings deploy = loadDeploySettings(opts.ads);
        if (!screenshot.empty()) {
            checkWritable(screenshot);
            opts.screenshot = screenshot;
        }
        // Asks whether --run was given, not what it holds: the default of one frame would
        // otherwise end a player's window at once.
        desktop.timed = app.count("--run") > 0;
        // The session is created inside the window module, so the ads are passed as a callback. It
        // refers to locals of this function, which outlive the call.
        return openWindow(opts, desktop, [&opts, &deploy](Session& session) { installAds(session, opts.ads, deploy); });
#else
        std::fprintf(stderr, "curbside: this build has no window; try `curbside sim --help`\n");
        return 3;
#endif
    } catch (const UsageError& e) {
        std::fprintf(stderr, "curbside: %s\n", oneLine(e.what()).c_str());
        return 2;
    }
}

}  // namespace cs::app
