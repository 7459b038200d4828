/*
 * Computes rewards, ranks and service prices as plain functions, and judges the totals a client
 * sends against counters kept per account. grantFlightCredit opens a credit, which absoluteUpdate
 * spends as new totals arrive; it recognises purchases, refunds and refills by the size of the
 * change. The counters are loaded once through state, aged on each access and written back whole
 * by save as a single setting. Balances pass through set, and an exchange puts both of its writes
 * into one store transaction.
 */
#include "server/account/Economy.hpp"

#include "net/Grammar.hpp"
#include "server/account/Validation.hpp"
#include "server/core/ServerLog.hpp"

#include <algorithm>
#include <set>

namespace server {

namespace {

constexpr std::int64_t kFuelForGoldFuel = 5;
constexpr std::int64_t kFuelForGoldGold = 2;
constexpr std::int64_t kConvertFunds = 200;
constexpr std::int64_t kChallengeRepeatFunds = 150;
constexpr std::int64_t kLessonGold = 2;
constexpr std::int64_t kChallengeGold = 3;

std::int64_t& field(Account& a, InventoryField f) {
    return inventoryOf(a, f);
}

/// The completed numbers of a progress text ("1|2|"), or nothing when it is not of that form.
std::optional<std::set<int>> progressSet(const std::string& text) {
    // Each number needs its closing bar, so "1|2|" gives {1, 2} while "1|2" is refused. Empty text
    // is valid and gives an empty set; repeated numbers collapse into one.
    std::set<int> out;
    std::size_t i = 0;
    while (i < text.size()) {
        auto bar = text.find('|', i);
        if (bar == std::string::npos) return std::nullopt;
        auto n = parseInteger(std::string_view(text).substr(i, bar - i));
        if (!n || *n < 1 || *n > 99) return std::nullopt;
        out.insert(static_cast<int>(*n));
        i = bar + 1;
    }
    return out;
}

} // namespace

Reward hangarReward(const std::string& scene, const std::string& airState, const std::string& dmgState,
                    bool landed, int airKills, int groundKills, bool practiceEasy) {
    Reward r;
    bool killed = dmgState == "KILLED";
    bool onGround = airState == "ONGROUND";
    bool practice = scene == "TARGET_DRONES";
    // Two different signals are used: onGround decides the fuel, landed decides the rate per kill.
    // Two air kills and one ground kill, landed and on the ground outside practice, pay 2 fuel and
    // 2 * 55 + 45 = 155 funds. The same flight ending in KILLED pays no fuel and 2 * 30 + 15 = 75.
    // Practice air kills pay a flat rate whether or not the pilot survived.
    bool survived = !killed && landed;
    r.landingFuel = (!practice && onGround && !killed) ? 1 : 0;
    r.killFuel = (!practice && onGround && airKills > 0 && !killed) ? 1 : 0;
    if (practice && airKills > 0)
        r.airKillFunds = static_cast<std::int64_t>(airKills) * (practiceEasy ? 5 : 15);
    else
        r.airKillFunds = static_cast<std::int64_t>(airKills) * (survived ? 55 : 30);
    r.groundKillFunds = static_cast<std::int64_t>(groundKills) * (survived ? 45 : 15);
    return r;
}

int flightScore(int airKills, const std::string& dmgState) {
    if (dmgState == "KILLED") return airKills * 2;
    if (dmgState == "DAMAGED") return airKills * 7;
    return airKills * 10;
}

std::int64_t rankForScore(std::int64_t score, const std::vector<std::int64_t>& thresholds) {
    std::int64_t rank = 0;
    // Counts every threshold reached, so the list need not be sorted. With 0, 100 and 500 a score
    // of 250 gives rank 2; an empty list gives 1.
    for (std::int64_t t : thresholds)
        if (score >= t) ++rank;
    return std::max<std::int64_t>(rank, 1);
}

int serviceCostGold(int minutes) {
    // The upper bounds are inclusive except the last: 300 is free, 301 costs 1, 1200 costs 3, 1599
    // costs 6 and 1600 already costs 12.
    if (minutes <= 300) return 0;
    if (minutes <= 900) return 1;
    if (minutes <= 1200) return 3;
    if (minutes < 1600) return 6;
    return 12;
}

namespace {

// The counters are stored among the account's ordinary settings under this section and key.
// Renaming either would leave saved counters unread.
constexpr const char* kStateSection = "_economy";
constexpr const char* kStateKey = "counters";

void appendTimes(std::string& out, const std::deque<UnixSeconds>& times) {
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (i) out += ' ';
        out += std::to_string(times[i]);
    }
}

std::deque<UnixSeconds> parseTimes(std::string_view text) {
    std::deque<UnixSeconds> out;
    for (std::string_view t : net::splitView(text, " "))
        if (auto v = parseInteger(t)) out.push_back(*v);
    return out;
}

} // namespace

std::string Economy::encode(const State& s) {
    // The field order must match decode. Credit of 100 funds and 2 fuel until 5000, no challenge
    // reward and one charge at 4000 become "100|2|5000|0|4000|", with the empty refill list after
    // the last bar.
    std::string out = std::to_string(s.rewardFunds) + "|" + std::to_string(s.rewardFuel) + "|" +
                      std::to_string(s.rewardUntil) + "|" + std::to_string(s.lastChallengeReward) + "|";
    appendTimes(out, s.charges);
    out += '|';
    appendTimes(out, s.adRefills);
    return out;
}

Economy::State Economy::decode(std::string_view text) {
    State s;
    auto parts = net::splitView(text, "|");
    // Any other number of parts yields fresh counters, so adding a field here discards what was
    // saved before. A single unreadable number only falls back to 0.
    if (parts.size() != 6) return s;
    s.rewardFunds = parseInteger(parts[0]).value_or(0);
    s.rewardFuel = parseInteger(parts[1]).value_or(0);
    s.rewardUntil = parseInteger(parts[2]).value_or(0);
    s.lastChallengeReward = parseInteger(parts[3]).value_or(0);
    s.charges = parseTimes(parts[4]);
    s.adRefills = parseTimes(parts[5]);
    return s;
}

void Economy::save(AccountId id, const State& s) {
    if (!store_.putSetting(id, {kStateSection, kStateKey, encode(s)}))
        log()->warn("economy: the counters of id {} were not stored", id);
}

Economy::State& Economy::state(AccountId id, UnixSeconds now) {
    // Only the first access for an account reads the store; later ones use the copy in memory
    // until forget drops it.
    auto [it, fresh] = state_.try_emplace(id);
    if (fresh)
        for (const StoredSetting& st : store_.settings(id))
            if (st.section == kStateSection && st.key == kStateKey) it->second = decode(st.value);
    State& s = it->second;
    // Credit still counts in the second rewardUntil names and is cleared after it. The two lists
    // grow at the back in time order, so trimming stops at the first recent entry. A refill at
    // 1000 counts until 4599 and is gone at 4600.
    if (s.rewardUntil < now) s.rewardFunds = s.rewardFuel = 0;
    while (!s.charges.empty() && s.charges.front() < now - config_.fuelRefundSeconds) s.charges.pop_front();
    while (!s.adRefills.empty() && s.adRefills.front() <= now - 3600) s.adRefills.pop_front();
    return s;
}

bool Economy::set(Account& a, InventoryField f, std::int64_t v) {
    // The store is written first, so a refused write leaves this field of the account as it was.
    if (!store_.setInventory(a.id, f, v)) return false;
    field(a, f) = v;
    return true;
}

void Economy::grantFlightCredit(AccountId id, std::int64_t funds, std::int64_t fuel, UnixSeconds now) {
    // Goes through state even though the credit is overwritten: save writes the whole record, and
    // without loading it first the stored charges and refills would be lost.
    State& s = state(id, now);
    // A new report replaces what was left of the previous one.
    s.rewardFunds = funds;
    s.rewardFuel = fuel;
    s.rewardUntil = now + config_.rewardCreditSeconds;
    save(id, s);
}

std::pair<std::int64_t, std::int64_t> Economy::flightCredit(AccountId id, UnixSeconds now) {
    State& s = state(id, now);
    return {s.rewardFunds, s.rewardFuel};
}

Economy::Decision Economy::absoluteUpdate(Account& a, InventoryField f, std::int64_t v, UnixSeconds now) {
    const std::int64_t current = field(a, f);
    const std::int64_t d = v - current;
    // Also settles the second half of an exchange. With 10 gold and 3 fuel, a request for 8 fuel
    // sets both sides to 8; the client's own update to 8 gold then finds no difference and is
    // accepted.
    if (d == 0) return {true, "unchanged"};
    // The exchange cases below rely on this: a drop of 2 gold or 200 funds that passes here was
    // covered by the balance, so they don't test it again.
    if (v < 0) return {false, "negative value"};
    State& s = state(a.id, now);

    // Only these exact totals are granted, and they bypass the operation checks without touching
    // any credit or counter.
    if (config_.isAdmin(a.name) &&
        ((f == InventoryField::Fuel && v == 75) || (f == InventoryField::Funds && v == 50000) ||
         (f == InventoryField::Gold && v == 1000)))
        return {set(a, f, v), "admin grant"};

    bool ok = false;
    switch (f) {
    case InventoryField::Rank:
        if (v == rankForScore(a.score, config_.rankScores)) return {set(a, f, v), "rank from score"};
        return {false, "rank is decided by the score"};

    case InventoryField::Fuel:
        // Credit may be collected in parts: with 2 fuel open, a rise of 1 leaves 1 for later. It
        // is tested before the refund, so a rise of 1 uses credit while there is some. The credit
        // is reduced only after the store took the value, so a failed write costs nothing.
        if (d > 0 && d <= s.rewardFuel) {
            if (!set(a, f, v)) return {false, "store failed"};
            s.rewardFuel -= d;
            save(a.id, s);
            return {true, "flight reward"};
        }
        if (d == kFuelForGoldFuel && a.gold >= kFuelForGoldGold) {
            ok = store_.transaction(
                [&] { return set(a, InventoryField::Gold, a.gold - kFuelForGoldGold) && set(a, f, v); });
            return {ok, "fuel bought with gold"};
        }
        // Remembers when the unit was spent. That entry is what later permits a refund, until
        // state drops it after fuelRefundSeconds.
        if (d == -1) {
            if (!set(a, f, v)) return {false, "store failed"};
            s.charges.push_back(now);
            save(a.id, s);
            return {true, "flight charge"};
        }
        // Each refund consumes the newest charge, so one charge can be returned only once.
        if (d == 1 && !s.charges.empty()) {
            if (!set(a, f, v)) return {false, "store failed"};
            s.charges.pop_back();
            save(a.id, s);
            return {true, "short flight refund"};
        }
        if (current <= 0 && std::find(config_.adFuelValues.begin(), config_.adFuelValues.end(), v) !=
                                config_.adFuelValues.end()) {
            // state has already removed refills an hour old or more, so the size is the current
            // hourly count. With a limit of 3, a fourth refill within the hour is refused.
            if (static_cast<int>(s.adRefills.size()) >= config_.adFuelPerHour)
                return {false, "too many advert refills"};
            if (!set(a, f, v)) return {false, "store failed"};
            s.adRefills.push_back(now);
            save(a.id, s);
            return {true, "advert refill"};
        }
        return {false, "no operation explains the fuel change"};

    case InventoryField::Gold:
        if (d == -kFuelForGoldGold) {
            ok = store_.transaction(
                [&] { return set(a, InventoryField::Fuel, a.fuel + kFuelForGoldFuel) && set(a, f, v); });
            return {ok, "fuel bought with gold"};
        }
        // The request shows only the gold side, so the funds that pay for it have to be checked
        // here.
        if (d == 1 && a.funds >= kConvertFunds) {
            ok = store_.transaction(
                [&] { return set(a, InventoryField::Funds, a.funds - kConvertFunds) && set(a, f, v); });
            return {ok, "funds converted to gold"};
        }
        return {false, "no operation explains the gold change"};

    case InventoryField::Funds:
        // Tested ahead of the challenge reward: a rise of 150 that the credit covers is taken from
        // it and leaves the challenge waiting time alone.
        if (d > 0 && d <= s.rewardFunds) {
            if (!set(a, f, v)) return {false, "store failed"};
            s.rewardFunds -= d;
            save(a.id, s);
            return {true, "flight reward"};
        }
        if (d == -kConvertFunds) {
            ok = store_.transaction([&] { return set(a, InventoryField::Gold, a.gold + 1) && set(a, f, v); });
            return {ok, "funds converted to gold"};
        }
        if (d == kChallengeRepeatFunds && a.challanges.find("1|") != std::string::npos &&
            (s.lastChallengeReward == 0 ||
             now - s.lastChallengeReward >= config_.challengeRepeatMinutes * 60)) {
            if (!set(a, f, v)) return {false, "store failed"};
            s.lastChallengeReward = now;
            save(a.id, s);
            return {true, "repeated challenge reward"};
        }
        return {false, "no operation explains the funds change"};

    case InventoryField::Score:
        break;
    }
    return {false, "not a client value"};
}

Economy::Decision Economy::progressUpdate(Account& a, const std::string& key, const std::string& value,
                                          UnixSeconds now) {
    if (value.size() > 64) return {false, "progress text too long"};
    const std::string& oldText = key == "FlightSchool" ? a.flightSchool : a.challanges;
    auto before = progressSet(oldText);
    auto after = progressSet(value);
    if (!after) return {false, "progress text malformed"};
    // An unreadable stored text counts as no progress, so every number in the new text is then
    // treated as newly completed.
    if (!before) before.emplace();
    for (int n : *before)
        if (!after->count(n)) return {false, "completed lessons cannot be taken back"};
    if (value == oldText) return {true, "unchanged"};

    std::int64_t gold = 0;
    // Only numbers absent from the old text can pay. Going from "1|" to "1|2|3|" in FlightSchool
    // earns 2 + 2 = 4 gold; lessons above 3 are recorded without a reward.
    for (int n : *after) {
        if (before->count(n)) continue;
        if (key == "FlightSchool" && n >= 1 && n <= 3) gold += kLessonGold;
        if (key == "Challanges" && n == 1) {
            gold += kChallengeGold;
            state(a.id, now).lastChallengeReward = now;
        }
    }
    // The progress text and its gold share one transaction, because a text stored without its gold
    // would make the lesson look already paid on the next attempt.
    bool ok = store_.transaction([&] {
        if (!store_.setPlayerText(a.id, key, value)) return false;
        return gold == 0 || set(a, InventoryField::Gold, a.gold + gold);
    });
    // The account's text changes only after this check. oldText refers to that same string, so it
    // must not be read as the old value afterwards.
    if (!ok) return {false, "store failed"};
    (key == "FlightSchool" ? a.flightSchool : a.challanges) = value;
    return {true, gold ? "progress with reward" : "progress"};
}

} // namespace server
