/*
 * Opens a TCP port and runs an accept loop in which each finished accept starts the next, so one
 * is pending at a time. listen() has to succeed before start(), which stores the two callbacks the
 * loop uses. stop() ends the loop by setting stopped_ and closing the acceptor.
 */
#include "server/core/Acceptor.hpp"

#include "server/core/ServerLog.hpp"

#include <chrono>
#include <memory>

namespace server {

Acceptor::Acceptor(asio::io_context& io, std::string name) : io_(io), name_(std::move(name)), acceptor_(io) {}

Acceptor::~Acceptor() {
    stop();
}

bool Acceptor::listen(const std::string& address, std::uint16_t port, std::string& error) {
    asio::error_code ec;
    auto addr = asio::ip::make_address(address, ec);
    if (ec) {
        error = "bad bind address " + address;
        return false;
    }
    asio::ip::tcp::endpoint ep(addr, port);
    acceptor_.open(ep.protocol(), ec);
    // Each step runs only while ec is clear, so the message below reports the first failure. The
    // reuse option must come before bind() to have an effect on it.
    if (!ec) acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor_.bind(ep, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = name_ + ": cannot listen on " + address + ":" + std::to_string(port) + ": " + ec.message();
        asio::error_code ignored;
        acceptor_.close(ignored);
        return false;
    }
    // Asked of the socket instead of copied from the argument, because with port 0 the system
    // chooses the number.
    port_ = acceptor_.local_endpoint(ec).port();
    return true;
}

void Acceptor::start(Place place, Take take) {
    place_ = std::move(place);
    take_ = std::move(take);
    acceptNext();
}

void Acceptor::acceptNext() {
    // place_() is called when the accept begins, not when a client arrives, so the socket is
    // created on its context from the start.
    acceptor_.async_accept(place_(), [this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
        if (stopped_ || ec == asio::error::operation_aborted) return;
        if (ec) {
            log()->warn("{}: accept failed: {}", name_, ec.message());
            // The handler captures the timer's shared_ptr; without that the timer would be
            // destroyed on return and its wait cancelled.
            auto t = std::make_shared<asio::steady_timer>(io_, std::chrono::milliseconds(100));
            t->async_wait([this, t](const asio::error_code& e) {
                if (!e && !stopped_) acceptNext();
            });
            return;
        }
        take_(std::move(socket));
        acceptNext();
    });
}

void Acceptor::stop() {
    if (stopped_) return;
    stopped_ = true;
    asio::error_code ec;
    acceptor_.close(ec);
}

} // namespace server
