/*
 * Lets the room address connections by number: callbacks from the listener go in with the
 * connection's id, and the room's replies come back through send() and close(), which look the id
 * up. The map holds weak pointers, so it never keeps a connection alive. Between start() and
 * stop() a timer drives the room's periodic work.
 */
#include "server/arena/ArenaService.hpp"

#include "server/core/ServerLog.hpp"

#include <chrono>

namespace server {

namespace {

std::int64_t steadyMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ArenaService::ArenaService(asio::io_context& io, ArenaKind kind, ArenaAccounts& accounts,
                           ArenaScoreStore& scores, ArenaRules rules, ArenaRoom::UnixNowFn unixNow)
    : io_(io), name_("arena " + std::string(arenaName(kind))),
      room_(kind, *this, accounts, scores, std::move(rules), steadyMillis, std::move(unixNow)), timer_(io) {}

// The map entry comes first, so the room can already send to this id from within its onOpen.
void ArenaService::onOpen(const std::shared_ptr<FramedConnection>& conn) {
    conns_[conn->id()] = conn;
    room_.onOpen(conn->id());
}

void ArenaService::onMessage(const std::shared_ptr<FramedConnection>& conn, std::string_view text) {
    room_.onMessage(conn->id(), text);
    // Copies the room's verdict to the connection once, right after the message that completed the
    // handshake.
    if (!conn->authenticated() && room_.authenticated(conn->id())) conn->markAuthenticated();
}

void ArenaService::onClose(FramedConnection& conn) {
    const ConnId id = conn.id();
    conns_.erase(id);
    // Captures the id, not the connection, which may be gone when the handler runs. Sends to the
    // id already fail by then.
    asio::post(io_, [this, id] { room_.onClose(id); });
}

bool ArenaService::send(ConnId to, const SharedFrame& frame) {
    auto it = conns_.find(to);
    if (it == conns_.end()) return false;
    auto conn = it->second.lock();
    return conn && conn->send(frame);
}

void ArenaService::close(ConnId conn, std::string_view reason) {
    auto it = conns_.find(conn);
    if (it == conns_.end()) return;
    if (auto c = it->second.lock()) c->close(reason);
}

void ArenaService::start() {
    stopped_ = false;
    scheduleTick();
}

void ArenaService::stop() {
    stopped_ = true;
    timer_.cancel();
}

void ArenaService::scheduleTick() {
    timer_.expires_after(std::chrono::seconds(1));
    timer_.async_wait([this](const asio::error_code& ec) {
        // The flag catches a handler that was already queued when cancel() was called and so
        // arrives without an error.
        if (ec || stopped_) return;
        room_.tick();
        if (++ticks_ % 60 == 0) room_.pushGameTime();
        scheduleTick();
    });
}

} // namespace server
