#include "server/core/FramedConnection.hpp"

#include "server/core/ServerLog.hpp"

namespace server {

FramedConnection::FramedConnection(asio::ip::tcp::socket socket, Service& service,
                                   const ConnectionLimits& limits, Id id,
                                   std::function<void(FramedConnection&)> closed)
    : socket_(std::move(socket)), service_(service), limits_(limits), id_(id), closed_(std::move(closed)),
      decoder_(limits.maxPayload) {
    asio::error_code ec;
    auto ep = socket_.remote_endpoint(ec);
    peer_ = ec ? std::string("unknown") : ep.address().to_string();
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    opened_ = lastMessage_ = lastRefill_ = Clock::now();
    tokens_ = limits_.messageBurst;
}

void FramedConnection::start() {
    open_ = true;
    started_ = true;
    service_.onOpen(shared_from_this());
    if (open_) readMore();
}

void FramedConnection::readMore() {
    socket_.async_read_some(
        asio::buffer(readBuffer_),
        [self = shared_from_this()](const asio::error_code& ec, std::size_t n) { self->onRead(ec, n); });
}

bool FramedConnection::admitMessage() {
    auto now = Clock::now();
    double elapsed = std::chrono::duration<double>(now - lastRefill_).count();
    lastRefill_ = now;
    tokens_ = std::min(limits_.messageBurst, tokens_ + elapsed * limits_.messagesPerSecond);
    if (tokens_ >= 1) {
        tokens_ -= 1;
        droppedInRow_ = 0;
        return true;
    }
    ++dropped_;
    ++droppedInRow_;
    return false;
}

void FramedConnection::onRead(const asio::error_code& ec, std::size_t n) {
    if (!open_) return;
    if (ec) {
        close(ec == asio::error::eof ? "closed by peer" : "read error");
        return;
    }
    decoder_.feed(readBuffer_.data(), n);
    auto self = shared_from_this();
    while (open_) {
        auto msg = decoder_.next();
        if (!msg) break;
        lastMessage_ = Clock::now();
        if (!admitMessage()) {
            log()->debug("connection {} from {}: message dropped by the rate limit", id_, peer_);
            // A client that keeps flooding after a whole burst was dropped is not a game client.
            if (droppedInRow_ > static_cast<std::uint64_t>(limits_.messageBurst))
                close("message rate exceeded");
            continue;
        }
        service_.onMessage(self, *msg);
    }
    if (!open_) return;
    if (decoder_.failed()) {
        close("malformed frame");
        return;
    }
    readMore();
}

bool FramedConnection::send(std::string_view text) {
    if (!open_) return false;
    std::size_t size = net::FRAME_HEADER_BYTES + text.size();
    if (queuedBytes() + size > limits_.maxSendQueueBytes) {
        close("send queue full (client not reading)");
        return false;
    }
    std::string frame;
    frame.reserve(size);
    net::appendFrame(frame, text);
    queue_.push_back(std::move(frame));
    queuedBytes_ += size;
    // Messages queued while the loop handles its ready events leave together in one write: an arena
    // relaying a burst of updates makes one system call per reader, not one per message.
    if (writingBytes_ == 0 && !flushPosted_) {
        flushPosted_ = true;
        asio::post(socket_.get_executor(), [self = shared_from_this()] {
            self->flushPosted_ = false;
            if (self->writingBytes_ == 0) self->writeMore();
        });
    }
    return true;
}

void FramedConnection::writeMore() {
    if (!open_ || queue_.empty()) return;
    // Everything queued leaves in one write.
    writing_.clear();
    for (std::string& f : queue_) writing_ += f;
    queue_.clear();
    writingBytes_ = writing_.size();
    queuedBytes_ = 0;
    asio::async_write(socket_, asio::buffer(writing_),
                      [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                          self->writingBytes_ = 0;
                          if (!self->open_) return;
                          if (ec) {
                              self->close("write error");
                              return;
                          }
                          self->writeMore();
                      });
}

void FramedConnection::close(std::string_view reason) {
    if (!open_ && started_) return;
    bool wasOpen = open_;
    open_ = false;
    started_ = true;
    asio::error_code ec;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket_.close(ec);
    queue_.clear();
    queuedBytes_ = 0;
    log()->debug("connection {} from {} closed: {}", id_, peer_, reason);
    if (wasOpen) {
        // Told later, so that a handler that closes its own connection finishes first.
        asio::post(socket_.get_executor(), [self = shared_from_this()] {
            self->service_.onClose(*self);
            if (self->closed_) self->closed_(*self);
        });
    }
}

bool FramedConnection::closeIfExpired(Clock::time_point now) {
    if (!open_) return false;
    if (now - lastMessage_ > limits_.idleTimeout) {
        close("idle timeout");
        return true;
    }
    if (!authenticated_ && now - opened_ > limits_.unauthenticatedTimeout) {
        close("not authenticated in time");
        return true;
    }
    return false;
}

} // namespace server
