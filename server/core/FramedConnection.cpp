/*
 * Carries one client's traffic between its socket thread and the service thread. On input,
 * onRead() posts a batch of messages to deliver(), and the next read starts only after that batch
 * is handled. On output, send() fills queue_ under queueLock_ and flush() swaps it into writing_,
 * with one write under way at a time. close() flips open_ once and posts the teardown to both
 * threads. Posted work and socket handlers hold shared_from_this(), so the object must be owned by
 * a shared_ptr and stays alive until they have run.
 */
#include "server/core/FramedConnection.hpp"

#include "server/core/AddressBook.hpp"
#include "server/core/ServerLog.hpp"

namespace server {

FramedConnection::FramedConnection(asio::ip::tcp::socket socket, asio::any_io_executor serviceThread,
                                   Service& service, const ConnectionLimits& limits, Id id,
                                   std::function<void(FramedConnection&)> closed, AddressBook* book,
                                   std::string addressKey)
    : socket_(std::move(socket)), serviceThread_(std::move(serviceThread)), service_(service),
      limits_(limits), id_(id), closed_(std::move(closed)),
      counters_(Metrics::process().service(service.name())), book_(book), addressKey_(std::move(addressKey)),
      decoder_(std::min(limits.maxPayload, limits.maxUnauthenticatedPayload)) {
    asio::error_code ec;
    // The peer may be gone already; that is no error here, and the first read will report it.
    auto ep = socket_.remote_endpoint(ec);
    peer_ = ec ? std::string("unknown") : ep.address().to_string();
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    opened_ = lastMessage_ = lastRefill_ = Clock::now();
    // The bucket starts full, so a new client can send a whole burst at once.
    tokens_ = limits_.messageBurst;
}

FramedConnection::~FramedConnection() {
    // Gives back what is still reserved if closeSocket() never ran. After closeSocket() the count
    // is zero, so nothing is released twice.
    if (book_ && bufferedReserved_ > 0) book_->releaseBuffered(addressKey_, bufferedReserved_);
}

void FramedConnection::start() {
    // Set before onOpen(), because send() refuses while open_ is false and the service may want to
    // greet the client there.
    open_ = true;
    service_.onOpen(shared_from_this());
    // onOpen() may have closed the connection, and then no read begins. The read is posted because
    // the socket belongs to the other thread.
    if (isOpen()) asio::post(socket_.get_executor(), [self = shared_from_this()] { self->readMore(); });
}

void FramedConnection::readMore() {
    socket_.async_read_some(
        asio::buffer(readBuffer_),
        [self = shared_from_this()](const asio::error_code& ec, std::size_t n) { self->onRead(ec, n); });
}

// A token bucket: tokens grow with elapsed time up to messageBurst, and each admitted message
// costs one. With the default limits, an empty bucket holds 100 tokens after 2 seconds and is full
// at 400 after 8.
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
    dropped_.fetch_add(1, std::memory_order_relaxed);
    // Counts refusals since the last admitted message. onRead() closes the connection once this
    // exceeds messageBurst, so at the 401st in a row with the defaults.
    ++droppedInRow_;
    return false;
}

void FramedConnection::onRead(const asio::error_code& ec, std::size_t n) {
    if (!isOpen()) return;
    if (ec) {
        closeFromSocket(ec == asio::error::eof ? "closed by peer" : "read error");
        return;
    }
    const auto readAt = Clock::now();
    // One read can bring several frames or only part of one; the decoder keeps the remainder for
    // the next read.
    decoder_.feed(readBuffer_.data(), n);
    std::vector<std::string> messages;
    const char* closeReason = nullptr;
    while (!closeReason) {
        // Frames before the log-in are small; the larger bound holds once an account is proved.
        decoder_.setMaxPayload(authenticated()
                                   ? limits_.maxPayload
                                   : std::min(limits_.maxPayload, limits_.maxUnauthenticatedPayload));
        auto msg = decoder_.next();
        if (!msg) break;
        if (!admitMessage()) {
            log()->debug("connection {} from {}: message dropped by the rate limit", id_, peer_);
            Metrics::process().refused("rate_limit");
            // A client that keeps flooding after a whole burst was dropped is not a game client.
            if (droppedInRow_ > static_cast<std::uint64_t>(limits_.messageBurst))
                closeReason = "message rate exceeded";
            continue;
        }
        messages.push_back(std::move(*msg));
    }
    if (!closeReason && decoder_.failed()) closeReason = "malformed frame";
    if (!closeReason && !accountBuffered()) closeReason = "too many unfinished bytes from its address";
    // Taken before the vector is moved into the lambda, since the last branch below still needs
    // the answer.
    const bool handedOver = !messages.empty();
    if (handedOver) heardFrom_.store(true, std::memory_order_release);
    if (handedOver) {
        // One hand-over per read, in order. The next read waits until the service thread has taken
        // this one, so a client can never send faster than the server handles it and nothing piles
        // up between the threads.
        asio::post(serviceThread_, [self = shared_from_this(), m = std::move(messages), readAt]() mutable {
            self->deliver(std::move(m), readAt);
            if (self->isOpen())
                asio::post(self->socket_.get_executor(), [self] {
                    // Checked again on this thread, because the connection may close while the
                    // post is on its way.
                    if (self->isOpen()) self->readMore();
                });
        });
    }
    // Posted after the messages, so the service hears them before the close.
    if (closeReason)
        closeFromSocket(closeReason);
    else if (!handedOver)
        readMore();
}

void FramedConnection::deliver(std::vector<std::string> messages, Clock::time_point readAt) {
    auto self = shared_from_this();
    for (const std::string& m : messages) {
        // Closed by the service (or the server) while handling an earlier message: the rest is moot.
        if (!isOpen() && !closedBySocket_) return;
        lastMessage_ = Clock::now();
        service_.onMessage(self, m);
        counters_.received.fetch_add(1, std::memory_order_relaxed);
        // Measured from the read, so the time includes the wait for the service thread and the
        // earlier messages of the same batch.
        counters_.observe(Clock::now() - readAt);
    }
}

bool FramedConnection::send(std::string_view text) {
    return send(SharedFrame::of(text));
}

bool FramedConnection::send(const SharedFrame& frame) {
    if (!isOpen()) return false;
    bool full = false, postFlush = false;
    {
        std::lock_guard lock(queueLock_);
        // Bytes being written count as well, so a flush alone frees no room. With the default
        // bound of 1048576, 1000000 outstanding bytes and a frame of 60000 make 1060000, and the
        // frame is refused.
        full = queuedBytes_ + writingBytes_ + frame.size() > limits_.maxSendQueueBytes;
        if (!full) {
            queue_.push_back(frame);
            queuedBytes_ += frame.size();
            // Messages queued before the socket thread gets to this connection leave together in one
            // write: a burst of relayed updates costs one system call per reader, not one per message.
            postFlush = !flushPosted_ && !writeActive_;
            if (postFlush) flushPosted_ = true;
        }
    }
    // Handled after the lock is released, so logging and closing do not hold up other senders.
    if (full) {
        Metrics::process().refused("send_queue_full");
        close("send queue full (client not reading)");
        return false;
    }
    counters_.sent.fetch_add(1, std::memory_order_relaxed);
    if (postFlush) asio::post(socket_.get_executor(), [self = shared_from_this()] { self->flush(); });
    return true;
}

void FramedConnection::flush() {
    {
        std::lock_guard lock(queueLock_);
        // Cleared before the early return; left set, it would keep send() from ever posting
        // another flush.
        flushPosted_ = false;
        if (writeActive_ || queue_.empty() || !isOpen()) return;
        // writing_ is empty at this point, so the swap also empties queue_, and both vectors keep
        // reusing their storage.
        writing_.swap(queue_);
        writingBytes_ = queuedBytes_;
        queuedBytes_ = 0;
        writeActive_ = true;
    }
    writeBuffers_.clear();
    // The buffers only point at the frames' bytes, so writing_ must stay untouched until the write
    // completes.
    for (const SharedFrame& f : writing_) writeBuffers_.emplace_back(f.bytes().data(), f.size());
    asio::async_write(socket_, writeBuffers_,
                      [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                          {
                              std::lock_guard lock(self->queueLock_);
                              self->writeActive_ = false;
                              self->writingBytes_ = 0;
                          }
                          // writeActive_ is already false, but no other flush() can get in before
                          // this clear, because flush() runs on this same thread.
                          self->writing_.clear();
                          if (!self->isOpen()) return;
                          if (ec) {
                              self->closeFromSocket("write error");
                              return;
                          }
                          self->flush();
                      });
}

std::size_t FramedConnection::queuedBytes() const {
    std::lock_guard lock(queueLock_);
    return queuedBytes_ + writingBytes_;
}

void FramedConnection::closeFromSocket(std::string_view reason) {
    // Set before close() turns open_ off, so that deliver() never takes this for a close by the
    // service and drops the remaining messages.
    closedBySocket_ = true;
    close(reason);
}

void FramedConnection::close(std::string_view reason) {
    // The exchange lets one caller through, so when several threads close at once, the teardown
    // and onClose() still happen once.
    if (!open_.exchange(false)) return;
    // The server ending a connection is worth knowing about; a client leaving is not.
    if (closedBySocket_)
        log()->debug("connection {} from {} closed: {}", id_, peer_, reason);
    else
        log()->info("connection {} from {} dropped by the server: {}", id_, peer_, reason);
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->closeSocket(); });
    // Told on the service thread and later, so that a handler that closes its own connection
    // finishes first, and after every message read before the close.
    asio::post(serviceThread_, [self = shared_from_this()] {
        self->service_.onClose(*self);
        if (self->closed_) self->closed_(*self);
    });
}

// Moves only the difference: with 3000 bytes reserved, 5000 pending reserve 2000 more and 1000
// pending release 2000. On a refusal bufferedReserved_ keeps its old value, which is what the book
// still holds and what closeSocket() must give back.
bool FramedConnection::accountBuffered() {
    if (!book_) return true;
    const std::size_t pending = decoder_.pendingBytes();
    if (pending > bufferedReserved_) {
        if (!book_->reserveBuffered(addressKey_, pending - bufferedReserved_)) return false;
    } else if (pending < bufferedReserved_) {
        book_->releaseBuffered(addressKey_, bufferedReserved_ - pending);
    }
    bufferedReserved_ = pending;
    return true;
}

void FramedConnection::closeSocket() {
    if (book_ && bufferedReserved_ > 0) book_->releaseBuffered(addressKey_, bufferedReserved_);
    bufferedReserved_ = 0;
    asio::error_code ec;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket_.close(ec);
    // Other threads may be inside send(), hence the lock. writing_ is left alone because an
    // unfinished write still refers to it; its completion handler clears it.
    std::lock_guard lock(queueLock_);
    queue_.clear();
    queuedBytes_ = 0;
}

// With the default limits, a client that completes no frame goes after 10 seconds, one that talks
// but never authenticates after 300, and an authenticated one after 600 without a message. After
// construction only deliver() moves lastMessage_, so messages dropped by the rate limit do not
// count as activity.
bool FramedConnection::closeIfExpired(Clock::time_point now) {
    if (!isOpen()) return false;
    if (now - lastMessage_ > limits_.idleTimeout) {
        close("idle timeout");
        return true;
    }
    if (!heardFrom() && now - opened_ > limits_.firstFrameTimeout) {
        close("no complete frame in time");
        return true;
    }
    if (!authenticated() && now - opened_ > limits_.unauthenticatedTimeout) {
        close("not authenticated in time");
        return true;
    }
    return false;
}

} // namespace server
