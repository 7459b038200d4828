#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// The game's command line:
/// velkor [--headless] [--scene NAME] [--seconds S] [--speed N|max] [--seed N] [--data-dir DIR]
///        [--server HOST] [--base-port P] [--screenshot FILE] [--script FILE]
///        [--practise-level LEVEL] [--player-autopilot level|loiter|fight]
///        [--log-level trace|debug|info|warning|error]
///        [--content-url URL] [--content-ca FILE] [--content-dir DIR]
///        [--record FILE | --replay FILE] [--window-size WxH]
/// Other arguments (the desktop log-in options such as -login, -name) are kept for the game
/// (engine::Application::args).
struct Options {
    bool headless = false;
    std::string scene;
    /// Simulated seconds to run; unset runs until the game quits (or the window closes).
    std::optional<double> seconds;
    /// Multiple of real time; 0 means as fast as possible ("max").
    double speed = 1.0;
    std::optional<std::uint64_t> seed;
    std::string dataDir;
    std::string server;
    std::optional<int> basePort;
    std::string screenshot;
    std::string script;
    /// Written to the "PractiseLevel" preference before the first scene loads (empty: left alone).
    std::string practiseLevel;
    /// Testing: "level", "loiter" or "fight" puts the practice flight's own aircraft on that
    /// autopilot mode (published as the option "player-autopilot").
    std::string playerAutopilot;
    /// The friendly arena's activity for a flight started straight in "FriendlyArenaScene" (what its
    /// briefing would choose): "lesson_1" … "lesson_4", "challange_1" or an airfield "AF01" … "AF10".
    std::string friendly;
    /// The least severe log lines printed: "debug", "info" (default), "warning" or "error".
    std::string logLevel = "info";
    /// Where the terrain bundles come from (published as "content-url", "content-ca", "content-dir").
    std::string contentUrl;
    std::string contentCa;
    std::string contentDir;
    /// Write the flight to this recording (seed, scene, options, every frame and the player's
    /// controls of every physics step), ending with the flight hash.
    std::string record;
    /// Play this recording back instead of the player's hands; ends with the flight hash.
    std::string replay;
    /// The window's size in pixels (a phone's screen is 2400x1080, a tablet's 1024x768 or more).
    int windowWidth = 1280;
    int windowHeight = 720;
    /// Every argument as given (without the program name).
    std::vector<std::string> args;
};

/// Parses argv. Returns -1 when the game should run, otherwise the exit code (0 after --help,
/// 2 after a usage error, with the message in `message`).
int parseOptions(int argc, const char* const* argv, Options& out, std::string& message);

} // namespace app
