// The load generator against a real velkor-server process: 32 players fly in the furball arena for a
// few seconds, and every relayed update arrives.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable; it passes the test's own environment on
// to the server.
extern char** environ;

namespace {

namespace fs = std::filesystem;

/// A velkor-server child process on a free block of ports, stopped with the object.
class ServerProcess {
public:
    // Tries up to 20 random port blocks and stops at the first on which the server reports that it
    // is listening. If none works, pid_ stays -1 and ok() returns false, so callers must check it.
    explicit ServerProcess(const fs::path& dir) {
        const fs::path config = dir / "config.json";
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the server reads it. The limits per address are raised because all the
        // players connect from the same one.
        std::ofstream(config)
            << R"({"passwordHash":{"preset":"minimum"},"loginFailuresPerAddress":100000,)"
               R"("maxConnectionsPerAddress":100000,"maxUnauthenticatedPerAddress":100000})";
        // Mixing the process id with the time makes it unlikely that test processes running side
        // by side try the same ports.
        std::mt19937 rng(static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(time(nullptr)));
        for (int attempt = 0; attempt < 20 && pid_ < 0; ++attempt) {
            // Gives a base port from 20000 to 39999.
            base_ = 20000 + static_cast<int>(rng() % 20000);
            start(dir, config);
        }
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            // Waiting reaps the child and makes sure it has ended before the test removes the
            // directory with its database.
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    bool ok() const { return pid_ > 0; }
    int basePort() const { return base_; }
    /// Ends the server at once, as a crash would.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Keeps the destructor from signalling a process id that the system may have given to
        // another process by then.
        pid_ = -1;
    }

private:
    // Sets pid_ only when the server has announced that it is listening. After any other outcome
    // pid_ keeps its value, and the constructor's loop tries another port.
    void start(const fs::path& dir, const fs::path& config) {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Turns the child's standard output into the write end of the pipe, so that its first line
        // can be read here.
        posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        const std::string exe = std::string(VELKOR_BINARY_DIR) + "/bin/velkor-server";
        const std::string base = std::to_string(base_), db = (dir / "server.db").string(),
                          cfg = config.string();
        // The argument list must end with a null pointer. The pointers refer to the strings above,
        // which therefore have to live until the spawn call returns.
        std::array<const char*, 11> argv{exe.c_str(), "--base-port", base.c_str(),  "--db", db.c_str(),
                                         "--config",  cfg.c_str(),   "--log-level", "warn", nullptr};
        pid_t pid = -1;
        int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, const_cast<char**>(argv.data()), environ);
        // The parent's copy of the write end must be closed next. While it is open, fgets would
        // not see the end of the pipe if the server exits without printing, and the test would
        // hang.
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        if (rc != 0) {
            ::close(out[0]);
            return;
        }
        // The server prints its ports once every listener is bound, or exits when one is taken.
        FILE* f = ::fdopen(out[0], "r");
        char line[512];
        // fgets blocks until the first line arrives or the server exits, so no fixed delay is
        // needed.
        bool listening =
            f && std::fgets(line, sizeof line, f) && std::string(line).find("listening") != std::string::npos;
        if (f) std::fclose(f);
        if (listening) {
            pid_ = pid;
        } else {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    pid_t pid_ = -1;
    int base_ = 0;
};

struct RunResult {
    std::string out;
    // Stays -1 when the command could not be started or did not exit normally, so it cannot be
    // taken for a real exit code.
    int exitCode = -1;
};

// Runs the command through the shell and blocks until it ends, collecting its standard output. The
// exit code comes from pclose, which waits for the shell.
RunResult run(const std::string& command) {
    RunResult r;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.out += buf;
    const int status = ::pclose(p);
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    return r;
}

// Only builds the command line. The 2>&1 at the end brings error messages into the captured text,
// which the failure test searches.
std::string loadgen(const ServerProcess& server, int seconds) {
    return std::string(VELKOR_BINARY_DIR) + "/bin/velkor-loadgen --base-port " +
           std::to_string(server.basePort()) + " --arena furball --players 32 --seconds " +
           std::to_string(seconds) + " --threads 2 2>&1";
}

TEST(LoadGen, ThirtyTwoPlayersInOneArenaLoseNothing) {
    const fs::path dir = fs::temp_directory_path() / ("velkor-loadgen-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // The inner block ends the server before its directory is removed.
        ServerProcess server(dir);
        ASSERT_TRUE(server.ok());
        const RunResult r = run(loadgen(server, 3));
        const std::string& out = r.out;
        EXPECT_NE(out.find("players 32 p99_ms "), std::string::npos) << out;
        EXPECT_NE(out.find(" lost 0\n"), std::string::npos) << out;
        EXPECT_NE(out.find("disconnected 0\n"), std::string::npos) << out;
        // This text must be absent: a run in which nothing arrived could also report nothing lost.
        EXPECT_EQ(out.find("received 0\n"), std::string::npos) << out;
        EXPECT_EQ(r.exitCode, 0) << out;
    }
    fs::remove_all(dir);
}

// A server that goes away in the middle of a run disconnects every player: the run fails.
TEST(LoadGen, ARunWithDisconnectedPlayersFails) {
    const fs::path dir = fs::temp_directory_path() / ("velkor-loadgen-kill-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        ServerProcess server(dir);
        ASSERT_TRUE(server.ok());
        RunResult r;
        // run() blocks until the load generator ends, so it needs its own thread while this one
        // stops the server.
        std::thread runner([&] { r = run(loadgen(server, 3)); });
        // Half of the 3-second run, meant to hit the server while the players are flying.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        server.kill();
        // `r` is written by the other thread and may be read only after the join.
        runner.join();
        EXPECT_EQ(r.out.find("disconnected 0\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("velkor-loadgen: FAILED"), std::string::npos) << r.out;
        EXPECT_EQ(r.exitCode, 1) << r.out;
    }
    fs::remove_all(dir);
}

} // namespace
