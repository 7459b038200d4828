#pragma once
// The real programs as child processes for the end-to-end scene tests: a data directory per test, a
// free block of loopback ports, velkor-server on it with the test config, accounts registered and
// logged in through the account server, and game clients with their output in files.

#include "server/TestClient.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace scenetest {

namespace fs = std::filesystem;

/// A fresh directory named after the running test (`prefix`, the pid, the test's name), removed with
/// the object.
class TestDir {
public:
    explicit TestDir(const std::string& prefix);
    ~TestDir();
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

/// A socket listening on 127.0.0.1 at `port` (a backlog of 64), or -1 when the port is taken.
int listenOnLoopback(int port);
/// A base port whose next eleven ports (account, arenas, web) are free on 127.0.0.1 just now.
int freePortBlock();

std::string readAll(const fs::path& file);
int count(const std::string& text, const std::string& part);

/// Starts a program with both output streams in `log`; its pid.
pid_t spawnLogged(std::vector<std::string> args, const fs::path& log);
/// Waits for its exit (killing it after `limit`); the exit code, -1 after a signal, -2 on timeout.
int waitExit(pid_t pid, std::chrono::seconds limit);

/// velkor-server on a free port block in `dir` (its database, config and log there), with the minimum
/// hash preset and relaxed per-address limits, logging at debug level.
class Server {
public:
    explicit Server(const fs::path& dir);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    bool ok() const { return base_ > 0; }
    int basePort() const { return base_; }
    std::string log() const { return readAll(log_); }
    /// Registers an account (name, name@example.com, the password); true on REG_RES OK.
    bool registerAccount(const std::string& name, const std::string& password);
    /// Logs in on a new connection of `via` with the account `registerAccount` made; nothing unless
    /// LOGIN_RES says OK.
    std::optional<servertest::Login> logIn(servertest::TestClient& via, const std::string& name,
                                           const std::string& password);
    /// Stops it (SIGTERM) and waits.
    void stop();
    /// Starts it again on the same ports and database (after stop); true once it listens.
    bool restart();

private:
    bool spawn(int base);

    fs::path dir_;
    fs::path log_;
    pid_t pid_ = -1;
    int base_ = 0;
};

/// The arguments of the game headless at real-time pace (`--speed 1`) with its own data directory,
/// the server on loopback at `basePort` and no terrain pictures; `extra` after them.
std::vector<std::string> headlessGameArgs(const fs::path& dataDir, int basePort, double seconds,
                                          const std::vector<std::string>& extra = {});

/// The same in `scene`, logged in through the desktop options as `name` (the account
/// `Server::registerAccount` made), logging at debug level.
std::vector<std::string> gameArgs(const fs::path& dataDir, int basePort, const std::string& scene,
                                  const std::string& name, const std::string& password, double seconds);

/// The player's fuel in a settings text (PLAYER_SETTINGS_RES); -1 when it has none.
int fuelIn(const std::string& settings);

} // namespace scenetest
