// A restart keeps every account: in process, and with the real executable stopped by SIGTERM.

#include "server/TestServer.hpp"

#include "net/Grammar.hpp"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

namespace servertest {
namespace {

TEST(Persistence, AccountsSurviveARestart) {
    TempDir dir;
    auto db = dir.path() / "keep.db";
    auto cfg = testConfig();
    cfg.initialFunds = 3000;
    cfg.initialGold = 20;
    std::string token;
    {
        TestServer s(cfg, db);
        ASSERT_TRUE(s.ok()) << s.error();
        TestClient c(s.port());
        auto l = s.registerAndLogin(c, "keeper", "keeper@example.com");
        ASSERT_TRUE(l);
        token = l->auth();
        ASSERT_EQ(c.request("AC_PURCHASE_REQ::" + l->auth() + ";;PUP", "AC_PURCHASE_RES"), "OK;;PUP");
        ASSERT_EQ(c.request("PLAYER_SETTINGS_UPDATE_REQ::" + l->auth() + ";;Camera;;Fov;;75",
                            "PLAYER_SETTINGS_UPDATE_RES"),
                  "OK");
    }
    TestServer s(cfg, db);
    ASSERT_TRUE(s.ok()) << s.error();
    TestClient c(s.port());
    // The session token is still valid, and so is the password.
    auto settings = c.request("PLAYER_SETTINGS_REQ::" + token, "PLAYER_SETTINGS_RES");
    ASSERT_TRUE(settings);
    EXPECT_NE(settings->find("\nAircraft;;PUP;;1|1|1"), std::string::npos);
    EXPECT_NE(settings->find("\nPlayer;;Funds;;2000"), std::string::npos);
    EXPECT_NE(settings->find("\nCamera;;Fov;;75.00"), std::string::npos);
    EXPECT_EQ(
        net::fields(c.request("LOGIN_REQ::keeper;;keeper@example.com;;password123", "LOGIN_RES").value())[0],
        "OK");
}

TEST(Persistence, ASecondServerOnTheSameFileIsRefused) {
    TempDir dir;
    auto db = dir.path() / "one.db";
    TestServer first(testConfig(), db);
    ASSERT_TRUE(first.ok()) << first.error();
    TestServer second(testConfig(), db);
    EXPECT_FALSE(second.ok());
    EXPECT_NE(second.error().find("in use"), std::string::npos);
}

TEST(Persistence, ADatabaseThatCannotBeOpenedSaysWhy) {
    TempDir dir;
    std::ofstream(dir.path() / "plain-file") << "x";
    // A directory that cannot hold the file (as root, a read-only one would not stop us).
    TestServer s(testConfig(), dir.path() / "plain-file" / "velkor.db");
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.error().find("in use"), std::string::npos) << s.error();
    EXPECT_NE(s.error().find("Not a directory"), std::string::npos) << s.error();
}

/// The real executable with a pipe on its standard output.
struct ServerProcess {
    pid_t pid = -1;
    FILE* out = nullptr;
    std::uint16_t port = 0;

    bool start(const std::string& db, const std::string& config) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t a;
        posix_spawn_file_actions_init(&a);
        posix_spawn_file_actions_adddup2(&a, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&a, fds[0]);
        std::string bin = std::string(VELKOR_BINARY_DIR) + "/bin/velkor-server";
        std::vector<std::string> args{bin,        "--base-port", "0",           "--db", db,
                                      "--config", config,        "--log-level", "warn"};
        std::vector<char*> argv;
        for (auto& s : args) argv.push_back(s.data());
        argv.push_back(nullptr);
        int rc = posix_spawn(&pid, bin.c_str(), &a, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&a);
        close(fds[1]);
        if (rc != 0) return false;
        out = fdopen(fds[0], "r");
        char line[256];
        if (!out || !fgets(line, sizeof line, out)) return false;
        unsigned account = 0, web = 0;
        if (std::sscanf(line, "velkor-server listening account=%u web=%u", &account, &web) != 2) return false;
        port = static_cast<std::uint16_t>(account);
        return true;
    }
    /// Sends the signal and returns the exit status (-1 when it did not exit normally).
    int stop(int sig) {
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        if (out) fclose(out);
        out = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~ServerProcess() {
        if (pid > 0) stop(SIGKILL);
    }
};

TEST(Persistence, TheExecutableStopsCleanlyOnSigtermAndKeepsAccounts) {
    TempDir dir;
    std::string db = (dir.path() / "exe.db").string();
    std::string config = (dir.path() / "config.json").string();
    std::ofstream(config) << R"({"passwordHash": {"preset": "minimum"}, "version": "9.9"})";
    {
        ServerProcess p;
        ASSERT_TRUE(p.start(db, config));
        TestClient c(p.port);
        EXPECT_EQ(c.request("VERSION_REQ::UNKNOWN;;UNKNOWN", "VERSION_RES"), "OK;;9.9");
        EXPECT_EQ(c.request("REG_REQ::survivor;;survivor@example.com;;password123", "REG_RES"), "OK");
        EXPECT_EQ(p.stop(SIGTERM), 0);
    }
    ServerProcess p;
    ASSERT_TRUE(p.start(db, config));
    TestClient c(p.port);
    auto r = c.request("LOGIN_REQ::survivor;;survivor@example.com;;password123", "LOGIN_RES");
    ASSERT_TRUE(r);
    EXPECT_EQ(net::fields(*r)[0], "OK");
    EXPECT_EQ(p.stop(SIGINT), 0);
}

} // namespace
} // namespace servertest
