#pragma once
// Accepts TCP connections on one port for one Service, keeps the live connections, closes those whose
// timeouts have passed (checked once a second) and refuses connections beyond a maximum, or beyond the
// address book's bound for their address. When an address has its most connections that have not yet
// proved an account, its oldest one (preferring those that never completed a frame) makes room, so
// idle sockets cannot lock a real client out. Runs on the service thread; each accepted socket goes to
// the next of the socket threads.

#include "server/core/Acceptor.hpp"
#include "server/core/AddressBook.hpp"
#include "server/core/FramedConnection.hpp"
#include "server/core/SocketThreads.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <asio.hpp>

namespace server {

class Listener {
public:
    Listener(asio::io_context& io, SocketThreads& sockets, Service& service, const ConnectionLimits& limits,
             std::size_t maxConnections, AddressBook& addresses);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    /// Binds and starts accepting; port 0 picks a free port. False with a message on failure.
    bool listen(const std::string& address, std::uint16_t port, std::string& error);
    /// The bound port.
    std::uint16_t port() const { return acceptor_.port(); }
    /// Stops accepting and closes every connection.
    void stop();

    std::size_t connectionCount() const { return connections_.size(); }

private:
    void take(asio::ip::tcp::socket socket);
    void sweep();
    /// Closes the oldest unauthenticated connection of the key once it has its most of them.
    void makeRoomFor(const std::string& key);

    asio::io_context& io_;
    SocketThreads& sockets_;
    Service& service_;
    ConnectionLimits limits_;
    std::size_t maxConnections_;
    AddressBook& addresses_;
    std::unordered_map<std::string, std::vector<FramedConnection::Id>> byAddress_;
    Acceptor acceptor_;
    asio::steady_timer sweepTimer_;
    std::unordered_map<FramedConnection::Id, std::weak_ptr<FramedConnection>> connections_;
    FramedConnection::Id nextId_ = 1;
    bool stopped_ = false;
};

} // namespace server
