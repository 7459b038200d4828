#pragma once
// What the online flight's end-to-end tests share: a free block of loopback ports, the real
// velkor-server on it with a test config, accounts registered through the account server, game
// clients as child processes with their output in files, and a relay that delays both ways.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace onlinetest {

namespace fs = std::filesystem;

/// A base port whose next eleven ports (account, arenas, web) are free on 127.0.0.1 just now.
int freePortBlock();

std::string readAll(const fs::path& file);
int count(const std::string& text, const std::string& part);

/// Starts a program with both output streams in `log`; its pid.
pid_t spawnLogged(std::vector<std::string> args, const fs::path& log);
/// Waits for its exit (killing it after `limit`); the exit code, -1 after a signal, -2 on timeout.
int waitExit(pid_t pid, std::chrono::seconds limit);
/// Waits until `log` holds every one of `lines` (true), `pid` has exited or `limit` has passed.
bool waitForLines(const fs::path& log, const std::vector<std::string>& lines, pid_t pid,
                  std::chrono::seconds limit);
/// Ends a game client as a player's quit does (SIGTERM: the run loop stops, the flight is left and
/// the preferences saved) and waits for its exit; the exit code as waitExit gives it.
int quitGame(pid_t pid, std::chrono::seconds limit);

/// velkor-server on a free port block with the minimum hash preset and relaxed per-address limits.
class Server {
public:
    explicit Server(const fs::path& dir);
    ~Server();
    bool ok() const { return base_ > 0; }
    int basePort() const { return base_; }
    std::string log() const { return readAll(log_); }
    /// Registers an account (name, name@example.com, the password); true on REG_RES OK.
    bool registerAccount(const std::string& name, const std::string& password);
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

/// The arguments of a headless game client at real-time pace in FurballScene, logged in as `name`.
std::vector<std::string> gameArgs(const fs::path& dataDir, int basePort, const std::string& scene,
                                  const std::string& name, const std::string& password, double seconds);

/// A TCP relay on a free port block that forwards the account and furball ports to the server's
/// after a delay of `delayMs` ± `jitterMs` each way (bytes keep their order).
class LatencyRelay {
public:
    LatencyRelay(int serverBase, int delayMs, int jitterMs);
    ~LatencyRelay();
    int basePort() const { return base_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int base_ = 0;
};

} // namespace onlinetest
