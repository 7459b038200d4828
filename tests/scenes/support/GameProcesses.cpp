/*
 * Runs the game and server programs as child processes for tests, each with its own directory, log
 * file and loopback ports. A Server writes its configuration, picks a free block of ports, starts
 * the program through spawnLogged and watches the log until the program says it is listening.
 * Clients then register and log in on the base port, and games are started with the argument lists
 * built here. A base_ of 0 means the server never came up, and a pid_ of -1 means no process is
 * running. restart works only after stop.
 */
#include "scenes/support/GameProcesses.hpp"

#include "net/Grammar.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <random>
#include <thread>

// POSIX leaves this declaration to the program. It hands the test's own environment on to the
// children.
extern char** environ;

namespace scenetest {

using namespace std::chrono_literals;

// The process id and the test's name keep parallel runs apart. Two directories in one test need
// different prefixes, or the second would empty the first.
TestDir::TestDir(const std::string& prefix) {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "-" + test->name() : "outside-a-test";
    for (char& c : name)
        if (c == '/') c = '-'; // parameterised names
    path_ = fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TestDir::~TestDir() {
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the whole test run.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// Returns a listening socket that the caller must close, or -1 if the port cannot be had.
int listenOnLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    // Lets a port be bound again while old connections on it are still in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Tries bases from 20000 to 49999 and returns one whose ports base to base + 10 could all be
// opened, or 0 after 200 failures. The ports are released before returning, so another process may
// still take one; the Server constructor therefore tries several blocks.
int freePortBlock() {
    std::random_device rd;
    std::mt19937 rng(rd());
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int base = 20000 + static_cast<int>(rng() % 30000);
        std::vector<int> fds;
        bool free = true;
        for (int i = 0; i <= 10 && free; ++i) {
            const int fd = listenOnLoopback(base + i);
            if (fd < 0) free = false;
            fds.push_back(fd);
        }
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
        if (free) return base;
    }
    return 0;
}

// A file that cannot be opened reads as empty, so a log can be polled before it exists.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Overlapping matches count, as the search goes on one character after each hit: "aa" occurs twice
// in "aaa".
int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

// Takes the arguments by value because posix_spawn wants writable pointers into them. The first
// must be a path, since PATH is not searched.
pid_t spawnLogged(std::vector<std::string> args, const fs::path& log) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the opening of the log as descriptor 1, so that errors land in the same file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Returns the exit code, -1 if a signal ended the process, or -2 if it outlived the limit and was
// killed.
int waitExit(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(50ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -2;
}

Server::Server(const fs::path& dir) : dir_(dir) {
    log_ = dir / "server.log";
    // All test clients come from one address, so the limits per address are raised far above what
    // a test uses.
    std::ofstream(dir / "config.json") << R"({"passwordHash": {"preset": "minimum"},
        "maxConnectionsPerAddress": 1000, "maxUnauthenticatedPerAddress": 1000,
        "loginFailuresPerAddress": 1000})";
    for (int attempt = 0; attempt < 5 && base_ == 0; ++attempt) {
        const int base = freePortBlock();
        if (base == 0) break;
        if (spawn(base)) base_ = base;
    }
}

bool Server::spawn(int base) {
    // base_ is still 0 during the first start. A restart logs to a second file, which keeps the
    // first log and prevents its "listening" line from being taken for the new one.
    const fs::path log = log_.string() + (base_ ? ".again" : "");
    pid_ = spawnLogged({std::string(VELKOR_BINARY_DIR) + "/bin/velkor-server", "--bind", "127.0.0.1",
                        "--base-port", std::to_string(base), "--db", (dir_ / "v.db").string(), "--config",
                        (dir_ / "config.json").string(), "--log-level", "debug"},
                       log);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (readAll(log).find("velkor-server listening") != std::string::npos) return true;
        int status = 0;
        // The server gave up early, for instance because a port was taken. waitpid has reaped it,
        // so the id must be forgotten before stop could signal it.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// Comes back on the same ports with the same database, so accounts and games from before remain
// usable.
bool Server::restart() {
    if (pid_ > 0 || base_ == 0) return false;
    // The old sockets may linger a moment.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (spawn(base_)) return true;
        std::this_thread::sleep_for(250ms);
    }
    return false;
}

Server::~Server() {
    stop();
}

void Server::stop() {
    // The guard also matters for kill itself: an id of -1 would signal every process the user may
    // signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    waitExit(pid_, 20s);
    pid_ = -1;
}

// Uses a connection of its own that ends with the call. No answer counts as a failure, like a
// refusal.
bool Server::registerAccount(const std::string& name, const std::string& password) {
    servertest::TestClient c;
    if (!c.connect(static_cast<std::uint16_t>(base_))) return false;
    auto reg = c.request("REG_REQ::" + name + ";;" + name + "@example.com;;" + password, "REG_RES");
    return reg && *reg == "OK";
}

// The connection belongs to the caller and stays open for further requests.
std::optional<servertest::Login> Server::logIn(servertest::TestClient& via, const std::string& name,
                                               const std::string& password) {
    if (!via.connect(static_cast<std::uint16_t>(base_))) return std::nullopt;
    const auto res =
        via.request("LOGIN_REQ::" + name + ";;" + name + "@example.com;;" + password, "LOGIN_RES");
    if (!res) return std::nullopt;
    const auto f = net::split(*res, net::SEP_FIELD);
    // A successful reply has three fields, "OK" and the two values that make up the Login.
    if (f.size() != 3 || f[0] != "OK") return std::nullopt;
    return servertest::Login{f[1], f[2]};
}

// The program's path comes first, as spawnLogged expects, and the extra arguments go last.
std::vector<std::string> headlessGameArgs(const fs::path& dataDir, int basePort, double seconds,
                                          const std::vector<std::string>& extra) {
    std::vector<std::string> args{std::string(VELKOR_BINARY_DIR) + "/bin/velkor",
                                  "--headless",
                                  "--speed",
                                  "1",
                                  "--seconds",
                                  std::to_string(seconds),
                                  "--data-dir",
                                  dataDir.string(),
                                  "--server",
                                  "127.0.0.1",
                                  "--base-port",
                                  std::to_string(basePort),
                                  "--content-dir",
                                  (dataDir / "no-pictures").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

std::vector<std::string> gameArgs(const fs::path& dataDir, int basePort, const std::string& scene,
                                  const std::string& name, const std::string& password, double seconds) {
    fs::create_directories(dataDir);
    return headlessGameArgs(dataDir, basePort, seconds,
                            {"--scene", scene, "--log-level", "debug", "-login", "true", "-name", name,
                             "-email", name + "@example.com", "-psw", password});
}

// Returns -1 if the key is absent. stoi stops at the first character that is not a digit, so
// "Player;;Fuel;;80" followed by a line break gives 80.
int fuelIn(const std::string& settings) {
    const std::string key = "Player;;Fuel;;";
    const auto at = settings.find(key);
    return at == std::string::npos ? -1 : std::stoi(settings.substr(at + key.size()));
}

} // namespace scenetest
