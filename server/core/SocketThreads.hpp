#pragma once
// The threads that do the socket work of every connection: reads, frame decoding and writes. The
// rules of the account and arena servers stay on the one service thread; a connection hands its
// messages over to that thread and takes its replies back through its send queue. Fanning one arena
// update out to hundreds of players is mostly send() system calls, so spreading the sockets over a few
// threads is what keeps relay latency low.

#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include <asio.hpp>

namespace server {

class SocketThreads {
public:
    /// `count` threads; 0 picks half the cores, between one and four.
    explicit SocketThreads(int count);
    ~SocketThreads();
    SocketThreads(const SocketThreads&) = delete;
    SocketThreads& operator=(const SocketThreads&) = delete;

    /// The context of the next thread, round-robin: each new connection's socket lives there.
    asio::io_context& next();
    std::size_t size() const { return contexts_.size(); }

    /// Lets each thread finish what is already queued on it (posted closes), then joins them.
    /// Safe to call more than once.
    void stop();

    /// The number of threads `count` stands for.
    static int resolveCount(int count);

private:
    struct Worker {
        asio::io_context io;
        asio::executor_work_guard<asio::io_context::executor_type> guard{io.get_executor()};
        std::thread thread;
    };
    std::vector<std::unique_ptr<Worker>> contexts_;
    std::size_t next_ = 0;
    bool stopped_ = false;
};

} // namespace server
