/*
 * Forwards TCP connections on the loopback interface and holds the bytes back for a set time in
 * each direction. One thread per listening port accepts clients and opens a matching connection to
 * the server; each direction then gets a Pipe with a reader thread that stamps arriving bytes with
 * a due time and a writer thread that sends them once due. Reader and writer share the Pipe's
 * queue under its mutex. The destructor raises a stop flag that the threads poll, and joins them
 * before it closes the listeners.
 */
#include "OnlineTestSupport.hpp"

#include "scenes/support/GameProcesses.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace onlinetest {

using namespace std::chrono_literals;

namespace {

// Returns a connected socket that the caller owns, or -1 with nothing left open.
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
    // Without TCP_NODELAY small messages could be held back to be merged, adding a delay beyond
    // the configured one.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

} // namespace

struct LatencyRelay::Impl {
    struct Chunk {
        std::chrono::steady_clock::time_point due;
        std::string bytes;
    };
    /// One direction of one connection: read now, write when due.
    struct Pipe {
        // The two pipes of a connection hold the same two sockets with the roles swapped.
        int from = -1, to = -1;
        std::mutex m;
        std::condition_variable cv;
        std::deque<Chunk> queue;
        bool closed = false;
        // Outlives the chunk it came from, so the order also holds when the queue has run empty.
        std::chrono::steady_clock::time_point lastDue{};
    };

    int delayMs, jitterMs, serverBase;
    std::atomic<bool> stopping{false};
    std::vector<int> listeners;
    std::vector<std::thread> threads;
    std::mutex threadsMutex;
    // A fixed seed repeats the same sequence of draws, but thread timing still decides which chunk
    // gets which.
    std::mt19937 rng{12345};
    std::mutex rngMutex;

    int jitter() {
        std::lock_guard lock(rngMutex);
        // With jitterMs 5 the remainder is 0 to 10, so the result runs from -5 to 5.
        return jitterMs ? static_cast<int>(rng() % (2 * jitterMs + 1)) - jitterMs : 0;
    }

    void reader(std::shared_ptr<Pipe> p) {
        char buf[16384];
        for (;;) {
            pollfd pf{p->from, POLLIN, 0};
            if (stopping) break;
            // The timeout lets a silent connection notice the stop flag within about 100 ms.
            if (::poll(&pf, 1, 100) <= 0) continue;
            const ssize_t n = ::recv(p->from, buf, sizeof buf, 0);
            if (n <= 0) break;
            std::lock_guard lock(p->m);
            auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs + jitter());
            // With delay 50 and jitter 10, a chunk read at 0 ms may be due at 60 and one read at 5
            // ms at 45; the second is raised to 60.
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
                // Tested only when the queue is empty, so bytes already read are still delivered
                // after the sender closes. The shutdown after the loop then passes the end of the
                // stream on.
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
            // Sending may block, so the lock is released to let the reader go on queueing.
            lock.unlock();
            std::size_t off = 0;
            bool failed = false;
            while (off < bytes.size()) {
                // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
                // closed peer into an error instead of a signal that would end the process.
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
            // With the server down the client is closed at once, so it sees a lost link.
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
    // base_ stays 0 until a block with all three ports is held; another process may take one in
    // between, so the others are closed and a new block is tried.
    for (int attempt = 0; attempt < 20 && base_ == 0; ++attempt) {
        const int base = scenetest::freePortBlock();
        const int account = scenetest::listenOnLoopback(base);
        const int furball = scenetest::listenOnLoopback(base + 1);
        const int team = scenetest::listenOnLoopback(base + 2);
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
        // Accept threads started in earlier rounds may already be adding to this vector.
        std::lock_guard lock(impl_->threadsMutex);
        impl_->threads.emplace_back([this, fd, i] { impl_->accept(fd, impl_->serverBase + i); });
    }
}

LatencyRelay::~LatencyRelay() {
    impl_->stopping = true;
    std::vector<std::thread> all;
    {
        std::lock_guard lock(impl_->threadsMutex);
        // Joining happens without the mutex, because an accept thread may need it to add its
        // pipes; holding it here could deadlock.
        all.swap(impl_->threads);
    }
    for (auto& t : all) t.join();
    // Threads started while joining (a late accept) are joined too.
    std::lock_guard lock(impl_->threadsMutex);
    // The accept threads have ended by now, so the list no longer grows.
    for (auto& t : impl_->threads) t.join();
    for (int fd : impl_->listeners) ::close(fd);
}

} // namespace onlinetest
