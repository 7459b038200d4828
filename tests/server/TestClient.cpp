#include "server/TestClient.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace servertest {

TestClient::~TestClient() {
    close();
}

TestClient::TestClient(TestClient&& o) noexcept
    : fd_(o.fd_), eof_(o.eof_), decoder_(std::move(o.decoder_)), pending_(std::move(o.pending_)),
      received_(o.received_) {
    o.fd_ = -1;
}

bool TestClient::connect(std::uint16_t port) {
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close();
        return false;
    }
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    eof_ = false;
    decoder_.reset();
    pending_.clear();
    return true;
}

void TestClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool TestClient::sendRaw(std::string_view bytes) {
    std::size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        off += static_cast<std::size_t>(n);
    }
    return true;
}

bool TestClient::send(std::string_view text) {
    return sendRaw(net::encodeFrame(text));
}

bool TestClient::fill(std::chrono::milliseconds timeout) {
    if (fd_ < 0 || eof_) return false;
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (r <= 0) return false;
    char buf[65536];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    received_ += static_cast<std::size_t>(n);
    decoder_.feed(buf, static_cast<std::size_t>(n));
    while (auto m = decoder_.next()) pending_.push_back(std::move(*m));
    return true;
}

std::optional<std::string> TestClient::next(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pending_.empty()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0 || (!fill(left) && (eof_ || fd_ < 0))) break;
    }
    if (pending_.empty()) return std::nullopt;
    std::string m = std::move(pending_.front());
    pending_.pop_front();
    return m;
}

std::optional<std::string> TestClient::waitFor(std::string_view prefix, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (auto it = pending_.begin(); it != pending_.end(); ++it)
            if (it->compare(0, prefix.size(), prefix) == 0) {
                std::string m = std::move(*it);
                pending_.erase(it);
                return m;
            }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        if (!fill(left) && (eof_ || fd_ < 0)) return std::nullopt;
    }
}

std::optional<std::string> TestClient::payloadOf(std::string_view command,
                                                 std::chrono::milliseconds timeout) {
    std::string prefix = std::string(command) + "::";
    auto m = waitFor(prefix, timeout);
    if (!m) return std::nullopt;
    return m->substr(prefix.size());
}

std::optional<std::string> TestClient::request(std::string_view text, std::string_view answer,
                                               std::chrono::milliseconds timeout) {
    if (!send(text)) return std::nullopt;
    return payloadOf(answer, timeout);
}

bool TestClient::waitClosed(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!eof_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        fill(left);
        pending_.clear();
    }
    return true;
}

} // namespace servertest
