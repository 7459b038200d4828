#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Opening a web address in the desktop's browser.
class Browser {
public:
    /// Checks that `url` is an http or https address without spaces or control characters.
    /// Anything else (file paths, other schemes, option-like text) is refused.
    static bool isOpenableUrl(std::string_view url);

    /// Starts the desktop's opener (`xdg-open`, found on PATH) with the address as its only argument;
    /// no shell is involved. Does not wait for the browser. Returns false with `error` set when the
    /// address is refused or the opener cannot be started.
    static bool openUrl(std::string_view url, std::string* error = nullptr);

    /// Headless runs open nothing: the address is written to the debug log as "open URL <address>"
    /// instead (tests and scripted runs read it there).
    static void setHeadless(bool headless);
    static bool headless();
};

} // namespace engine
