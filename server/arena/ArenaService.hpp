#pragma once
// One arena server on its port: the glue between the listener's framed connections and the ArenaRoom
// that holds the arena's rules. Closes reach the room through a posted handler, so a player never
// disappears in the middle of a message being handled.

#include "server/arena/ArenaRoom.hpp"
#include "server/core/FramedConnection.hpp"
#include "server/core/Service.hpp"

#include <memory>
#include <string>
#include <unordered_map>

#include <asio.hpp>

namespace server {

class ArenaService final : public Service, private ArenaLink {
public:
    ArenaService(asio::io_context& io, ArenaKind kind, ArenaAccounts& accounts, ArenaScoreStore& scores,
                 ArenaRules rules, ArenaRoom::UnixNowFn unixNow);

    std::string_view name() const override { return name_; }
    void onOpen(const std::shared_ptr<FramedConnection>& conn) override;
    void onMessage(const std::shared_ptr<FramedConnection>& conn, std::string_view text) override;
    void onClose(FramedConnection& conn) override;

    /// Starts the once-a-second work (repairs) and the game-time push every minute.
    void start();
    void stop();

    ArenaRoom& room() { return room_; }
    const ArenaRoom& room() const { return room_; }

private:
    bool send(ConnId to, const SharedFrame& frame) override;
    void close(ConnId conn, std::string_view reason) override;
    void scheduleTick();

    asio::io_context& io_;
    std::string name_;
    ArenaRoom room_;
    std::unordered_map<ConnId, std::weak_ptr<FramedConnection>> conns_;
    asio::steady_timer timer_;
    int ticks_ = 0;
    bool stopped_ = true;
};

} // namespace server
