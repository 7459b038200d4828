#pragma once
// Plain HTTP/1.1 for the web port: GET (and HEAD) of the three pages, one request per connection.
// Requests are bounded (8 KiB of header, 10 s to arrive) and connections are limited in number. When
// an address has its most connections waiting for their request, or the port has its most, the oldest
// waiting one is closed to make room: idle sockets cannot keep the pages from anybody.

#include "server/core/Acceptor.hpp"
#include "server/store/AccountStore.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include <asio.hpp>

namespace server {

struct WebSession;

/// The operator's pages: /metrics (Prometheus text) and /health (whether the database answers).
struct OperatorPages {
    std::function<std::string()> metrics;
    std::function<bool()> databaseReachable;
};

class WebServer {
public:
    WebServer(asio::io_context& io, AccountStore& store, std::size_t maxConnections = 256,
              OperatorPages operatorPages = {});
    ~WebServer();

    bool listen(const std::string& address, std::uint16_t port, std::string& error);
    std::uint16_t port() const { return acceptor_.port(); }
    void stop();

    /// The whole response for one request text (status line, headers, body).
    static std::string respond(std::string_view request, AccountStore& store,
                               const OperatorPages& pages = {});

private:
    void take(asio::ip::tcp::socket socket);
    /// Closes the oldest connection still waiting for its request from the list; false when none is.
    static bool closeOldest(std::deque<std::weak_ptr<WebSession>>& waiting);
    static void dropFinished(std::deque<std::weak_ptr<WebSession>>& waiting);

    asio::io_context& io_;
    AccountStore& store_;
    std::size_t maxConnections_;
    /// Connections of one address that may wait for their request at once.
    static constexpr std::size_t kMaxWaitingPerAddress = 8;
    std::deque<std::weak_ptr<WebSession>> waiting_;
    std::unordered_map<std::string, std::deque<std::weak_ptr<WebSession>>> waitingByAddress_;
    OperatorPages pages_;
    Acceptor acceptor_;
    std::shared_ptr<std::size_t> open_ = std::make_shared<std::size_t>(0);
};

} // namespace server
