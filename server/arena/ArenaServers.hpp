#pragma once
// The four arena servers of one velkor-server: their listeners on base + 1 … + 4, the monthly score
// store, and the two views the account server has of them — live player counts for ONLINE_MAP_INFO and
// the kills each account's last online flight was credited with.

#include "server/account/KillLedger.hpp"
#include "server/arena/ArenaService.hpp"
#include "server/core/ArenaPresence.hpp"
#include "server/core/Listener.hpp"

#include <array>
#include <memory>
#include <string>

#include <asio.hpp>

namespace server {

class AccountService;
class SqliteDatabase;

class ArenaServers final : public ArenaPresence, public KillLedger {
public:
    ArenaServers(asio::io_context& io, SocketThreads& sockets, ArenaRules rules);
    ~ArenaServers() override;

    /// Opens the score store and binds the four ports (0 as the base port: free ports).
    bool start(AccountService& accounts, const std::string& bind, int basePort, SqliteDatabase& db,
               std::string& error);
    void stop();

    std::uint16_t port(ArenaKind k) const;
    ArenaRoom& room(ArenaKind k);

    std::vector<ArenaCount> arenaCounts() const override;
    void announce(const std::string& playerName, const std::string& text) override;
    void endSessions(std::int64_t account) override;
    VerifiedKills takeKills(AccountId account, const std::string& scene) override;

private:
    class Bridge;
    asio::io_context& io_;
    SocketThreads& sockets_;
    ArenaRules rules_;
    std::unique_ptr<ArenaScoreStore> scores_;
    std::unique_ptr<Bridge> bridge_;
    std::array<std::unique_ptr<ArenaService>, 4> services_;
    std::array<std::unique_ptr<Listener>, 4> listeners_;
};

} // namespace server
