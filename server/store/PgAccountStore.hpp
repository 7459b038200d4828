/*
 * Implements the AccountStore interface by turning its calls into SQL on a single PgConnection.
 * Construction decides whether the store can be used: check ok() first and read error() when it is
 * false. The calls share the connection and the transaction depth, so they must not overlap; a
 * statement issued while a transaction is open becomes part of it. The arena tables reach the same
 * connection through database() and so fall under the same rule.
 */
#pragma once
// The account store on a PostgreSQL server, for servers spread over several machines: one connection,
// every statement prepared once and bound, the schema created or upgraded in numbered steps at start.

#include "server/store/AccountStore.hpp"
#include "server/store/PgConnection.hpp"

namespace server {

// Keeps no copy of account data in memory, so outside a transaction a getter sees what other
// processes have committed. The connection is a member: a reference from database() is valid only
// as long as the store lives.
class PgAccountStore final : public AccountStore {
public:
    /// Connects to `url` (postgresql://user@host:port/db) and brings the schema up to date. When that
    /// fails, ok() is false and error() names what is wrong (never the password).
    explicit PgAccountStore(const std::string& url);
    /// The connection, for the arena tables in the same database. Used on the service thread only.
    PgConnection& database() { return db_; }
    // Written only by the constructor. Failures of later statements go to the log and to
    // errorCount().
    const std::string& error() const { return error_; }

    // Tells how construction ended and does not change when the connection is lost later;
    // reachable() answers that.
    bool ok() const override { return ok_; }
    // Asks the server, and may first try to reopen a lost connection. A store that failed at start
    // stays unreachable, since ok_ is tested first.
    bool reachable() override { return ok_ && db_.ping(); }
    // Unique violations of bound statements are not counted, because noteFailure() takes them for
    // a normal outcome.
    std::uint64_t errorCount() const override { return db_.errors(); }
    // Calls may be nested; the outermost one alone begins, commits or rolls back.
    bool transaction(const std::function<bool()>& work) override;

    CreateResult createAccount(const NewAccount& a, AccountId& id) override;
    std::optional<Account> accountById(AccountId id) override;
    std::optional<Account> accountByName(const std::string& name) override;
    std::optional<Account> accountByEmail(const std::string& email) override;
    bool removeAccount(AccountId id) override;
    bool setPasswordHash(AccountId id, const std::string& hash) override;
    bool setInventory(AccountId id, InventoryField field, std::int64_t value) override;
    bool setCurrentAircraft(AccountId id, const std::string& tag) override;
    bool setPlayerText(AccountId id, const std::string& key, const std::string& value) override;

    std::vector<OwnedAircraft> aircraft(AccountId id) override;
    bool addAircraft(AccountId id, const std::string& tag) override;
    bool updateAircraft(AccountId id, const OwnedAircraft& a) override;

    std::vector<StoredSetting> settings(AccountId id) override;
    bool putSetting(AccountId id, const StoredSetting& s) override;

    bool addToken(const std::string& tokenHash, AccountId id, UnixSeconds expires) override;
    std::optional<AccountId> tokenAccount(const std::string& tokenHash, UnixSeconds now) override;
    bool extendToken(const std::string& tokenHash, UnixSeconds expires) override;
    void pruneTokens(AccountId id, UnixSeconds now, int keep) override;
    bool removeTokens(AccountId id) override;

    bool putResetCode(const ResetCode& c) override;
    std::optional<ResetCode> resetCode(AccountId id) override;
    bool countResetAttempt(AccountId id) override;
    bool removeResetCode(AccountId id) override;

    std::int64_t queueMail(const OutboxMail& m) override;
    std::vector<OutboxMail> outbox(int limit) override;
    bool markMailSent(std::int64_t id) override;

    bool addMissionLog(AccountId id, const MissionLog& log) override;
    FlightSummary flightSummary(AccountId id) override;
    std::optional<UnixSeconds> lastMissionTime(AccountId id) override;
    std::vector<MissionLog> missionLogs(AccountId id) override;
    std::vector<PlayerScore> topPlayers(int limit) override;

    bool addRaceScore(AccountId id, const std::string& race, const std::string& aircraft, std::int64_t millis,
                      const std::string& timeText, UnixSeconds at) override;
    std::optional<RaceEntry> bestRace(AccountId id, const std::string& race,
                                      const std::string& aircraft) override;
    std::vector<RaceEntry> topRace(const std::string& race, const std::string& aircraft, int limit) override;

    std::optional<SquadId> createSquad(const std::string& tag, const std::string& name,
                                       UnixSeconds at) override;
    std::optional<Squad> squadById(SquadId id) override;
    std::optional<Squad> squadByName(const std::string& name) override;
    std::optional<Squad> squadByTag(const std::string& tag) override;
    bool removeSquad(SquadId id) override;
    bool setMembership(AccountId id, std::optional<SquadId> squad, const std::string& role) override;
    std::vector<SquadMember> squadMembers(SquadId id) override;
    bool addInvite(SquadId squad, AccountId id, UnixSeconds at) override;
    bool hasInvite(SquadId squad, AccountId id) override;
    bool removeInvite(SquadId squad, AccountId id) override;
    std::vector<Squad> invitesOf(AccountId id) override;
    std::vector<SquadScore> squadScores(int limit) override;

private:
    std::optional<Account> readAccount(const PgResult& r);
    // The default row serves lookups that expect one squad; invitesOf() passes the row number.
    std::optional<Squad> readSquad(const PgResult& r, int row = 0);

    PgConnection db_;
    // Set as the constructor's last step, after both connecting and migrating succeeded.
    bool ok_ = false;
    std::string error_;
    // Number of transaction() calls now running. Only the step from 0 to 1 sends BEGIN; higher
    // values join the open transaction.
    int depth_ = 0;
};

} // namespace server
