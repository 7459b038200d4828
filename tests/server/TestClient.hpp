#pragma once
// A blocking framing client for the server tests: sends frames, reads messages with a deadline.

#include "net/Framing.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace servertest {

using namespace std::chrono_literals;

class TestClient {
public:
    TestClient() = default;
    explicit TestClient(std::uint16_t port) { connect(port); }
    ~TestClient();
    TestClient(TestClient&& o) noexcept;
    TestClient& operator=(TestClient&&) = delete;
    TestClient(const TestClient&) = delete;

    bool connect(std::uint16_t port);
    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close();

    /// One frame with the text.
    bool send(std::string_view text);
    /// Raw bytes (malformed frames).
    bool sendRaw(std::string_view bytes);

    /// The next message, or nothing at the deadline or when the peer closed.
    std::optional<std::string> next(std::chrono::milliseconds timeout = 10s);
    /// The next message starting with `prefix` (others are kept for later), or nothing.
    std::optional<std::string> waitFor(std::string_view prefix, std::chrono::milliseconds timeout = 10s);
    /// command "::" payload of the next message of that command; nothing on timeout.
    std::optional<std::string> payloadOf(std::string_view command, std::chrono::milliseconds timeout = 10s);
    /// Sends and returns the payload of the answer.
    std::optional<std::string> request(std::string_view text, std::string_view answer,
                                       std::chrono::milliseconds timeout = 10s);
    /// Whether the server closed the connection before the deadline (reading and dropping data).
    bool waitClosed(std::chrono::milliseconds timeout = 10s);
    /// Messages received but not yet taken.
    std::deque<std::string>& pending() { return pending_; }
    std::size_t bytesReceived() const { return received_; }

private:
    bool fill(std::chrono::milliseconds timeout);
    int fd_ = -1;
    bool eof_ = false;
    net::FrameDecoder decoder_;
    std::deque<std::string> pending_;
    std::size_t received_ = 0;
};

/// PlayerId and token of a logged-in client.
struct Login {
    std::string id;
    std::string token;
    std::string auth() const { return id + ";;" + token; }
};

} // namespace servertest
