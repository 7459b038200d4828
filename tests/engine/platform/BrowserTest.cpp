/*
 * Checks which addresses are accepted for opening, then what the started program really receives.
 * The second test puts a folder with its own xdg-open script first in PATH, so that script runs
 * instead of a real browser. The script reports through a file, which the test polls for after
 * openUrl has returned.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/platform/Browser.hpp"

namespace engine {
namespace {

TEST(BrowserUrls, OnlyPlainWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool ok;
    };
    // The scheme is matched without regard to case and a host is required. Shell characters in the
    // query pass, while a space or a newline gets the address refused.
    const Case cases[] = {
        {"https://example.org/scores", true},
        {"http://127.0.0.1:54030/integritetspolicygeneral.html", true},
        {"HTTPS://example.org/?q=a;b&c=$(id)", true},
        {"file:///etc/passwd", false},
        {"--help", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nrm", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Browser::isOpenableUrl(c.url), c.ok) << c.url;
    std::string error;
    EXPECT_FALSE(Browser::openUrl("file:///etc/passwd", &error));
    EXPECT_NE(error.find("refused"), std::string::npos);
}

TEST(BrowserUrls, TheOpenerGetsTheAddressAsItsOnlyArgument) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("velkor-browser-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path out = dir / "args.txt";
    {
        // The inner scope closes the script before it runs, since Linux won't execute a file still
        // open for writing. The script moves its finished output into place, so the polling loop
        // can't read half of it.
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".tmp'\nmv '"
               << out.string() << ".tmp' '" << out.string() << "'\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    const std::string url = "https://example.org/?q=a;b&c=$(touch%20pwned)|x`y`";
    std::string error;
    bool started = Browser::openUrl(url, &error);
    // Restored before the assertion, which would leave the test early on failure.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(started) << error;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(out));
    std::ifstream in(out);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    fs::remove_all(dir);
}

} // namespace
} // namespace engine
