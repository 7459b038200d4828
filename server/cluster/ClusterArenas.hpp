#pragma once
// The account process's view of arenas that run in other processes (`--role account`): live player
// counts from the presence table (read at most once a second), kills taken from the shared kill ledger,
// and announcements sent to every arena process through the database.

#include "server/account/KillLedger.hpp"
#include "server/cluster/ClusterTables.hpp"
#include "server/core/ArenaPresence.hpp"

#include <chrono>

namespace server {

class ClusterArenas final : public ArenaPresence, public KillLedger {
public:
    explicit ClusterArenas(PgConnection& db) : tables_(db) {}

    std::vector<ArenaCount> arenaCounts() const override;
    void announce(const std::string& playerName, const std::string& text) override;
    VerifiedKills takeKills(AccountId account, const std::string& scene) override;

private:
    mutable ClusterTables tables_;
    mutable std::vector<ArenaCount> cached_;
    mutable std::chrono::steady_clock::time_point readAt_{};
};

} // namespace server
