#pragma once
// The account store: everything the account server keeps between runs. SQLite is the embedded default
// (SqliteAccountStore); another database can stand behind the same interface. All calls are made from
// the server's one service thread; none throws (failures come back as results or empty optionals).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace server {

using AccountId = std::int64_t;
using SquadId = std::int64_t;

/// Seconds since the Unix epoch, the store's time unit.
using UnixSeconds = std::int64_t;

/// One owned aircraft with its upgrade levels (1..3) and engine minutes since the last service.
struct OwnedAircraft {
    std::string tag;
    int engine = 1;
    int fuel = 1;
    int guns = 1;
    int engineMinutes = 0;
};

/// An account's identity, inventory and progress.
struct Account {
    AccountId id = 0;
    std::string name;
    std::string email;
    std::string passwordHash; ///< argon2id string, never sent or logged
    UnixSeconds created = 0;
    std::int64_t funds = 0;
    std::int64_t gold = 0;
    std::int64_t fuel = 0;
    std::int64_t rank = 1;
    std::int64_t score = 0;
    std::string currentAircraft;
    std::string emailNotification = "ON";
    std::string flightSchool;
    std::string challanges;
    std::optional<SquadId> squad;
    std::string squadRole; ///< "CO", "XO" or ""
};

/// What a new account starts with.
struct NewAccount {
    std::string name;
    std::string email;
    std::string passwordHash;
    UnixSeconds created = 0;
    std::int64_t funds = 0;
    std::int64_t gold = 0;
    std::int64_t fuel = 0;
    std::int64_t rank = 1;
    std::vector<std::string> aircraft;
    std::string currentAircraft;
};

enum class CreateResult { Created, NameTaken, EmailTaken, Failed };

/// A (section, key) → value preference of the settings text that is stored as text
/// (StickSetting, TiltSetting, Camera, AutoPilot, Control, Gui).
struct StoredSetting {
    std::string section;
    std::string key;
    std::string value;
};

/// Inventory fields that change as whole numbers.
enum class InventoryField { Funds, Gold, Fuel, Rank, Score };

/// The account's value of one inventory field.
inline std::int64_t& inventoryOf(Account& a, InventoryField f) {
    switch (f) {
    case InventoryField::Gold:
        return a.gold;
    case InventoryField::Fuel:
        return a.fuel;
    case InventoryField::Rank:
        return a.rank;
    case InventoryField::Score:
        return a.score;
    case InventoryField::Funds:
        break;
    }
    return a.funds;
}
inline std::int64_t inventoryOf(const Account& a, InventoryField f) {
    return inventoryOf(const_cast<Account&>(a), f); // reads only
}

/// One reported flight, as the server accepted it.
struct MissionLog {
    UnixSeconds at = 0;
    std::string scene;
    std::string aircraft;
    int duration = 0;
    std::string airState;
    std::string dmgState;
    int score = 0;
    int airKills = 0;
    int groundKills = 0;
};

/// Totals of an account's flights.
struct FlightSummary {
    int missions = 0;
    std::int64_t minutes = 0;
    std::int64_t score = 0;
    std::int64_t airKills = 0;
    std::int64_t groundKills = 0;
};

struct RaceEntry {
    std::string name;
    std::string aircraft;
    std::int64_t millis = 0;
    std::string timeText;
};

struct Squad {
    SquadId id = 0;
    std::string tag;
    std::string name;
    UnixSeconds created = 0;
};

struct SquadMember {
    AccountId id = 0;
    std::string name;
    std::string email;
    std::string role;
    std::string emailNotification;
    std::int64_t score = 0;
};

struct SquadScore {
    std::string tag;
    std::string name;
    std::int64_t score = 0;
    int members = 0;
    std::string commander;
};

struct PlayerScore {
    std::string name;
    std::int64_t rank = 0;
    std::int64_t score = 0;
    int missions = 0;
    std::int64_t airKills = 0;
    std::int64_t groundKills = 0;
    std::string squadTag;
};

struct OutboxMail {
    std::int64_t id = 0;
    UnixSeconds created = 0;
    std::string recipient;
    std::string subject;
    std::string body;
    bool sent = false;
};

struct ResetCode {
    AccountId account = 0;
    std::string codeHash; ///< hash of the code, never the code
    UnixSeconds expires = 0;
    int attempts = 0;
};

/// What one account may keep: its newest mission logs (the flight summary keeps counting every flight)
/// and, per race, one best time per aircraft and one best in any aircraft. So nothing a client stores
/// grows without bound, and no query it can repeat walks more than its own rows.
inline constexpr int kMissionLogsPerAccount = 500;

class AccountStore {
public:
    virtual ~AccountStore() = default;

    /// Whether the store opened and its schema is in place.
    virtual bool ok() const = 0;
    /// Whether the database answers now (a server database may have gone away since it opened).
    virtual bool reachable() { return ok(); }
    /// Failed statements and lost connections so far.
    virtual std::uint64_t errorCount() const { return 0; }

    /// Runs `work` inside one transaction; commits when it returns true, rolls back otherwise.
    /// Returns whether the commit happened. Nested calls join the outer transaction.
    virtual bool transaction(const std::function<bool()>& work) = 0;

    // Accounts.
    virtual CreateResult createAccount(const NewAccount& a, AccountId& id) = 0;
    virtual std::optional<Account> accountById(AccountId id) = 0;
    virtual std::optional<Account> accountByName(const std::string& name) = 0;
    virtual std::optional<Account> accountByEmail(const std::string& email) = 0;
    virtual bool removeAccount(AccountId id) = 0;
    virtual bool setPasswordHash(AccountId id, const std::string& hash) = 0;
    virtual bool setInventory(AccountId id, InventoryField field, std::int64_t value) = 0;
    virtual bool setCurrentAircraft(AccountId id, const std::string& tag) = 0;
    /// Player-section texts: EmailNotification, FlightSchool, Challanges.
    virtual bool setPlayerText(AccountId id, const std::string& key, const std::string& value) = 0;

    // Aircraft.
    virtual std::vector<OwnedAircraft> aircraft(AccountId id) = 0;
    virtual bool addAircraft(AccountId id, const std::string& tag) = 0;
    virtual bool updateAircraft(AccountId id, const OwnedAircraft& a) = 0;

    // Stored preferences.
    virtual std::vector<StoredSetting> settings(AccountId id) = 0;
    virtual bool putSetting(AccountId id, const StoredSetting& s) = 0;

    // Session tokens (only their hashes are stored).
    virtual bool addToken(const std::string& tokenHash, AccountId id, UnixSeconds expires) = 0;
    /// The account of an unexpired token, or nothing.
    virtual std::optional<AccountId> tokenAccount(const std::string& tokenHash, UnixSeconds now) = 0;
    virtual bool extendToken(const std::string& tokenHash, UnixSeconds expires) = 0;
    /// Drops expired tokens and keeps at most `keep` newest tokens of the account.
    virtual void pruneTokens(AccountId id, UnixSeconds now, int keep) = 0;
    virtual bool removeTokens(AccountId id) = 0;

    // Password reset codes (one per account).
    virtual bool putResetCode(const ResetCode& c) = 0;
    virtual std::optional<ResetCode> resetCode(AccountId id) = 0;
    virtual bool countResetAttempt(AccountId id) = 0;
    virtual bool removeResetCode(AccountId id) = 0;

    // Mail outbox.
    /// The new mail's id, 0 when it could not be stored.
    virtual std::int64_t queueMail(const OutboxMail& m) = 0;
    virtual std::vector<OutboxMail> outbox(int limit) = 0;
    /// Marks the mail delivered and drops its body, which may carry a reset code.
    virtual bool markMailSent(std::int64_t id) = 0;

    // Flights and scores.
    /// Stores the log, adds it to the account's flight summary and drops the account's logs beyond the
    /// newest kMissionLogsPerAccount; all in one transaction.
    virtual bool addMissionLog(AccountId id, const MissionLog& log) = 0;
    /// Totals of every flight the account reported, including those whose logs were dropped.
    virtual FlightSummary flightSummary(AccountId id) = 0;
    virtual std::optional<UnixSeconds> lastMissionTime(AccountId id) = 0;
    /// The account's kept mission logs, newest first.
    virtual std::vector<MissionLog> missionLogs(AccountId id) = 0;
    /// Accounts by score (highest first, then name), with their flight totals.
    virtual std::vector<PlayerScore> topPlayers(int limit) = 0;

    /// Keeps the time when it beats the account's best in that race with that aircraft, and likewise its
    /// best in the race with any aircraft; a slower or equal time changes nothing (and is no failure).
    virtual bool addRaceScore(AccountId id, const std::string& race, const std::string& aircraft,
                              std::int64_t millis, const std::string& timeText, UnixSeconds at) = 0;
    /// The account's best entry in a race with an aircraft; an empty aircraft means any aircraft.
    virtual std::optional<RaceEntry> bestRace(AccountId id, const std::string& race,
                                              const std::string& aircraft) = 0;
    /// Best entry per player, fastest first (ties by name); an empty aircraft means every aircraft.
    virtual std::vector<RaceEntry> topRace(const std::string& race, const std::string& aircraft,
                                           int limit) = 0;

    // Squadrons.
    virtual std::optional<SquadId> createSquad(const std::string& tag, const std::string& name,
                                               UnixSeconds at) = 0;
    virtual std::optional<Squad> squadById(SquadId id) = 0;
    virtual std::optional<Squad> squadByName(const std::string& name) = 0;
    virtual std::optional<Squad> squadByTag(const std::string& tag) = 0;
    virtual bool removeSquad(SquadId id) = 0;
    virtual bool setMembership(AccountId id, std::optional<SquadId> squad, const std::string& role) = 0;
    virtual std::vector<SquadMember> squadMembers(SquadId id) = 0;
    virtual bool addInvite(SquadId squad, AccountId id, UnixSeconds at) = 0;
    virtual bool hasInvite(SquadId squad, AccountId id) = 0;
    virtual bool removeInvite(SquadId squad, AccountId id) = 0;
    virtual std::vector<Squad> invitesOf(AccountId id) = 0;
    virtual std::vector<SquadScore> squadScores(int limit) = 0;
};

} // namespace server
