#pragma once
// One client connection speaking the length-prefixed frame format. The socket lives on one of the
// socket threads, which reads and decodes frames (bounded payload, rate limit) and writes the send
// queue; each message is handed to the Service on the service thread, in order. A client that stops
// reading until its queue passes the bound is disconnected, so it never holds up anybody else.
//
// Threads: send(), close(), isOpen() and queuedBytes() may be called from any thread; everything else,
// and every Service callback, belongs to the service thread.

#include "net/Framing.hpp"
#include "server/core/Metrics.hpp"
#include "server/core/Service.hpp"
#include "server/core/SharedFrame.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <asio.hpp>

namespace server {

struct ConnectionLimits {
    std::size_t maxSendQueueBytes = 1 << 20;          ///< queued, unsent bytes before the client is dropped
    double messagesPerSecond = 50;                    ///< sustained incoming message rate
    double messageBurst = 400;                        ///< incoming messages allowed at once
    std::chrono::seconds idleTimeout{600};            ///< no message for this long closes the connection
    std::chrono::seconds unauthenticatedTimeout{300}; ///< not authenticated after this long closes it
    std::int32_t maxPayload = net::MAX_PAYLOAD_BYTES;
    /// Before a connection proves an account its frames are requests of a few hundred bytes.
    std::int32_t maxUnauthenticatedPayload = 8 * 1024;
    /// A connection that has not completed one frame after this long is closed.
    std::chrono::seconds firstFrameTimeout{10};
};

class AddressBook;

class FramedConnection : public std::enable_shared_from_this<FramedConnection> {
public:
    using Id = std::uint64_t;
    using Clock = std::chrono::steady_clock;

    /// `socket` belongs to the socket thread that will serve it; `serviceThread` runs the Service.
    /// `closed` is told once, on the service thread, when the connection ends (the listener's
    /// bookkeeping).
    /// `book` (optional) bounds the unfinished frames buffered per address and in all; `addressKey` is
    /// what the connection counts under there.
    FramedConnection(asio::ip::tcp::socket socket, asio::any_io_executor serviceThread, Service& service,
                     const ConnectionLimits& limits, Id id, std::function<void(FramedConnection&)> closed,
                     AddressBook* book = nullptr, std::string addressKey = {});
    ~FramedConnection();

    /// Runs the service's onOpen, then starts reading. Service thread.
    void start();
    /// Queues one message. False (and the connection closes) when the queue bound is passed; false
    /// when already closed.
    bool send(std::string_view text);
    bool send(const SharedFrame& frame);
    /// Closes the socket; queued data is dropped. Safe to call more than once, from any thread.
    void close(std::string_view reason);

    bool isOpen() const { return open_.load(std::memory_order_acquire); }
    Id id() const { return id_; }
    /// The peer's address without the port ("127.0.0.1").
    const std::string& peerAddress() const { return peer_; }
    /// The key the connection counts under in the address book (the address, or an IPv6 prefix).
    const std::string& addressKey() const { return addressKey_; }
    /// Queued and in-flight bytes not yet taken by the kernel.
    std::size_t queuedBytes() const;

    /// Marks the connection as belonging to a verified player (lifts the unauthenticated timeout).
    void markAuthenticated() { authenticated_.store(true, std::memory_order_release); }
    bool authenticated() const { return authenticated_.load(std::memory_order_acquire); }
    /// Whether a whole frame has arrived yet (set by the socket thread as soon as it decoded one, so a
    /// client that talks is told from an idle socket before its message reaches the service).
    bool heardFrom() const { return heardFrom_.load(std::memory_order_acquire); }
    Clock::time_point openedAt() const { return opened_; }

    /// Closes the connection when a timeout of its limits has passed; true when it did.
    bool closeIfExpired(Clock::time_point now);

    /// Messages dropped by the rate limit so far.
    std::uint64_t droppedMessages() const { return dropped_.load(std::memory_order_relaxed); }

private:
    // Socket thread.
    void readMore();
    void onRead(const asio::error_code& ec, std::size_t n);
    bool admitMessage();
    void flush();
    void closeSocket();
    /// Keeps the address book's count of this connection's unfinished bytes; false when over a bound.
    bool accountBuffered();
    /// A close the socket thread decided (end of stream, errors, a flood): what was read before it
    /// still reaches the service.
    void closeFromSocket(std::string_view reason);
    // Service thread.
    void deliver(std::vector<std::string> messages, Clock::time_point readAt);

    asio::ip::tcp::socket socket_;
    asio::any_io_executor serviceThread_;
    Service& service_;
    ConnectionLimits limits_;
    Id id_;
    std::function<void(FramedConnection&)> closed_;
    ServiceCounters& counters_;
    std::string peer_;
    AddressBook* book_;
    std::string addressKey_;
    std::atomic<bool> open_{false};
    std::atomic<bool> authenticated_{false};
    std::atomic<bool> heardFrom_{false};
    std::atomic<bool> closedBySocket_{false};

    // Socket thread only.
    net::FrameDecoder decoder_;
    std::array<char, 16 * 1024> readBuffer_{};
    std::vector<SharedFrame> writing_;
    std::vector<asio::const_buffer> writeBuffers_;
    Clock::time_point lastRefill_;
    double tokens_ = 0;
    std::atomic<std::uint64_t> dropped_{0};
    std::uint64_t droppedInRow_ = 0;
    std::size_t bufferedReserved_ = 0; ///< unfinished-frame bytes counted in the address book

    // The send queue, filled by any thread and drained by the socket thread.
    mutable std::mutex queueLock_;
    std::vector<SharedFrame> queue_;
    std::size_t queuedBytes_ = 0;
    std::size_t writingBytes_ = 0;
    bool writeActive_ = false; ///< a write is under way; its completion takes what was queued meanwhile
    bool flushPosted_ = false; ///< a flush is already on its way to the socket thread

    // Service thread only.
    Clock::time_point opened_;
    Clock::time_point lastMessage_;
};

} // namespace server
