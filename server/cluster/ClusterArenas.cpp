/*
 * Answers the account side's questions about arenas by passing them to the shared tables, keeping
 * the last player counts so that frequent calls do not each cost a query.
 */
#include "server/cluster/ClusterArenas.hpp"

#include "server/arena/ArenaKind.hpp"
#include "server/core/ServerLog.hpp"

namespace server {

std::vector<ArenaCount> ClusterArenas::arenaCounts() const {
    auto now = std::chrono::steady_clock::now();
    if (cached_.empty() || now - readAt_ >= std::chrono::seconds(1)) {
        cached_ = tables_.counts();
        readAt_ = now;
    }
    return cached_;
}

void ClusterArenas::announce(const std::string& playerName, const std::string& text) {
    if (!tables_.announce(playerName, text)) log()->warn("announcement from '{}' not sent", playerName);
}

VerifiedKills ClusterArenas::takeKills(AccountId account, const std::string& scene) {
    // A scene that is no known arena yields zero kills before the ledger is touched, so no DELETE
    // runs for it.
    if (!arenaByName(scene)) return {};
    auto [air, ground] = tables_.takeKills(account, scene);
    return {air, ground};
}

} // namespace server
