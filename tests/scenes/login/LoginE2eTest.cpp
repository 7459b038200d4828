// From first start to logged in, end to end: the real velkor-server executable on free loopback ports
// with a test config, and the real game executable, headless at real-time pace with its own data
// directory, driven by a play script through the log-in scene's own fields and buttons.
#include "net/Grammar.hpp"
#include "server/TestClient.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class TempDir {
public:
    TempDir() {
        path_ = fs::temp_directory_path() / ("velkor-e2e-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

/// Starts a program with its output (both streams) in a file; returns its pid.
pid_t spawnLogged(std::vector<std::string> args, const fs::path& log) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int waitExit(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(50ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -2;
}

class LoginEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string bin = std::string(VELKOR_BINARY_DIR) + "/bin/";
        std::ofstream(dir_.path() / "config.json") << R"({"passwordHash": {"preset": "minimum"}})";
        serverLog_ = dir_.path() / "server.log";
        server_ = spawnLogged({bin + "velkor-server", "--bind", "127.0.0.1", "--base-port", "0", "--db",
                               (dir_.path() / "v.db").string(), "--config",
                               (dir_.path() / "config.json").string(), "--log-level", "info"},
                              serverLog_);
        ASSERT_GT(server_, 0);
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline && port_ == 0) {
            const std::string log = readAll(serverLog_);
            const auto at = log.find("velkor-server listening account=");
            unsigned account = 0, web = 0;
            if (at != std::string::npos &&
                std::sscanf(log.c_str() + at, "velkor-server listening account=%u web=%u", &account, &web) ==
                    2)
                port_ = static_cast<int>(account);
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_GT(port_, 0) << readAll(serverLog_);
    }
    void TearDown() override {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitExit(server_, 20s);
        }
    }

    /// Runs the game headless at real-time pace; returns its exit code, its output in `out`.
    int runGame(const fs::path& dataDir, std::vector<std::string> extra, std::string& out) {
        const fs::path log = dir_.path() / "game.log";
        std::vector<std::string> args{std::string(VELKOR_BINARY_DIR) + "/bin/velkor",
                                      "--headless",
                                      "--speed",
                                      "1",
                                      "--seconds",
                                      "90",
                                      "--data-dir",
                                      dataDir.string(),
                                      "--server",
                                      "127.0.0.1",
                                      "--base-port",
                                      std::to_string(port_),
                                      "--content-dir",
                                      (dir_.path() / "no-pictures").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const pid_t pid = spawnLogged(args, log);
        if (pid <= 0) return -1;
        const int rc = waitExit(pid, 150s);
        out = readAll(log);
        return rc;
    }

    TempDir dir_;
    fs::path serverLog_;
    pid_t server_ = -1;
    int port_ = 0;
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
        servertest::TestClient c(static_cast<std::uint16_t>(port_));
        auto r = c.request("LOGIN_REQ::e2e_pilot;;e2e@example.org;;" + password, "LOGIN_RES");
        ASSERT_TRUE(r);
        EXPECT_EQ(net::fields(*r)[0], "OK");
    }
    const int loginsBefore = count(readAll(serverLog_), "'e2e_pilot' (id");

    // A second run with only the desktop's command line logs in once, by itself.
    const fs::path script2 = dir_.path() / "auto.script";
    std::ofstream(script2) << "0 wait Start HangarScene\n0.2 tap CenterButton\n0.3 tap CenterButton\n0.5 tap ExitButton\n"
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
    EXPECT_EQ(count(readAll(serverLog_), "'e2e_pilot' (id") - loginsBefore, 1) << readAll(serverLog_);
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
