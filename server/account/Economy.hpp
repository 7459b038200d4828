#pragma once
// The server's economy rules: the hangar's mission-reward formula, rank from score, the service price,
// and the check of every absolute Funds/Gold/Fuel/Rank value a client stores. A value is taken only
// when a legitimate operation explains the change (server/README.md lists them); otherwise the stored
// value stays and the refusal is logged.

#include "server/account/AccountConfig.hpp"
#include "server/store/AccountStore.hpp"

#include <deque>
#include <string>
#include <unordered_map>

namespace server {

/// The hangar's payment for one flight.
struct Reward {
    std::int64_t landingFuel = 0;
    std::int64_t killFuel = 0;
    std::int64_t airKillFunds = 0;
    std::int64_t groundKillFunds = 0;
    std::int64_t fuel() const { return landingFuel + killFuel; }
    std::int64_t funds() const { return airKillFunds + groundKillFunds; }
};

/// The reward formula of the hangar's mission report. `scene` is the mission-log scene
/// ("TARGET_DRONES" for practice), air state "ONGROUND"/"AIRBOURNE", damage state "KILLED"/"DAMAGED"/"NONE".
Reward hangarReward(const std::string& scene, const std::string& airState, const std::string& dmgState,
                    bool landed, int airKills, int groundKills, bool practiceEasy);
/// Mission score: air kills × 2 when killed, × 7 when damaged, × 10 otherwise.
int flightScore(int airKills, const std::string& dmgState);
/// How many thresholds the score reaches (at least 1).
std::int64_t rankForScore(std::int64_t score, const std::vector<std::int64_t>& thresholds);
/// Gold price of a service after `minutes` of engine time; 0 means no service is due.
int serviceCostGold(int minutes);

class Economy {
public:
    Economy(AccountStore& store, const AccountConfig& config) : store_(store), config_(config) {}

    struct Decision {
        bool accepted = false;
        std::string reason; ///< which operation explained it, or why it was refused
    };

    /// Player;;Funds|Gold|Fuel|Rank;;value. Applies the accepted value (and the other side of an exchange)
    /// to the store and to `a`.
    Decision absoluteUpdate(Account& a, InventoryField field, std::int64_t requested, UnixSeconds now);
    /// Player;;FlightSchool|Challanges;;value: only growth is taken; a newly completed lesson or
    /// challenge pays its gold here.
    Decision progressUpdate(Account& a, const std::string& key, const std::string& value, UnixSeconds now);

    /// After a reported flight: the most funds and fuel the client may now add.
    void grantFlightCredit(AccountId id, std::int64_t funds, std::int64_t fuel, UnixSeconds now);
    /// The funds and fuel still collectable (tests, logs).
    std::pair<std::int64_t, std::int64_t> flightCredit(AccountId id, UnixSeconds now);

    void forget(AccountId id) { state_.erase(id); }

private:
    struct State {
        std::int64_t rewardFunds = 0;
        std::int64_t rewardFuel = 0;
        UnixSeconds rewardUntil = 0;
        std::deque<UnixSeconds> charges;   ///< briefing fuel charges that may be refunded
        std::deque<UnixSeconds> adRefills; ///< advert refills in the last hour
        UnixSeconds lastChallengeReward = 0;
    };
    /// The account's counters, read from the store the first time (they outlive a restart).
    State& state(AccountId id, UnixSeconds now);
    /// Stores the counters; a failure is logged and leaves those in memory in force.
    void save(AccountId id, const State& s);
    static std::string encode(const State& s);
    static State decode(std::string_view text);
    bool set(Account& a, InventoryField f, std::int64_t v);

    AccountStore& store_;
    const AccountConfig& config_;
    std::unordered_map<AccountId, State> state_;
};

} // namespace server
