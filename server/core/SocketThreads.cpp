/*
 * Runs one io_context per thread and deals the contexts out in turn; the work guards keep idle
 * threads running until stop().
 */
#include "server/core/SocketThreads.hpp"

#include <algorithm>

namespace server {

int SocketThreads::resolveCount(int count) {
    if (count > 0) return count;
    // 6 cores give 3 threads and 16 give 4; an unknown core count reads as 0 and gives 1.
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, 4);
}

SocketThreads::SocketThreads(int count) {
    const int n = resolveCount(count);
    for (int i = 0; i < n; ++i) {
        auto w = std::make_unique<Worker>();
        Worker* raw = w.get();
        w->thread = std::thread([raw] { raw->io.run(); });
        contexts_.push_back(std::move(w));
    }
}

SocketThreads::~SocketThreads() {
    stop();
}

// next_ has no lock, so calls must come from one thread at a time.
asio::io_context& SocketThreads::next() {
    asio::io_context& io = contexts_[next_]->io;
    next_ = (next_ + 1) % contexts_.size();
    return io;
}

void SocketThreads::stop() {
    if (stopped_) return;
    stopped_ = true;
    for (auto& w : contexts_) {
        w->guard.reset();
        // Behind everything already posted, so the closes of the last connections still run.
        asio::post(w->io, [io = &w->io] { io->stop(); });
    }
    // Joined in a second loop, so that all threads wind down side by side.
    for (auto& w : contexts_)
        if (w->thread.joinable()) w->thread.join();
}

} // namespace server
