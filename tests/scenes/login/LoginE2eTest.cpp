// From first start to logged in, end to end: the real velkor-server executable on free loopback ports
// with a test config, and the real game executable, headless at real-time pace with its own data
// directory, driven by a play script through the log-in scene's own fields and buttons.
#include "net/Grammar.hpp"
#include "scenes/support/GameProcesses.hpp"
#include "server/TestClient.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace scenetest;
using namespace std::chrono_literals;

class LoginEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.ok()) << server_.log(); }

    /// Runs the game headless at real-time pace; returns its exit code, its output in `out`.
    int runGame(const fs::path& dataDir, std::vector<std::string> extra, std::string& out) {
        const fs::path log = dir_.path() / "game.log";
        const pid_t pid = spawnLogged(headlessGameArgs(dataDir, server_.basePort(), 90, extra), log);
        if (pid <= 0) return -1;
        const int rc = waitExit(pid, 150s);
        out = readAll(log);
        return rc;
    }

    TestDir dir_{"velkor-e2e"};
    Server server_{dir_.path()};
};

TEST_F(LoginEndToEnd, RegisterAndLogInByScriptThenLogInFromTheCommandLine) {
    const std::string password = "e2e-Pass-4242";
    const fs::path data = dir_.path() / "data";
    const fs::path script = dir_.path() / "register.script";
    std::ofstream(script) << "0   wait LoginScene CONNECTED\n"
                             "0.5 tap CenterButton          # the first run's information\n"
                             "1   fill InputFieldName e2e_pilot\n"
                             "1   fill InputFieldUserEmail e2e@example.org\n"
                             "1   fill InputFieldUserPassword "
                          << password
                          << "\n"
                             "1.5 tap RegisterButton\n"
                             "1.6 wait REG_RES::OK\n"
                             "2   tap RightButton           # LOGIN in the registration dialog\n"
                             "2.1 wait Start HangarScene\n"
                             "2.3 tap CenterButton          # the hangar's release notes\n"
                             "2.4 tap CenterButton          # and its flight-school reminder\n"
                             "2.5 tap ExitButton\n"
                             "3   OnMessage exit            # the farewell scene quits\n";
    std::string out;
    ASSERT_EQ(runGame(data, {"--script", script.string()}, out), 0) << out;
    EXPECT_EQ(count(out, "IntroScene LoadNextScene"), 1) << out;
    EXPECT_EQ(count(out, "LoadNextScene"), 2) << out; // the splash's and the log-in scene's
    EXPECT_NE(out.find("Start HangarScene e2e_pilot"), std::string::npos) << out;
    EXPECT_EQ(out.find(password), std::string::npos) << out;
    // The data directory remembers name and e-mail, and no password in any file.
    std::string files;
    for (const auto& e : fs::recursive_directory_iterator(data))
        if (e.is_regular_file()) files += readAll(e.path());
    EXPECT_NE(files.find("e2e@example.org"), std::string::npos);
    EXPECT_EQ(files.find(password), std::string::npos);
    // The server's database holds the account: it logs in.
    {
        servertest::TestClient c(static_cast<std::uint16_t>(server_.basePort()));
        auto r = c.request("LOGIN_REQ::e2e_pilot;;e2e@example.org;;" + password, "LOGIN_RES");
        ASSERT_TRUE(r);
        EXPECT_EQ(net::fields(*r)[0], "OK");
    }
    const int loginsBefore = count(server_.log(), "'e2e_pilot' (id");

    // A second run with only the desktop's command line logs in once, by itself.
    const fs::path script2 = dir_.path() / "auto.script";
    std::ofstream(script2)
        << "0 wait Start HangarScene\n0.2 tap CenterButton\n0.3 tap CenterButton\n0.5 tap ExitButton\n"
           "1 OnMessage exit\n";
    out.clear();
    ASSERT_EQ(runGame(dir_.path() / "data2",
                      {"--script", script2.string(), "-login", "true", "-name", "e2e_pilot", "-email",
                       "e2e@example.org", "-psw", password},
                      out),
              0)
        << out;
    EXPECT_NE(out.find("Start HangarScene e2e_pilot"), std::string::npos) << out;
    EXPECT_EQ(out.find(password), std::string::npos) << out;
    EXPECT_EQ(count(server_.log(), "'e2e_pilot' (id") - loginsBefore, 1) << server_.log();
}

TEST_F(LoginEndToEnd, BundlesFromAFolderAreCachedAndServeTheNextStartWithoutIt) {
    const fs::path bundles = dir_.path() / "bundles";
    std::string packed;
    {
        const pid_t pid = spawnLogged(
            {std::string(VELKOR_BINARY_DIR) + "/bin/velkor-content-pack", "bundles", bundles.string(), "16"},
            dir_.path() / "pack.log");
        ASSERT_EQ(waitExit(pid, 120s), 0) << readAll(dir_.path() / "pack.log");
    }
    const fs::path data = dir_.path() / "data";
    const fs::path script = dir_.path() / "quit.script";
    std::ofstream(script) << "0 wait Start LoginScene\n0.5 OnMessage exit\n";
    std::string out;
    ASSERT_EQ(
        runGame(data, {"--script", script.string(), "--content-url", "file://" + bundles.string()}, out), 0)
        << out;
    EXPECT_NE(out.find("Downloading content: 5"), std::string::npos) << out;
    EXPECT_NE(out.find("Downloading content: 0"), std::string::npos) << out;
    EXPECT_EQ(count(out, "downloaded"), 5) << out;

    fs::remove_all(bundles);
    out.clear();
    ASSERT_EQ(
        runGame(data, {"--script", script.string(), "--content-url", "file://" + bundles.string()}, out), 0)
        << out;
    EXPECT_NE(out.find("Downloading content: 0"), std::string::npos) << out;
    EXPECT_EQ(count(out, "from the device cache"), 5) << out;
    EXPECT_EQ(count(out, "skipped"), 0) << out;
}

} // namespace
