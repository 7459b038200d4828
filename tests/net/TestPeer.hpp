#pragma once
// A plain-socket loopback peer for the client tests: listens on a free port, accepts one connection at a
// time, writes raw bytes and reads frames, each wait bounded by a deadline.

#include "net/Framing.hpp"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace nettest {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// Polls pred every millisecond until it holds or the timeout passes; returns its last value.
bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 10s);

class TestPeer {
public:
    /// Listens on 127.0.0.1 with a free port (or the given one, to come back after stop()); a
    /// receiveBuffer above 0 sets the accepted connections' receive buffer size.
    explicit TestPeer(int port = 0, int backlog = 16, int receiveBuffer = 0);
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    int port() const { return port_; }
    bool listening() const { return listenFd_ >= 0; }

    /// Accepts the next connection (dropping the current one).
    bool accept(std::chrono::milliseconds timeout = 10s);
    /// Writes all bytes to the current connection.
    bool sendRaw(std::string_view bytes);
    bool sendFrame(std::string_view text) { return sendRaw(net::encodeFrame(text)); }
    /// Reads exactly n bytes.
    std::optional<std::string> readRaw(std::size_t n, std::chrono::milliseconds timeout = 10s);
    /// Reads the next complete frame's text.
    std::optional<std::string> readMessage(std::chrono::milliseconds timeout = 10s);
    /// Whether the client closed the current connection (end of stream) within the timeout.
    bool waitPeerClosed(std::chrono::milliseconds timeout = 10s);

    void closeConnection();
    /// Stops listening and drops the connection.
    void stop();

private:
    bool readSome(std::chrono::milliseconds timeout);

    int listenFd_ = -1;
    int connFd_ = -1;
    int port_ = 0;
    net::FrameDecoder decoder_;
    std::string raw_;
    bool eof_ = false;
};

} // namespace nettest
