#pragma once
// Kills the server itself has recorded for a player's online flight. The arena servers fill it from
// their own damage records; the account server credits online mission rewards only up to what it
// holds. Until arena servers exist, NoKillLedger holds no kills, so online flights earn landing fuel only.

#include "server/store/AccountStore.hpp"

#include <string>

namespace server {

struct VerifiedKills {
    int air = 0;
    int ground = 0;
};

class KillLedger {
public:
    virtual ~KillLedger() = default;
    /// Takes (and forgets) the kills recorded for the account's last flight in the arena of `scene`
    /// ("Friendly", "Furball", "TeamFurball", "Advanced").
    virtual VerifiedKills takeKills(AccountId account, const std::string& scene) = 0;
    /// How long (ms) the account has been flying `aircraft` in the arena of `scene`, or flew it in a
    /// flight that ended at most `graceMillis` ago; 0 when the arenas know of no such flight (an
    /// arena in another process reports none, so what it would vouch for is refused).
    virtual std::int64_t flownMillis(AccountId account, const std::string& scene, const std::string& aircraft,
                                     std::int64_t graceMillis) {
        return 0;
    }
};

class NoKillLedger final : public KillLedger {
public:
    VerifiedKills takeKills(AccountId, const std::string&) override { return {}; }
};

} // namespace server
