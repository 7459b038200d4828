#pragma once
// The arena servers of one velkor-server process (all four, or those its --arena names): their listeners
// on base + 1 … + 4, the monthly score store, and the two views an account server in the same process has
// of them — live player counts for ONLINE_MAP_INFO and
// the kills each account's last online flight was credited with.

#include "server/account/KillLedger.hpp"
#include "server/arena/ArenaService.hpp"
#include "server/core/ArenaPresence.hpp"
#include "server/core/Listener.hpp"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <asio.hpp>

namespace server {

class AccountService;

class ArenaServers final : public ArenaPresence, public KillLedger {
public:
    ArenaServers(asio::io_context& io, SocketThreads& sockets, ArenaRules rules);
    ~ArenaServers() override;

    /// Takes the score store and binds the ports of the arenas in `which` (0 as the base port: free
    /// ports).
    bool start(AccountService& accounts, const std::string& bind, int basePort,
               std::unique_ptr<ArenaScoreStore> scores, std::string& error,
               const std::vector<ArenaKind>& which = {ALL_ARENAS.begin(), ALL_ARENAS.end()});
    void stop();

    std::uint16_t port(ArenaKind k) const;
    /// Whether this process runs the arena.
    bool serves(ArenaKind k) const;
    ArenaRoom& room(ArenaKind k);

    std::vector<ArenaCount> arenaCounts() const override;
    void announce(const std::string& playerName, const std::string& text) override;
    void endSessions(std::int64_t account) override;
    VerifiedKills takeKills(AccountId account, const std::string& scene) override;
    std::int64_t flownMillis(AccountId account, const std::string& scene, const std::string& aircraft,
                             std::int64_t graceMillis) override;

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
