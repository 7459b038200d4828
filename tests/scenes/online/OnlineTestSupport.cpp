#include "OnlineTestSupport.hpp"

#include "server/TestClient.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <random>

extern char** environ;

namespace onlinetest {

using namespace std::chrono_literals;

namespace {

int listenOn(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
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

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

} // namespace

int freePortBlock() {
    std::random_device rd;
    std::mt19937 rng(rd());
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int base = 20000 + static_cast<int>(rng() % 30000);
        std::vector<int> fds;
        bool free = true;
        for (int i = 0; i <= 10 && free; ++i) {
            const int fd = listenOn(base + i);
            if (fd < 0) free = false;
            fds.push_back(fd);
        }
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
        if (free) return base;
    }
    return 0;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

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
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(50ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -2;
}

bool waitForLines(const fs::path& log, const std::vector<std::string>& lines, pid_t pid,
                  std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::string text = readAll(log);
        bool all = true;
        for (const auto& line : lines) all = all && text.find(line) != std::string::npos;
        if (all) return true;
        // A child that has exited stays a zombie until waitExit reaps it, so kill(pid, 0) still
        // succeeds; waitid with WNOWAIT looks without reaping.
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid == pid)
            return false;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(100ms);
    }
}

int quitGame(pid_t pid, std::chrono::seconds limit) {
    ::kill(pid, SIGTERM);
    return waitExit(pid, limit);
}

Server::Server(const fs::path& dir) : dir_(dir) {
    log_ = dir / "server.log";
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
    const fs::path log = log_.string() + (base_ ? ".again" : "");
    pid_ = spawnLogged({std::string(VELKOR_BINARY_DIR) + "/bin/velkor-server", "--bind", "127.0.0.1",
                        "--base-port", std::to_string(base), "--db", (dir_ / "v.db").string(), "--config",
                        (dir_ / "config.json").string(), "--log-level", "debug"},
                       log);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (readAll(log).find("velkor-server listening") != std::string::npos) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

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
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    waitExit(pid_, 20s);
    pid_ = -1;
}

bool Server::registerAccount(const std::string& name, const std::string& password) {
    servertest::TestClient c;
    if (!c.connect(static_cast<std::uint16_t>(base_))) return false;
    auto reg = c.request("REG_REQ::" + name + ";;" + name + "@example.com;;" + password, "REG_RES");
    return reg && *reg == "OK";
}

std::vector<std::string> gameArgs(const fs::path& dataDir, int basePort, const std::string& scene,
                                  const std::string& name, const std::string& password, double seconds) {
    fs::create_directories(dataDir);
    return {std::string(VELKOR_BINARY_DIR) + "/bin/velkor",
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
            "--scene",
            scene,
            "--content-dir",
            (dataDir / "no-pictures").string(),
            "--log-level",
            "debug",
            "-login",
            "true",
            "-name",
            name,
            "-email",
            name + "@example.com",
            "-psw",
            password};
}

// --- the relay ---

struct LatencyRelay::Impl {
    struct Chunk {
        std::chrono::steady_clock::time_point due;
        std::string bytes;
    };
    /// One direction of one connection: read now, write when due.
    struct Pipe {
        int from = -1, to = -1;
        std::mutex m;
        std::condition_variable cv;
        std::deque<Chunk> queue;
        bool closed = false;
        std::chrono::steady_clock::time_point lastDue{};
    };

    int delayMs, jitterMs, serverBase;
    std::atomic<bool> stopping{false};
    std::vector<int> listeners;
    std::vector<std::thread> threads;
    std::mutex threadsMutex;
    std::mt19937 rng{12345};
    std::mutex rngMutex;

    int jitter() {
        std::lock_guard lock(rngMutex);
        return jitterMs ? static_cast<int>(rng() % (2 * jitterMs + 1)) - jitterMs : 0;
    }

    void reader(std::shared_ptr<Pipe> p) {
        char buf[16384];
        for (;;) {
            pollfd pf{p->from, POLLIN, 0};
            if (stopping) break;
            if (::poll(&pf, 1, 100) <= 0) continue;
            const ssize_t n = ::recv(p->from, buf, sizeof buf, 0);
            if (n <= 0) break;
            std::lock_guard lock(p->m);
            auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs + jitter());
            if (due < p->lastDue) due = p->lastDue; // bytes keep their order
            p->lastDue = due;
            p->queue.push_back({due, std::string(buf, static_cast<std::size_t>(n))});
            p->cv.notify_all();
        }
        std::lock_guard lock(p->m);
        p->closed = true;
        p->cv.notify_all();
    }

    void writer(std::shared_ptr<Pipe> p) {
        std::unique_lock lock(p->m);
        for (;;) {
            if (p->queue.empty()) {
                if (p->closed || stopping) break;
                p->cv.wait_for(lock, 100ms);
                continue;
            }
            const auto due = p->queue.front().due;
            if (std::chrono::steady_clock::now() < due) {
                p->cv.wait_until(lock, due);
                continue;
            }
            std::string bytes = std::move(p->queue.front().bytes);
            p->queue.pop_front();
            lock.unlock();
            std::size_t off = 0;
            bool failed = false;
            while (off < bytes.size()) {
                const ssize_t w = ::send(p->to, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
                if (w <= 0) {
                    failed = true;
                    break;
                }
                off += static_cast<std::size_t>(w);
            }
            lock.lock();
            if (failed) break;
        }
        ::shutdown(p->to, SHUT_WR);
    }

    void accept(int listener, int targetPort) {
        for (;;) {
            pollfd pf{listener, POLLIN, 0};
            if (stopping) break;
            if (::poll(&pf, 1, 100) <= 0) continue;
            const int client = ::accept(listener, nullptr, nullptr);
            if (client < 0) continue;
            const int server = connectTo(targetPort);
            if (server < 0) {
                ::close(client);
                continue;
            }
            int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            auto up = std::make_shared<Pipe>();
            up->from = client;
            up->to = server;
            auto down = std::make_shared<Pipe>();
            down->from = server;
            down->to = client;
            std::lock_guard lock(threadsMutex);
            threads.emplace_back([this, up] { reader(up); });
            threads.emplace_back([this, up] { writer(up); });
            threads.emplace_back([this, down] { reader(down); });
            threads.emplace_back([this, down] { writer(down); });
        }
    }
};

LatencyRelay::LatencyRelay(int serverBase, int delayMs, int jitterMs) : impl_(std::make_unique<Impl>()) {
    impl_->delayMs = delayMs;
    impl_->jitterMs = jitterMs;
    impl_->serverBase = serverBase;
    for (int attempt = 0; attempt < 20 && base_ == 0; ++attempt) {
        const int base = freePortBlock();
        const int account = listenOn(base);
        const int furball = listenOn(base + 1);
        const int team = listenOn(base + 2);
        if (account < 0 || furball < 0 || team < 0) {
            for (int fd : {account, furball, team})
                if (fd >= 0) ::close(fd);
            continue;
        }
        base_ = base;
        impl_->listeners = {account, furball, team};
    }
    for (int i = 0; i < static_cast<int>(impl_->listeners.size()); ++i) {
        const int fd = impl_->listeners[i];
        std::lock_guard lock(impl_->threadsMutex);
        impl_->threads.emplace_back([this, fd, i] { impl_->accept(fd, impl_->serverBase + i); });
    }
}

LatencyRelay::~LatencyRelay() {
    impl_->stopping = true;
    std::vector<std::thread> all;
    {
        std::lock_guard lock(impl_->threadsMutex);
        all.swap(impl_->threads);
    }
    for (auto& t : all) t.join();
    // Threads started while joining (a late accept) are joined too.
    std::lock_guard lock(impl_->threadsMutex);
    for (auto& t : impl_->threads) t.join();
    for (int fd : impl_->listeners) ::close(fd);
}

} // namespace onlinetest
