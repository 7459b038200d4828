#pragma once
// The accepting half of every listening port: bind and listen with address reuse, then accept one
// connection after the other, each socket placed on the context its owner picks. An accept error (out
// of descriptors and the like) waits 100 ms before the next try instead of spinning. Runs on the
// context it was made with.

#include <cstdint>
#include <functional>
#include <string>

#include <asio.hpp>

namespace server {

class Acceptor {
public:
    /// The context a new socket is to live on.
    using Place = std::function<asio::io_context&()>;
    /// Takes each accepted socket.
    using Take = std::function<void(asio::ip::tcp::socket)>;

    /// `name` starts its log lines and errors ("account", "web").
    Acceptor(asio::io_context& io, std::string name);
    ~Acceptor();
    Acceptor(const Acceptor&) = delete;
    Acceptor& operator=(const Acceptor&) = delete;

    /// Binds and listens; port 0 picks a free port. False with a message on failure (nothing is open
    /// then).
    bool listen(const std::string& address, std::uint16_t port, std::string& error);
    /// Starts accepting until stop().
    void start(Place place, Take take);
    /// Stops accepting and closes the port; the owner closes what it has taken.
    void stop();

    std::uint16_t port() const { return port_; }
    bool stopped() const { return stopped_; }

private:
    void acceptNext();

    asio::io_context& io_;
    std::string name_;
    asio::ip::tcp::acceptor acceptor_;
    Place place_;
    Take take_;
    std::uint16_t port_ = 0;
    bool stopped_ = false;
};

} // namespace server
