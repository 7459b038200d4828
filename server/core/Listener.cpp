/*
 * Admits accepted sockets and records each in three places: connections_ by id, byAddress_ by
 * address key, and the address book's own count. The close callback handed to each connection
 * undoes all three, which keeps them in step. connections_ holds weak pointers, so being listed
 * here does not keep a connection alive.
 */
#include "server/core/Listener.hpp"

#include "server/core/ServerLog.hpp"

namespace server {

Listener::Listener(asio::io_context& io, SocketThreads& sockets, Service& service,
                   const ConnectionLimits& limits, std::size_t maxConnections, AddressBook& addresses)
    : io_(io), sockets_(sockets), service_(service), limits_(limits), maxConnections_(maxConnections),
      addresses_(addresses), acceptor_(io, std::string(service.name())), sweepTimer_(io) {}

Listener::~Listener() {
    stop();
}

bool Listener::listen(const std::string& address, std::uint16_t port, std::string& error) {
    if (!acceptor_.listen(address, port, error)) return false;
    acceptor_.start([this]() -> asio::io_context& { return sockets_.next(); },
                    [this](asio::ip::tcp::socket socket) { take(std::move(socket)); });
    sweep();
    return true;
}

void Listener::take(asio::ip::tcp::socket socket) {
    if (stopped_) return;
    asio::error_code ec;
    auto peer = socket.remote_endpoint(ec);
    if (ec) return; // gone already
    const std::string key = AddressBook::keyOf(peer.address());
    // Tested before the address book counts the socket, so this refusal has no count to give back.
    if (connections_.size() >= maxConnections_) {
        log()->warn("{}: connection refused, {} connections open", service_.name(), connections_.size());
        socket.close(ec);
        return;
    }
    if (!addresses_.openConnection(key)) {
        log()->debug("{}: connection from {} refused, it has {} open", service_.name(), key,
                     addresses_.connections(key));
        socket.close(ec);
        return;
    }
    // Runs before the new connection is listed, so the newcomer cannot be picked for closing.
    makeRoomFor(key);
    auto id = nextId_++;
    auto conn = std::make_shared<FramedConnection>(
        std::move(socket), io_.get_executor(), service_, limits_, id,
        [this](FramedConnection& c) {
            connections_.erase(c.id());
            addresses_.closeConnection(c.addressKey());
            auto it = byAddress_.find(c.addressKey());
            if (it == byAddress_.end()) return;
            std::erase(it->second, c.id());
            // Without this the map would keep an empty list for each address that has left.
            if (it->second.empty()) byAddress_.erase(it);
        },
        &addresses_, key);
    connections_.emplace(id, conn);
    byAddress_[key].push_back(id);
    // Started last, so that the close callback finds the records it has to remove.
    conn->start();
}

// With a limit of 3 and three open unauthenticated connections, 3 < 3 fails and one is closed: the
// oldest not yet heard from, else the oldest of the three. The close waits until the loop is over
// because the callback edits the id list being walked.
void Listener::makeRoomFor(const std::string& key) {
    auto it = byAddress_.find(key);
    if (it == byAddress_.end()) return;
    std::shared_ptr<FramedConnection> oldest, oldestSilent;
    std::size_t unauthenticated = 0;
    for (FramedConnection::Id id : it->second) {
        auto found = connections_.find(id);
        auto c = found == connections_.end() ? nullptr : found->second.lock();
        if (!c || !c->isOpen() || c->authenticated()) continue;
        ++unauthenticated;
        if (!oldest || c->openedAt() < oldest->openedAt()) oldest = c;
        if (!c->heardFrom() && (!oldestSilent || c->openedAt() < oldestSilent->openedAt())) oldestSilent = c;
    }
    if (unauthenticated < addresses_.limits().unauthenticatedPerAddress) return;
    (oldestSilent ? oldestSilent : oldest)->close("room for a newer connection from its address");
}

void Listener::sweep() {
    sweepTimer_.expires_after(std::chrono::seconds(1));
    sweepTimer_.async_wait([this](const asio::error_code& ec) {
        // A cancelled wait arrives with ec set; stopped_ also catches a handler already queued
        // when stop() ran.
        if (ec || stopped_) return;
        auto now = FramedConnection::Clock::now();
        // Closing can erase from connections_ through the callback, so strong pointers are
        // gathered before any connection is touched.
        std::vector<std::shared_ptr<FramedConnection>> live;
        live.reserve(connections_.size());
        for (auto& [id, weak] : connections_)
            if (auto c = weak.lock()) live.push_back(std::move(c));
        for (auto& c : live) c->closeIfExpired(now);
        sweep();
    });
}

void Listener::stop() {
    if (stopped_) return;
    // Set first, so take() drops late sockets and the destructor's second call does nothing.
    stopped_ = true;
    acceptor_.stop();
    sweepTimer_.cancel();
    std::vector<std::shared_ptr<FramedConnection>> live;
    for (auto& [id, weak] : connections_)
        if (auto c = weak.lock()) live.push_back(std::move(c));
    for (auto& c : live) c->close("server stopping");
}

} // namespace server
