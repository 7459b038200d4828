#pragma once
// One client connection speaking the length-prefixed frame format: reads frames incrementally (bounded
// payload), hands each message to its Service, and sends through a bounded queue. A client that stops
// reading until the queue passes its bound is disconnected, so it never holds up anybody else.
// Used only on the server's I/O thread.

#include "net/Framing.hpp"
#include "server/core/Service.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <asio.hpp>

namespace server {

struct ConnectionLimits {
    std::size_t maxSendQueueBytes = 1 << 20;          ///< queued, unsent bytes before the client is dropped
    double messagesPerSecond = 50;                    ///< sustained incoming message rate
    double messageBurst = 400;                        ///< incoming messages allowed at once
    std::chrono::seconds idleTimeout{600};            ///< no message for this long closes the connection
    std::chrono::seconds unauthenticatedTimeout{300}; ///< not authenticated after this long closes it
    std::int32_t maxPayload = net::MAX_PAYLOAD_BYTES;
};

class FramedConnection : public std::enable_shared_from_this<FramedConnection> {
public:
    using Id = std::uint64_t;
    using Clock = std::chrono::steady_clock;

    /// `closed` is told once when the connection ends (the listener's bookkeeping).
    FramedConnection(asio::ip::tcp::socket socket, Service& service, const ConnectionLimits& limits, Id id,
                     std::function<void(FramedConnection&)> closed);

    /// Starts reading; the service's onOpen runs first.
    void start();
    /// Queues one message as a frame. False (and the connection closes) when the queue bound is
    /// passed; false when already closed.
    bool send(std::string_view text);
    /// Closes the socket; queued data is dropped. Safe to call more than once.
    void close(std::string_view reason);

    bool isOpen() const { return open_; }
    Id id() const { return id_; }
    /// The peer's address without the port ("127.0.0.1").
    const std::string& peerAddress() const { return peer_; }
    std::size_t queuedBytes() const { return queuedBytes_ + writingBytes_; }

    /// Marks the connection as belonging to a verified player (lifts the unauthenticated timeout).
    void markAuthenticated() { authenticated_ = true; }
    bool authenticated() const { return authenticated_; }

    /// Closes the connection when a timeout of its limits has passed; true when it did.
    bool closeIfExpired(Clock::time_point now);

    /// Messages dropped by the rate limit so far.
    std::uint64_t droppedMessages() const { return dropped_; }

private:
    void readMore();
    void onRead(const asio::error_code& ec, std::size_t n);
    bool admitMessage();
    void writeMore();

    asio::ip::tcp::socket socket_;
    Service& service_;
    ConnectionLimits limits_;
    Id id_;
    std::function<void(FramedConnection&)> closed_;
    std::string peer_;
    net::FrameDecoder decoder_;
    std::array<char, 16 * 1024> readBuffer_{};
    std::deque<std::string> queue_;
    std::string writing_;
    std::size_t queuedBytes_ = 0;
    std::size_t writingBytes_ = 0;
    bool flushPosted_ = false; ///< a write of the queue is already scheduled for this turn of the loop
    bool open_ = false;
    bool started_ = false;
    bool authenticated_ = false;
    Clock::time_point opened_;
    Clock::time_point lastMessage_;
    Clock::time_point lastRefill_;
    double tokens_ = 0;
    std::uint64_t dropped_ = 0;
    std::uint64_t droppedInRow_ = 0;
};

} // namespace server
