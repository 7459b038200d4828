#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Process-wide facts about the running game: its command line, the options the app parsed from
/// it, the platform, and the request to quit.
class Application {
public:
    enum class Platform { Desktop, Android };

    /// The desktop build; the same code runs on the phone build.
    static Platform platform();
    static bool isMobile() { return platform() == Platform::Android; }

    /// Asks the main loop to stop after the current frame. Async-signal-safe.
    static void quit();
    static bool quitRequested();

    /// The raw command-line arguments (without the program name), as given.
    static const std::vector<std::string>& args();
    static void setArgs(std::vector<std::string> args);

    /// Options the app parsed from its command line, by long name without dashes: "server",
    /// "base-port", "data-dir", "seed", "scene", "headless" ("1" when set). Empty when not given.
    static std::optional<std::string> option(std::string_view name);
    /// The "headless" option is set: no window, nothing is drawn (cheap enough for every frame).
    static bool headless();
    static void setOption(std::string name, std::string value);

    /// Back to no arguments, no options, no quit request (tests).
    static void reset();
};

} // namespace engine
