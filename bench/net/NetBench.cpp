// Messages per second and round-trip latency of 60-byte messages (the size of an aircraft update)
// through VkTcpClient to a loopback echo peer, beside a bare blocking socket doing the same round trip.
// The client side polls its queue and yields while it is empty (a game drains it once per frame).

#include "net/Framing.hpp"
#include "net/VkTcpClient.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Compares VkTcpClient with a plain socket, first for the latency of single messages and then for
// batches of 1000. Both talk to one EchoPeer, started on first use on its own thread, which sends
// back the bytes it gets. It serves a single connection at a time, so each benchmark has to close
// its own before the next can be answered. The bare latency run leaves its median in bareP50 for
// the client's run to compare with, which makes the registration order matter. The literal here
// has 58 characters, so resize adds two zeros to reach 60.
const std::string kMessage = [] {
    std::string m = "AC_UPD::17;;Pilot|CAMEL|ALPHA;;101.1234|55.5678|-42.0001;;";
    m.resize(60, '0');
    return m;
}();

// Turns off Nagle's algorithm, which could hold a small write back until earlier data is
// acknowledged and so distort the latency.
void noDelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Gives the bare socket the same buffer size setting as the client's constant, so the two are
// compared on like terms.
void smallBuffers(int fd) {
    const int size = net::VkTcpClient::dataBufferSize;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

// Echoes every byte it receives on each accepted connection, one connection at a time.
class EchoPeer {
public:
    // The port stays zero in the address, so the system picks a free one and getsockname reads it
    // back. The thread starts last, once the listening socket and port are set.
    EchoPeer() {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listenFd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    // The shutdown wakes a thread blocked in accept, which then returns. A connection still open
    // would keep it in recv and hold up the join, so clients must be closed first. The descriptor
    // is closed only after the thread has stopped using it.
    ~EchoPeer() {
        stop_ = true;
        ::shutdown(listenFd_, SHUT_RDWR);
        thread_.join();
        ::close(listenFd_);
    }
    int port() const { return port_; }

private:
    void run() {
        while (!stop_) {
            const int fd = ::accept(listenFd_, nullptr, nullptr);
            if (fd < 0) return;
            noDelay(fd);
            char buf[4096];
            for (;;) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                // Zero means the other side closed and a negative value an error; either way the
                // thread goes back to accept.
                if (n <= 0) break;
                ssize_t done = 0;
                // send may take fewer bytes than offered, so the rest is sent in further calls.
                while (done < n) {
                    const ssize_t w =
                        ::send(fd, buf + done, static_cast<std::size_t>(n - done), MSG_NOSIGNAL);
                    if (w <= 0) break;
                    done += w;
                }
            }
            ::close(fd);
        }
    }
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

EchoPeer& peer() {
    static EchoPeer p;
    return p;
}

int connectBare() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Set before connect, since TCP settles its window scaling during the handshake.
    smallBuffers(fd);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(peer().port()));
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    noDelay(fd);
    return fd;
}

// TCP keeps no message borders, so one recv may return part of a frame; this loops until n bytes
// are in, and returns false if the connection ends or fails first.
bool readAll(int fd, char* buf, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::recv(fd, buf + got, n - got, 0);
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// Sorts the caller's samples in place and picks by index: with 200 samples, p50 is element 100 and
// p99 element 198.
void reportLatency(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// Stays 0 when a filter leaves out the bare benchmark, and the comparison counter is then omitted.
double bareP50 = 0;

void BM_BareSocketRoundTrip(benchmark::State& state) {
    const int fd = connectBare();
    const std::string frame = net::encodeFrame(kMessage);
    std::vector<char> back(frame.size());
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        if (!readAll(fd, back.data(), back.size())) state.SkipWithError("echo lost");
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    ::close(fd);
    reportLatency(state, us);
    bareP50 = state.counters["p50_us"];
}

// Returns the client even if ten seconds pass without a connection, so callers must check its
// status.
std::unique_ptr<net::VkTcpClient> connectedClient() {
    auto c = std::make_unique<net::VkTcpClient>("127.0.0.1", peer().port());
    c->Start();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (c->GetStatus() != net::VkTcpClient::CONNECTED && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return c;
}

void BM_VkTcpClientRoundTrip(benchmark::State& state) {
    auto client = connectedClient();
    if (client->GetStatus() != net::VkTcpClient::CONNECTED) {
        state.SkipWithError("no connection");
        return;
    }
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        client->SendMessageTcp(kMessage);
        std::optional<std::string> m;
        while (!(m = client->NextMessage())) std::this_thread::yield();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    client->Close();
    reportLatency(state, us);
    // For example, a bare median of 20 us and a client median of 25 us give 25 percent.
    if (bareP50 > 0)
        state.counters["vs_bare_p50_pct"] = 100.0 * (state.counters["p50_us"] - bareP50) / bareP50;
}

constexpr int kBatch = 1000;

void BM_BareSocketThroughput(benchmark::State& state) {
    const int fd = connectBare();
    std::string batch;
    for (int i = 0; i < kBatch; ++i) net::appendFrame(batch, kMessage);
    std::vector<char> back(batch.size());
    for (auto _ : state) {
        // Reads while the main thread writes; otherwise unread echoes could fill the buffers in
        // both directions and block both ends.
        std::thread reader([&] {
            if (!readAll(fd, back.data(), back.size())) state.SkipWithError("echo lost");
        });
        for (int i = 0; i < kBatch; ++i) {
            // The division is exact because the batch is 1000 identical frames.
            const std::size_t n = batch.size() / kBatch;
            ::send(fd, batch.data() + i * n, n, MSG_NOSIGNAL); // one write per message, like the client
        }
        reader.join();
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_VkTcpClientThroughput(benchmark::State& state) {
    auto client = connectedClient();
    if (client->GetStatus() != net::VkTcpClient::CONNECTED) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        int received = 0;
        // Replies are drained between sends so they do not pile up; the loop below waits for the
        // rest.
        for (int i = 0; i < kBatch; ++i) {
            client->SendMessageTcp(kMessage);
            while (client->NextMessage()) ++received;
        }
        while (received < kBatch) {
            if (client->NextMessage()) {
                ++received;
            } else {
                std::this_thread::yield();
            }
        }
    }
    client->Close();
    // One item is one message sent and echoed back, not one batch.
    state.SetItemsProcessed(state.iterations() * kBatch);
}

} // namespace

BENCHMARK(BM_BareSocketRoundTrip)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VkTcpClientRoundTrip)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BareSocketThroughput)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_VkTcpClientThroughput)->UseRealTime()->MinTime(2.0);
