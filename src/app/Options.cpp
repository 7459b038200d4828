/*
 * Turns the command line into an Options value and reports by return code whether the game should
 * run. Plain options are bound straight to fields of the result, while those needing a special
 * form or an "unset" state go through local variables and are checked after CLI11 has parsed
 * everything. An error return can therefore leave the result partly filled, and the caller should
 * use it only after -1.
 */
#include "app/Options.hpp"

#include <charconv>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace app {

namespace {
// Reads a pace: "max" becomes 0, other text must be one positive number from its first to its last
// character. "2.5" gives 2.5, while "2x", "0" and "-1" fail. The test is written as !(v > 0.0) so
// that NaN fails too. On failure speed keeps its old value.
bool parseSpeed(const std::string& text, double& speed) {
    if (text == "max") {
        speed = 0.0;
        return true;
    }
    double v = 0.0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || !(v > 0.0)) return false;
    speed = v;
    return true;
}
} // namespace

int parseOptions(int argc, const char* const* argv, Options& out, std::string& message) {
    CLI::App cli{"Velkor, a First World War flight-combat game", "velkor"};
    // Unknown arguments are not an error, because the game reads some of its own from out.args.
    cli.allow_extras();
    std::string speedText;
    std::string secondsText;
    std::uint64_t seed = 0;
    int basePort = 0;
    cli.add_flag("--headless", out.headless, "Run without a window, sound or renderer");
    cli.add_option("--scene", out.scene, "Scene to start in");
    cli.add_option("--seconds", secondsText, "Simulated seconds to run, then exit");
    cli.add_option("--speed", speedText, "Pace: N times real time, or max");
    // The seed goes through a local variable and the option's count, so that an explicit --seed 0
    // can be told from no seed at all.
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random numbers");
    cli.add_option("--data-dir", out.dataDir, "Data directory (preferences, caches)");
    cli.add_option("--server", out.server, "Game server host");
    // The highest port accepted is 65525, which leaves ten valid port numbers above it.
    auto* portOpt = cli.add_option("--base-port", basePort, "Account server port; arenas follow it")
                        ->check(CLI::Range(1, 65535 - 10));
    cli.add_option("--screenshot", out.screenshot, "Write a PNG of the last frame (window runs)");
    cli.add_option("--script", out.script, "Play a script of timed player actions");
    auto* recordOpt =
        cli.add_option("--record", out.record, "Record the flight to FILE (replay it with --replay)");
    cli.add_option("--replay", out.replay, "Play back a recorded flight (from the same build)")
        ->excludes(recordOpt);
    cli.add_option("--practise-level", out.practiseLevel,
                   "Store this PractiseLevel preference (easy, normal, hard, duel11, duel12, demo) first")
        ->check(CLI::IsMember({"easy", "normal", "hard", "duel11", "duel12", "demo"}));
    cli.add_option("--player-autopilot", out.playerAutopilot,
                   "Testing: the practice flight's player aircraft flies on this autopilot mode")
        ->check(CLI::IsMember({"level", "loiter", "fight"}));
    // The list ends up with fifteen names: the five written here and AF01 to AF10, where numbers
    // below ten get a leading zero.
    std::vector<std::string> friendlyChoices{"lesson_1", "lesson_2", "lesson_3", "lesson_4", "challange_1"};
    for (int n = 1; n <= 10; ++n) friendlyChoices.push_back((n < 10 ? "AF0" : "AF") + std::to_string(n));
    cli.add_option("--friendly", out.friendly,
                   "The friendly arena's lesson, challenge or airfield (as its briefing chooses it) for a "
                   "flight started with --scene FriendlyArenaScene")
        ->check(CLI::IsMember(friendlyChoices));
    cli.add_option(
           "--log-level", out.logLevel,
           "Least severe log lines printed: trace (every frame's lines), debug (with the AI's lines), info, "
           "warning, error")
        ->check(CLI::IsMember({"trace", "debug", "info", "warning", "error"}));
    cli.add_option("--content-url", out.contentUrl,
                   "Address of the folder holding the five terrain bundles (https://, http:// or file://); "
                   "empty reads the picture folder");
    cli.add_option("--content-ca", out.contentCa, "Certificate authorities (PEM) to trust for --content-url");
    cli.add_option("--content-dir", out.contentDir,
                   "The terrain picture folder (default: terrain beside the game)");
    std::string windowSize;
    cli.add_option("--window-size", windowSize,
                   "The window's size in pixels, WIDTHxHEIGHT (default 1280x720)");
    // CallForHelp derives from ParseError, so it has to be caught first; otherwise --help would
    // end as a usage error with code 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        message = cli.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        message = std::string("velkor: ") + e.what();
        return 2;
    }
    if (!speedText.empty() && !parseSpeed(speedText, out.speed)) {
        message = "velkor: --speed takes a positive number or max, not '" + speedText + "'";
        return 2;
    }
    // Without the option out.seconds stays unset, which is different from 0: zero is accepted as a
    // run length.
    if (!secondsText.empty()) {
        double s = 0.0;
        auto [p, ec] = std::from_chars(secondsText.data(), secondsText.data() + secondsText.size(), s);
        if (ec != std::errc() || p != secondsText.data() + secondsText.size() || !(s >= 0.0)) {
            message = "velkor: --seconds takes a number of seconds, not '" + secondsText + "'";
            return 2;
        }
        out.seconds = s;
    }
    if (!windowSize.empty()) {
        int w = 0, h = 0;
        const char* end = windowSize.data() + windowSize.size();
        // For "800x600" the first call reads 800 and stops at the x, and the second reads 600 from
        // the character after it. The test p != end comes before *p so that "800" alone does not
        // read past the text, and q == end refuses anything after the height.
        auto [p, ec] = std::from_chars(windowSize.data(), end, w);
        bool ok = ec == std::errc() && p != end && (*p == 'x' || *p == 'X');
        if (ok) {
            auto [q, ec2] = std::from_chars(p + 1, end, h);
            ok = ec2 == std::errc() && q == end;
        }
        if (!ok || w < 64 || h < 64 || w > 16384 || h > 16384) {
            message =
                "velkor: --window-size takes WIDTHxHEIGHT in pixels (64 to 16384), not '" + windowSize + "'";
            return 2;
        }
        out.windowWidth = w;
        out.windowHeight = h;
    }
    if (seedOpt->count() > 0) out.seed = seed;
    if (portOpt->count() > 0) out.basePort = basePort;
    // This can only be checked once both values are known, since either option may come first.
    if (!out.replay.empty() && !out.script.empty()) {
        message = "velkor: --replay plays the recorded controls; it takes no --script";
        return 2;
    }
    // Keeps the raw arguments, including those parsed above. The test on argc avoids stepping past
    // the end when there is not even a program name.
    out.args.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    return -1;
}

} // namespace app
