/*
 * Plays the server side for client tests on a loopback socket. Received bytes go into raw_ and
 * decoder_ alike, so a connection can be read either as exact bytes or as whole frames, and eof_
 * records its end. accept() has to succeed before a send or read can, and closeConnection() clears
 * this per-connection state while the listener stays open.
 */
#include "TestPeer.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace nettest {

bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!pred()) {
        if (Clock::now() > deadline) return pred();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

namespace {
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A negative timeout would make poll wait without end; 0 makes it look once and return.
    return left < 0 ? 0 : static_cast<int>(left);
}
} // namespace

TestPeer::TestPeer(int port, int backlog, int receiveBuffer) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Set on the listener before listen(), because accepted connections inherit the size from it.
    if (receiveBuffer > 0)
        ::setsockopt(listenFd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listenFd_, backlog) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return;
    }
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
}

TestPeer::~TestPeer() {
    stop();
}

bool TestPeer::accept(std::chrono::milliseconds timeout) {
    closeConnection();
    if (listenFd_ < 0) return false;
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
    connFd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connFd_ < 0) return false;
    const int one = 1;
    ::setsockopt(connFd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

// Touches only connFd_, so one thread may send while another reads, as long as neither accepts nor
// closes meanwhile.
bool TestPeer::sendRaw(std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE could end the test process. After a short write the loop goes on with the rest.
        const ssize_t n = ::send(connFd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool TestPeer::readSome(std::chrono::milliseconds timeout) {
    if (connFd_ < 0 || eof_) return false;
    pollfd p{connFd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char buf[65536];
    const ssize_t n = ::recv(connFd_, buf, sizeof buf, 0);
    if (n <= 0) {
        // A failed recv counts as the end just like an orderly close. A timeout returns false
        // above without setting eof_, which is how waitPeerClosed tells them apart.
        eof_ = true;
        return false;
    }
    raw_.append(buf, static_cast<std::size_t>(n));
    decoder_.feed(buf, static_cast<std::size_t>(n));
    return true;
}

std::optional<std::string> TestPeer::readRaw(std::size_t n, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (raw_.size() < n) {
        // Passes on what is left of the time, so many small pieces can't stretch the total wait.
        if (!readSome(std::chrono::milliseconds(remainingMs(deadline)))) return std::nullopt;
    }
    std::string out = raw_.substr(0, n);
    raw_.erase(0, n);
    return out;
}

std::optional<std::string> TestPeer::readMessage(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // One recv can bring several frames, so finished ones are handed out before waiting for
        // more.
        if (auto m = decoder_.next()) {
            raw_.clear(); // frame reads and raw reads are not mixed on one connection
            return m;
        }
        if (!readSome(std::chrono::milliseconds(remainingMs(deadline)))) return std::nullopt;
    }
}

bool TestPeer::waitPeerClosed(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!eof_ && Clock::now() < deadline) readSome(std::chrono::milliseconds(remainingMs(deadline)));
    return eof_;
}

void TestPeer::closeConnection() {
    if (connFd_ >= 0) ::close(connFd_);
    connFd_ = -1;
    // Half a frame left from the old connection would otherwise be joined to the first bytes of
    // the next.
    decoder_.reset();
    raw_.clear();
    eof_ = false;
}

void TestPeer::stop() {
    closeConnection();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
}

} // namespace nettest
