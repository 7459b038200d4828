#include "net/VkTcpClient.hpp"

#include "net/Framing.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <sys/time.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace net {

using namespace std::chrono_literals;

// Everything the threads touch lives here, held by shared_ptr, so a thread that Close had to leave
// behind (a host name lookup cannot be interrupted) finishes on its own without dangling references.
struct VkTcpClient::Shared {
    std::string host;
    int port = 0;
    std::atomic<int> status{CONNECTING};
    std::atomic<bool> keepClientThreadRunning{false};
    std::atomic<std::int64_t> attempts{0};
    std::atomic<std::int64_t> failures{0};
    std::atomic<std::int64_t> dropped{0};
    int failedInRow = 0; ///< connect thread only

    void fail() {
        status = VkTcpClient::FAILED;
        ++failures;
    }

    std::mutex queueLock;
    std::deque<std::string> messages;
    std::size_t queuedBytes = 0;
    // Number of queued messages, so polling an empty queue every frame does not contend for the lock
    // with the receive thread. Changed only under queueLock.
    std::atomic<std::size_t> queued{0};

    // The current connection's socket (-1 when there is none). Replaced and closed only by the connect
    // thread; the lock keeps a send or Close from using a descriptor that is being closed.
    std::mutex socketLock;
    int tcpClient = -1;

    // Self-pipe: becomes readable when Close is called, waking every wait of the connect thread.
    int wakeRead = -1;
    int wakeWrite = -1;

    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool connectThreadDone = false;

    ~Shared() {
        if (wakeRead >= 0) ::close(wakeRead);
        if (wakeWrite >= 0) ::close(wakeWrite);
    }
};

namespace {

using Shared = VkTcpClient::Shared;

// Sleeps up to d, returning early once Close was called.
void sleepFor(Shared& s, std::chrono::milliseconds d) {
    pollfd p{s.wakeRead, POLLIN, 0};
    while (::poll(&p, 1, static_cast<int>(d.count())) < 0 && errno == EINTR) {
    }
}

void setBlocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) return;
    ::fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

// Non-blocking connect that waits for completion or for Close. Returns the connected socket or -1.
int connectOne(Shared& s, const addrinfo& ai) {
    const int fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai.ai_protocol);
    if (fd < 0) return -1;
    const int size = VkTcpClient::dataBufferSize;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    if (::connect(fd, ai.ai_addr, ai.ai_addrlen) != 0) {
        if (errno != EINPROGRESS && errno != EINTR) {
            ::close(fd);
            return -1;
        }
        pollfd p[2] = {{fd, POLLOUT, 0}, {s.wakeRead, POLLIN, 0}};
        for (;;) {
            const int r = ::poll(p, 2, -1);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 || (p[1].revents & POLLIN) || !s.keepClientThreadRunning) {
                ::close(fd);
                return -1;
            }
            if (p[0].revents) break;
        }
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            ::close(fd);
            return -1;
        }
    }
    setBlocking(fd, true);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A server that stops reading must not freeze the main thread inside a send for good: after this
    // long the send fails and the connection is replaced.
    const timeval sendTimeout{VkTcpClient::SEND_TIMEOUT_SECONDS, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    return fd;
}

int openConnection(Shared& s) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const std::string port = std::to_string(s.port);
    if (::getaddrinfo(s.host.c_str(), port.c_str(), &hints, &list) != 0) return -1;
    int fd = -1;
    for (addrinfo* ai = list; ai && fd < 0 && s.keepClientThreadRunning; ai = ai->ai_next)
        fd = connectOne(s, *ai);
    ::freeaddrinfo(list);
    return fd;
}

// The wait before the next attempt after `failedInRow` failures in a row.
std::chrono::milliseconds retryDelay(int failedInRow) {
    static thread_local std::minstd_rand random{std::random_device{}()};
    const int shift = std::min(failedInRow, 8);
    const int full = std::min(VkTcpClient::LAST_RETRY_MS, VkTcpClient::FIRST_RETRY_MS << shift);
    std::uniform_int_distribution<int> cut(0, full / 2);
    return std::chrono::milliseconds(full - cut(random));
}

// Receive thread of one connection: decodes frames and appends them to the queue.
void ListenForData(std::shared_ptr<Shared> sp, int fd) {
    Shared& s = *sp;
    FrameDecoder decoder(MAX_PAYLOAD_BYTES, FrameDecoder::Types::Strict);
    std::vector<char> buffer(VkTcpClient::dataBufferSize);
    std::vector<std::string> received;
    while (s.keepClientThreadRunning) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // error or end of stream
        decoder.feed(buffer.data(), static_cast<std::size_t>(n));
        while (auto m = decoder.next()) received.push_back(std::move(*m));
        if (!received.empty()) {
            std::int64_t dropped = 0;
            std::lock_guard lock(s.queueLock);
            for (auto& m : received) {
                // A main thread that falls behind loses the newest messages, never its memory.
                if (m.empty() || s.messages.size() >= VkTcpClient::MAX_QUEUED_MESSAGES ||
                    s.queuedBytes + m.size() > VkTcpClient::MAX_QUEUED_BYTES) {
                    ++dropped;
                    continue;
                }
                s.queuedBytes += m.size();
                s.messages.push_back(std::move(m));
            }
            s.queued.store(s.messages.size(), std::memory_order_release);
            s.dropped += dropped;
            received.clear();
        }
        if (decoder.failed()) break; // not a text frame, or a negative or oversized length
    }
    if (s.keepClientThreadRunning) s.fail();
}

struct Connection {
    int fd = -1;
    std::thread receiver;
    std::chrono::steady_clock::time_point since;
};

void dropConnection(Shared& s, Connection& c) {
    if (c.fd < 0) return;
    {
        std::lock_guard lock(s.socketLock);
        ::shutdown(c.fd, SHUT_RDWR); // unblocks the receive thread's read
        s.tcpClient = -1;
    }
    if (c.receiver.joinable()) c.receiver.join();
    ::close(c.fd);
    c.fd = -1;
}

void ConnectToTcpServer(const std::shared_ptr<Shared>& sp, Connection& c) {
    Shared& s = *sp;
    s.status = VkTcpClient::CONNECTING;
    ++s.attempts;
    const int fd = openConnection(s);
    if (fd >= 0) {
        std::lock_guard lock(s.socketLock);
        if (!s.keepClientThreadRunning) {
            ::close(fd);
            return;
        }
        s.tcpClient = fd;
        s.status = VkTcpClient::CONNECTED;
        c.fd = fd;
        c.since = std::chrono::steady_clock::now();
        try {
            c.receiver = std::thread(ListenForData, sp, fd);
        } catch (const std::system_error&) {
            s.fail(); // the next pass drops this socket and tries again
        }
        return;
    }
    if (!s.keepClientThreadRunning) return;
    s.fail();
    sleepFor(s, 1000ms);
}

void clientThreadFunction(std::shared_ptr<Shared> sp) {
    Shared& s = *sp;
    Connection c;
    while (s.keepClientThreadRunning) {
        if (c.fd < 0 || s.status == VkTcpClient::FAILED) {
            if (c.fd >= 0) {
                // A server that closes at once (or sends junk) is not hammered with new connections.
                const bool stable = std::chrono::steady_clock::now() - c.since >=
                                    std::chrono::seconds(VkTcpClient::STABLE_SECONDS);
                dropConnection(s, c);
                s.failedInRow = stable ? 0 : s.failedInRow + 1;
                sleepFor(s, stable ? 10ms : retryDelay(s.failedInRow - 1));
                if (!s.keepClientThreadRunning) break;
            }
            ConnectToTcpServer(sp, c);
            sleepFor(s, 10ms);
        }
        sleepFor(s, 1ms);
    }
    dropConnection(s, c);
    std::lock_guard lock(s.doneLock);
    s.connectThreadDone = true;
    s.doneSignal.notify_all();
}

} // namespace

VkTcpClient::VkTcpClient(std::string host, int port)
    : _host(std::move(host)), _port(port), shared_(std::make_shared<Shared>()) {
    shared_->host = _host;
    shared_->port = _port;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        shared_->wakeRead = fds[0];
        shared_->wakeWrite = fds[1];
    }
}

VkTcpClient::~VkTcpClient() {
    Close();
}

void VkTcpClient::Start() {
    if (started_ || closed_ || shared_->wakeRead < 0) return;
    started_ = true;
    shared_->keepClientThreadRunning = true;
    try {
        clientThread = std::thread(clientThreadFunction, shared_);
    } catch (const std::system_error&) {
        shared_->keepClientThreadRunning = false;
        shared_->fail();
    }
}

int VkTcpClient::GetStatus() const {
    return shared_->status;
}
std::int64_t VkTcpClient::connectAttempts() const {
    return shared_->attempts;
}
std::int64_t VkTcpClient::failureCount() const {
    return shared_->failures;
}
std::int64_t VkTcpClient::droppedMessages() const {
    return shared_->dropped;
}

bool VkTcpClient::HasMessage() {
    return shared_->queued.load(std::memory_order_acquire) > 0;
}

std::optional<std::string> VkTcpClient::NextMessage() {
    if (shared_->queued.load(std::memory_order_acquire) == 0) return std::nullopt;
    std::lock_guard lock(shared_->queueLock);
    if (shared_->messages.empty()) return std::nullopt;
    std::string m = std::move(shared_->messages.front());
    shared_->messages.pop_front();
    shared_->queuedBytes -= m.size();
    shared_->queued.store(shared_->messages.size(), std::memory_order_release);
    return m;
}

void VkTcpClient::SendMessageTcp(std::string_view msg) {
    Shared& s = *shared_;
    if (!s.keepClientThreadRunning) return;
    const std::string frame = encodeFrame(msg);
    std::lock_guard lock(s.socketLock);
    if (s.tcpClient < 0) return;
    std::size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t n = ::send(s.tcpClient, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            s.fail();
            return;
        }
    }
}

void VkTcpClient::Close() {
    if (!shared_) return;
    closed_ = true;
    Shared& s = *shared_;
    s.keepClientThreadRunning = false;
    if (s.wakeWrite >= 0) {
        const char b = 1;
        [[maybe_unused]] const ssize_t n = ::write(s.wakeWrite, &b, 1);
    }
    {
        std::lock_guard lock(s.socketLock);
        if (s.tcpClient >= 0) ::shutdown(s.tcpClient, SHUT_RDWR);
    }
    if (!clientThread.joinable()) return;
    // Every wait of the threads ends on the wake-up above; only a host name lookup cannot be cut
    // short. Wait briefly, then leave such a thread to finish on its own.
    bool done;
    {
        std::unique_lock lock(s.doneLock);
        done = s.doneSignal.wait_for(lock, 250ms, [&s] { return s.connectThreadDone; });
    }
    if (done) {
        clientThread.join();
    } else {
        clientThread.detach();
    }
}

std::string_view VkTcpClient::statusText(int status) {
    switch (status) {
    case CONNECTING:
        return "CONNECTING";
    case FAILED:
        return "FAILED CONNECTION";
    case CONNECTED:
        return "CONNECTED";
    default:
        return "UNKNOWN STATE";
    }
}

} // namespace net
