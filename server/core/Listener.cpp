#include "server/core/Listener.hpp"

#include "server/core/ServerLog.hpp"

namespace server {

Listener::Listener(asio::io_context& io, SocketThreads& sockets, Service& service,
                   const ConnectionLimits& limits, std::size_t maxConnections)
    : io_(io), sockets_(sockets), service_(service), limits_(limits), maxConnections_(maxConnections),
      acceptor_(io, std::string(service.name())), sweepTimer_(io) {}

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
    if (connections_.size() >= maxConnections_) {
        log()->warn("{}: connection refused, {} connections open", service_.name(), connections_.size());
        asio::error_code ignored;
        socket.close(ignored);
        return;
    }
    auto id = nextId_++;
    auto conn =
        std::make_shared<FramedConnection>(std::move(socket), io_.get_executor(), service_, limits_, id,
                                           [this](FramedConnection& c) { connections_.erase(c.id()); });
    connections_.emplace(id, conn);
    conn->start();
}

void Listener::sweep() {
    sweepTimer_.expires_after(std::chrono::seconds(1));
    sweepTimer_.async_wait([this](const asio::error_code& ec) {
        if (ec || stopped_) return;
        auto now = FramedConnection::Clock::now();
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
    stopped_ = true;
    acceptor_.stop();
    sweepTimer_.cancel();
    std::vector<std::shared_ptr<FramedConnection>> live;
    for (auto& [id, weak] : connections_)
        if (auto c = weak.lock()) live.push_back(std::move(c));
    for (auto& c : live) c->close("server stopping");
}

} // namespace server
