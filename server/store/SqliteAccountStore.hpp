/*
 * Puts the AccountStore interface, from accounts and login tokens to race scores and squads, on a
 * single SQLite connection. The methods share db_, which database() also lends out, so the arena
 * tables use the same statement cache and fall inside the same open transaction. Checkpoints run
 * on a second thread, and the two threads meet at a stop flag guarded by a mutex and a condition
 * variable. Check ok() after construction, because a constructor has no return value to report a
 * failed open.
 */
#pragma once
// The embedded account store: one SQLite file in WAL mode, every statement prepared once and bound.

#include "server/store/AccountStore.hpp"
#include "server/store/SqliteDatabase.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace server {

// The mutex member makes the store impossible to copy or move, which checkpointLoop() relies on:
// its thread keeps using this object at one address.
class SqliteAccountStore final : public AccountStore {
public:
    /// Opens or creates the database file and its schema. A file database also gets a checkpointer
    /// thread with its own connection that folds the write-ahead log into the file twice a second.
    explicit SqliteAccountStore(const std::string& path);
    // The checkpointer has to be stopped and joined before the members go, because destroying a
    // joinable std::thread terminates the program.
    ~SqliteAccountStore() override;
    /// The open database, for the arena servers' tables in the same file (one server per file, see
    /// ServerApp). Used on the service thread only.
    SqliteDatabase& database() { return db_; }

    bool ok() const override { return ok_; }
    // Store calls made inside work use the same connection, so their writes commit or roll back
    // together.
    bool transaction(const std::function<bool()>& work) override;

    // A taken name reaches the store as a constraint violation, for which Statement::exec()
    // returns the same false as for other errors, so CreateResult has to carry the difference.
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
    // The empty optional keeps "no mission yet" apart from a stored time of 0.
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
    bool migrate();
    std::optional<Account> readAccount(Statement& st);
    std::optional<Squad> readSquad(Statement& st);

    // Takes the path by value so the thread owns its copy and does not depend on the constructor's
    // argument staying alive.
    void checkpointLoop(std::string path);

    // Declared first, so it is destroyed last, after the members below it.
    SqliteDatabase db_;
    // Starts false, so a constructor that gives up early leaves ok() reporting failure.
    bool ok_ = false;
    std::mutex stopMutex_;
    std::condition_variable stopCv_;
    // A plain bool, so both threads must hold stopMutex_ to touch it; setting it under the lock
    // also keeps a waiter from missing the wake-up between its check and its wait.
    bool stopping_ = false;
    std::thread checkpointer_;
    // Neither atomic nor locked, so it must stay on one thread.
    int depth_ = 0;
};

} // namespace server
