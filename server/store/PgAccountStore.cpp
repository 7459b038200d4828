/*
 * Turns account, token, mail, flight, race and squad operations into SQL with bound $n parameters
 * on the one connection db_. The constructor connects and migrates the schema, and sets ok_ last,
 * so it has to succeed before the other methods have tables to work on. Outside a transaction a
 * single statement commits by itself; work that spans several goes through transaction(), whose
 * depth counter lets a method that opens one be called inside another. Readers copy rows into
 * plain structs, and a failed query reads as no rows, so a missing record and a database failure
 * look the same to their callers.
 */
#include "server/store/PgAccountStore.hpp"

#include "server/core/ServerLog.hpp"
#include "server/store/PgSchema.hpp"

namespace server {

namespace {

// The order is a contract with readAccount(), which fetches by position: id is column 0, squad_id
// 14 and squad_role 15. Add a new column at the end, or renumber there as well.
const char* const kAccountColumns =
    "id, name, email, pwhash, created, funds, gold, fuel, rank, score, current_aircraft, email_notification, "
    "flight_school, challanges, squad_id, squad_role";

// `where` is pasted into the statement, so it has to be fixed text with $n placeholders. The
// finished text is also the key under which PgConnection keeps the prepared statement; a value
// written into it would add an entry for each new value.
std::string accountQuery(const char* where) {
    return std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " + where;
}

// Names compare and sort as in the embedded store: ASCII letters without case, then byte by byte.
#define NOCASE(col) "lower(" col ") COLLATE \"C\""

} // namespace

// Either failure returns early with ok_ still false and a message in error_. Both messages name
// the database through redacted(), which leaves the password out.
PgAccountStore::PgAccountStore(const std::string& url) {
    if (!db_.open(url, error_)) return;
    std::string why;
    if (!pgMigrate(db_, why)) {
        error_ = "database " + PgConnection::redacted(url) + ": " + why;
        return;
    }
    ok_ = true;
}

// Runs `work` between BEGIN and COMMIT. The outermost call returns true only when `work` agreed
// and the server confirmed the commit; otherwise everything `work` wrote is rolled back.
bool PgAccountStore::transaction(const std::function<bool()>& work) {
    // An inner call joins the transaction already open and sends no BEGIN, COMMIT or savepoint.
    // Its false therefore undoes nothing by itself: the outer `work` has to return false too.
    if (depth_ > 0) {
        ++depth_;
        bool r = work();
        --depth_;
        return r;
    }
    // Repeatable read: a concurrent change of the same rows by another process fails this transaction
    // instead of being overwritten.
    if (!db_.begin("BEGIN ISOLATION LEVEL REPEATABLE READ")) return false;
    // Raised only after BEGIN succeeded and lowered before COMMIT, so inside `work` a depth above
    // 0 means that db_ has an open transaction.
    ++depth_;
    bool commit = work();
    --depth_;
    if (commit && db_.commit()) return true;
    // Reached both when `work` refused and when COMMIT failed, so that the connection does not
    // stay inside a transaction.
    db_.rollback();
    return false;
}

// Decodes row 0 by the positions of kAccountColumns. No row, whether nothing matched or the query
// failed, gives nullopt.
std::optional<Account> PgAccountStore::readAccount(const PgResult& r) {
    if (r.rows() < 1) return std::nullopt;
    Account a;
    a.id = r.integer(0, 0);
    a.name = r.text(0, 1);
    a.email = r.text(0, 2);
    a.passwordHash = r.text(0, 3);
    a.created = r.integer(0, 4);
    a.funds = r.integer(0, 5);
    a.gold = r.integer(0, 6);
    a.fuel = r.integer(0, 7);
    a.rank = r.integer(0, 8);
    a.score = r.integer(0, 9);
    a.currentAircraft = r.text(0, 10);
    a.emailNotification = r.text(0, 11);
    a.flightSchool = r.text(0, 12);
    a.challanges = r.text(0, 13);
    // integer() turns SQL NULL into 0, so without this test an account with no squad would seem to
    // belong to squad 0.
    if (!r.isNull(0, 14)) a.squad = r.integer(0, 14);
    a.squadRole = r.text(0, 15);
    return a;
}

// The two lookups exist to tell the caller which field is taken. They cannot rule out a
// registration running at the same time; the INSERT settles that.
CreateResult PgAccountStore::createAccount(const NewAccount& a, AccountId& id) {
    if (accountByName(a.name)) return CreateResult::NameTaken;
    if (accountByEmail(a.email)) return CreateResult::EmailTaken;
    CreateResult result = CreateResult::Failed;
    transaction([&] {
        // DO NOTHING turns a conflict into zero returned rows instead of a statement error, and
        // RETURNING hands over the new id that the aircraft rows need.
        auto r = db_.query("INSERT INTO accounts (name, email, pwhash, created, funds, gold, fuel, rank, "
                           "current_aircraft) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) "
                           "ON CONFLICT DO NOTHING RETURNING id",
                           a.name, a.email, a.passwordHash, a.created, a.funds, a.gold, a.fuel, a.rank,
                           a.currentAircraft);
        if (r.rows() != 1) return false;
        id = r.integer(0, 0);
        // The starting aircraft share the transaction with the account row, so a failure here
        // takes the account back too. addAircraft() also returns false when its insert is skipped
        // as a conflict.
        for (const std::string& tag : a.aircraft)
            if (!addAircraft(id, tag)) return false;
        result = CreateResult::Created;
        return true;
    });
    // When no outer transaction is open, these lookups run after the rollback and so outside its
    // snapshot. That is why they can see a row another process committed in the meantime.
    if (result != CreateResult::Created) {
        // A concurrent registration of the same name or address loses here.
        if (accountByName(a.name)) return CreateResult::NameTaken;
        if (accountByEmail(a.email)) return CreateResult::EmailTaken;
        return CreateResult::Failed;
    }
    return result;
}

std::optional<Account> PgAccountStore::accountById(AccountId id) {
    return readAccount(db_.query(accountQuery("id = $1"), id));
}

// lower() on both sides makes the case of the letters irrelevant: "Bob" finds a stored "BOB".
std::optional<Account> PgAccountStore::accountByName(const std::string& name) {
    return readAccount(db_.query(accountQuery("lower(name) = lower($1)"), name));
}

// Folds case as accountByName() does, so createAccount() refuses an address that differs from a
// stored one only in case.
std::optional<Account> PgAccountStore::accountByEmail(const std::string& email) {
    return readAccount(db_.query(accountQuery("lower(email) = lower($1)"), email));
}

// True only if a row was really deleted; an unknown id and a failed statement both give false.
bool PgAccountStore::removeAccount(AccountId id) {
    return db_.query("DELETE FROM accounts WHERE id = $1", id).affected() == 1;
}

// The result is ok(), not affected(): an id that matches no row still gives true. The same holds
// for the other updates here that end in ok().
bool PgAccountStore::setPasswordHash(AccountId id, const std::string& hash) {
    return db_.query("UPDATE accounts SET pwhash = $1 WHERE id = $2", hash, id).ok();
}

// A column name cannot be bound as a parameter, so the field picks one of five fixed statements.
// `value` replaces the stored amount and is not added to it; a caller that derives it from the old
// amount should read and write inside one transaction().
bool PgAccountStore::setInventory(AccountId id, InventoryField field, std::int64_t value) {
    const char* sql = nullptr;
    switch (field) {
    case InventoryField::Funds:
        sql = "UPDATE accounts SET funds = $1 WHERE id = $2";
        break;
    case InventoryField::Gold:
        sql = "UPDATE accounts SET gold = $1 WHERE id = $2";
        break;
    case InventoryField::Fuel:
        sql = "UPDATE accounts SET fuel = $1 WHERE id = $2";
        break;
    case InventoryField::Rank:
        sql = "UPDATE accounts SET rank = $1 WHERE id = $2";
        break;
    case InventoryField::Score:
        sql = "UPDATE accounts SET score = $1 WHERE id = $2";
        break;
    }
    return db_.query(sql, value, id).ok();
}

bool PgAccountStore::setCurrentAircraft(AccountId id, const std::string& tag) {
    return db_.query("UPDATE accounts SET current_aircraft = $1 WHERE id = $2", tag, id).ok();
}

// The key is compared exactly, case included, and only selects a fixed statement; it never becomes
// part of the SQL. An unknown key returns false without touching the database.
bool PgAccountStore::setPlayerText(AccountId id, const std::string& key, const std::string& value) {
    const char* sql = nullptr;
    if (key == "EmailNotification")
        sql = "UPDATE accounts SET email_notification = $1 WHERE id = $2";
    else if (key == "FlightSchool")
        sql = "UPDATE accounts SET flight_school = $1 WHERE id = $2";
    else if (key == "Challanges")
        sql = "UPDATE accounts SET challanges = $1 WHERE id = $2";
    else
        return false;
    return db_.query(sql, value, id).ok();
}

// Ordered by the seq that addAircraft() hands out, so the aircraft come in the order they were
// added; the tag settles equal numbers.
std::vector<OwnedAircraft> PgAccountStore::aircraft(AccountId id) {
    std::vector<OwnedAircraft> out;
    auto r = db_.query("SELECT tag, engine, fuel, guns, engine_minutes FROM aircraft WHERE account_id = $1 "
                       "ORDER BY seq, tag",
                       id);
    for (int i = 0; i < r.rows(); ++i)
        out.push_back({r.text(i, 0), static_cast<int>(r.integer(i, 1)), static_cast<int>(r.integer(i, 2)),
                       static_cast<int>(r.integer(i, 3)), static_cast<int>(r.integer(i, 4))});
    return out;
}

// The subquery numbers the new aircraft one above the account's highest seq: with 1, 2 and 5
// stored it gets 6. For the first one MAX is NULL, which COALESCE makes 0, so it gets 1. A
// conflicting row is left as it is and gives false.
bool PgAccountStore::addAircraft(AccountId id, const std::string& tag) {
    return db_.query("INSERT INTO aircraft (account_id, tag, seq) VALUES ($1, $2, "
                     "(SELECT COALESCE(MAX(seq), 0) + 1 FROM aircraft WHERE account_id = $1)) "
                     "ON CONFLICT DO NOTHING",
                     id, tag)
               .affected() == 1;
}

// Changes an aircraft the account already has and returns false when no row matches; it does not
// add one. seq is left alone, so the place in the aircraft() list stays the same.
bool PgAccountStore::updateAircraft(AccountId id, const OwnedAircraft& a) {
    return db_.query("UPDATE aircraft SET engine = $1, fuel = $2, guns = $3, engine_minutes = $4 "
                     "WHERE account_id = $5 AND tag = $6",
                     a.engine, a.fuel, a.guns, a.engineMinutes, id, a.tag)
               .affected() == 1;
}

// The "C" collation sorts by bytes, so the order does not depend on the locale of the database.
std::vector<StoredSetting> PgAccountStore::settings(AccountId id) {
    std::vector<StoredSetting> out;
    auto r = db_.query("SELECT section, key, value FROM settings WHERE account_id = $1 "
                       "ORDER BY section COLLATE \"C\", key COLLATE \"C\"",
                       id);
    for (int i = 0; i < r.rows(); ++i) out.push_back({r.text(i, 0), r.text(i, 1), r.text(i, 2)});
    return out;
}

// Insert and overwrite are one statement, so the caller need not check first whether the setting
// exists.
bool PgAccountStore::putSetting(AccountId id, const StoredSetting& s) {
    return db_
        .query("INSERT INTO settings (account_id, section, key, value) VALUES ($1, $2, $3, $4) "
               "ON CONFLICT (account_id, section, key) DO UPDATE SET value = excluded.value",
               id, s.section, s.key, s.value)
        .ok();
}

// `expires` is an absolute time, the one tokenAccount() and pruneTokens() compare with their
// `now`.
bool PgAccountStore::addToken(const std::string& tokenHash, AccountId id, UnixSeconds expires) {
    return db_
        .query("INSERT INTO tokens (token_hash, account_id, expires) VALUES ($1, $2, $3)", tokenHash, id,
               expires)
        .ok();
}

// The comparison is strict: a token with expires 1000 is found at 999 and no longer at 1000. This
// matches the <= in pruneTokens(), so a row is either usable or due for removal.
std::optional<AccountId> PgAccountStore::tokenAccount(const std::string& tokenHash, UnixSeconds now) {
    auto r =
        db_.query("SELECT account_id FROM tokens WHERE token_hash = $1 AND expires > $2", tokenHash, now);
    if (r.rows() < 1) return std::nullopt;
    return r.integer(0, 0);
}

// Writes the expiry as given, without comparing it with the old one. True also when no token has
// this hash.
bool PgAccountStore::extendToken(const std::string& tokenHash, UnixSeconds expires) {
    return db_.query("UPDATE tokens SET expires = $1 WHERE token_hash = $2", expires, tokenHash).ok();
}

// The first statement drops expired tokens of all accounts, the second trims only this one to the
// `keep` tokens that last longest. With now 100, keep 2 and expiries 100, 200, 300 and 400, the
// first removes 100 and the second 200. Failures are not reported to the caller, only logged and
// counted by the connection.
void PgAccountStore::pruneTokens(AccountId id, UnixSeconds now, int keep) {
    db_.query("DELETE FROM tokens WHERE expires <= $1", now);
    db_.query("DELETE FROM tokens WHERE account_id = $1 AND token_hash NOT IN "
              "(SELECT token_hash FROM tokens WHERE account_id = $1 ORDER BY expires DESC LIMIT $2)",
              id, keep);
}

// Takes expired and live tokens alike; an account that has none also gives true.
bool PgAccountStore::removeTokens(AccountId id) {
    return db_.query("DELETE FROM tokens WHERE account_id = $1", id).ok();
}

// An account has one code at a time: a new one overwrites the old and starts the count again at 0,
// whatever c.attempts holds.
bool PgAccountStore::putResetCode(const ResetCode& c) {
    return db_
        .query("INSERT INTO reset_codes (account_id, code_hash, expires, attempts) VALUES ($1, $2, $3, 0) "
               "ON CONFLICT (account_id) DO UPDATE SET code_hash = excluded.code_hash, "
               "expires = excluded.expires, attempts = 0",
               c.account, c.codeHash, c.expires)
        .ok();
}

// Returns the stored row as it is, even past its expiry. Judging `expires` and `attempts` is left
// to the caller.
std::optional<ResetCode> PgAccountStore::resetCode(AccountId id) {
    auto r = db_.query("SELECT code_hash, expires, attempts FROM reset_codes WHERE account_id = $1", id);
    if (r.rows() < 1) return std::nullopt;
    return ResetCode{id, r.text(0, 0), r.integer(0, 1), static_cast<int>(r.integer(0, 2))};
}

// The addition happens inside the UPDATE, not on a number read earlier, so two attempts counted at
// once cannot both store the same total.
bool PgAccountStore::countResetAttempt(AccountId id) {
    return db_.query("UPDATE reset_codes SET attempts = attempts + 1 WHERE account_id = $1", id).ok();
}

bool PgAccountStore::removeResetCode(AccountId id) {
    return db_.query("DELETE FROM reset_codes WHERE account_id = $1", id).ok();
}

// Returns the id the database assigned, which markMailSent() takes later, or 0 when the insert
// failed.
std::int64_t PgAccountStore::queueMail(const OutboxMail& m) {
    auto r = db_.query("INSERT INTO mail_outbox (created, recipient, subject, body) VALUES ($1, $2, $3, $4) "
                       "RETURNING id",
                       m.created, m.recipient, m.subject, m.body);
    return r.rows() == 1 ? r.integer(0, 0) : 0;
}

// Lists the newest mails first, sent and unsent together; the caller tells them apart by the last
// field.
std::vector<OutboxMail> PgAccountStore::outbox(int limit) {
    std::vector<OutboxMail> out;
    // The cast to int is needed because a boolean arrives as the text "t" or "f", which integer()
    // would read as 0 in both cases.
    auto r = db_.query(
        "SELECT id, created, recipient, subject, body, sent::int FROM mail_outbox ORDER BY id DESC LIMIT $1",
        limit);
    for (int i = 0; i < r.rows(); ++i)
        out.push_back({r.integer(i, 0), r.integer(i, 1), r.text(i, 2), r.text(i, 3), r.text(i, 4),
                       r.integer(i, 5) != 0});
    return out;
}

// The body is emptied together with the flag, so the text is gone once a mail is marked: call this
// after delivery, not before. The row itself stays, and outbox() still lists it with recipient and
// subject.
bool PgAccountStore::markMailSent(std::int64_t id) {
    return db_.query("UPDATE mail_outbox SET sent = TRUE, body = '' WHERE id = $1", id).ok();
}

// Stores the log, adds it to the account's running totals and trims old logs, all or nothing. The
// totals row starts at one mission or is increased: 4 missions and 90 minutes plus a flight of 15
// become 5 and 105. As the totals are kept apart from the logs, trimming does not lower them.
bool PgAccountStore::addMissionLog(AccountId id, const MissionLog& l) {
    // && stops at the first failed statement, and its false makes transaction() roll back. For the
    // trim, take a bound of 3 and logs with ids 1 to 4: OFFSET 3 from the newest lands on id 1,
    // which is deleted with anything older. With 3 logs or fewer the subquery is NULL, the
    // comparison holds for no row and nothing is deleted.
    return transaction([&] {
        return db_.query("INSERT INTO mission_logs (account_id, at, scene, aircraft, duration, air_state, "
                         "dmg_state, score, air_kills, ground_kills) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, "
                         "$9, "
                         "$10)",
                         id, l.at, l.scene, l.aircraft, l.duration, l.airState, l.dmgState, l.score,
                         l.airKills, l.groundKills)
                   .ok() &&
               db_.query(
                      "INSERT INTO flight_totals (account_id, missions, minutes, score, air_kills, "
                      "ground_kills) VALUES ($1, 1, $2, $3, $4, $5) ON CONFLICT (account_id) DO UPDATE SET "
                      "missions = flight_totals.missions + 1, minutes = flight_totals.minutes + "
                      "excluded.minutes, "
                      "score = flight_totals.score + excluded.score, "
                      "air_kills = flight_totals.air_kills + excluded.air_kills, "
                      "ground_kills = flight_totals.ground_kills + excluded.ground_kills",
                      id, l.duration, l.score, l.airKills, l.groundKills)
                   .ok() &&
               // Only the newest logs stay; the walk to the cut is at most the bound's length.
               db_.query(
                      "DELETE FROM mission_logs WHERE account_id = $1 AND id <= (SELECT id FROM mission_logs "
                      "WHERE account_id = $1 ORDER BY id DESC LIMIT 1 OFFSET $2)",
                      id, kMissionLogsPerAccount)
                   .ok();
    });
}

// Reads the running totals, not the logs, because addMissionLog() deletes old logs. An account
// without a totals row gets a FlightSummary with its initial values.
FlightSummary PgAccountStore::flightSummary(AccountId id) {
    FlightSummary s;
    auto r = db_.query("SELECT missions, minutes, score, air_kills, ground_kills FROM flight_totals "
                       "WHERE account_id = $1",
                       id);
    if (r.rows() == 1) {
        s.missions = static_cast<int>(r.integer(0, 0));
        s.minutes = r.integer(0, 1);
        s.score = r.integer(0, 2);
        s.airKills = r.integer(0, 3);
        s.groundKills = r.integer(0, 4);
    }
    return s;
}

// Newest first by row id, not by `at`; addMissionLog() uses the same order to decide what to trim.
std::vector<MissionLog> PgAccountStore::missionLogs(AccountId id) {
    std::vector<MissionLog> out;
    auto r = db_.query("SELECT at, scene, aircraft, duration, air_state, dmg_state, score, air_kills, "
                       "ground_kills FROM mission_logs WHERE account_id = $1 ORDER BY id DESC",
                       id);
    for (int i = 0; i < r.rows(); ++i)
        out.push_back({r.integer(i, 0), r.text(i, 1), r.text(i, 2), static_cast<int>(r.integer(i, 3)),
                       r.text(i, 4), r.text(i, 5), static_cast<int>(r.integer(i, 6)),
                       static_cast<int>(r.integer(i, 7)), static_cast<int>(r.integer(i, 8))});
    return out;
}

std::optional<UnixSeconds> PgAccountStore::lastMissionTime(AccountId id) {
    auto r = db_.query("SELECT MAX(at) FROM mission_logs WHERE account_id = $1", id);
    // MAX over no rows still returns one row, holding NULL. Without the isNull() test an account
    // that never flew would report time 0.
    if (r.rows() < 1 || r.isNull(0, 0)) return std::nullopt;
    return r.integer(0, 0);
}

// LEFT JOIN and COALESCE keep players without flights or squad in the list, with zeros and an
// empty tag. The ORDER BY is repeated outside because a join does not promise to keep the order of
// its subquery.
std::vector<PlayerScore> PgAccountStore::topPlayers(int limit) {
    std::vector<PlayerScore> out;
    // The first rows of the score index, then their totals: the cost follows the limit, not the table.
    auto r = db_.query("SELECT a.name, a.rank, a.score, COALESCE(t.missions, 0), COALESCE(t.air_kills, 0), "
                       "COALESCE(t.ground_kills, 0), COALESCE(s.tag, '') FROM "
                       "(SELECT * FROM accounts ORDER BY score DESC, " NOCASE(
                           "name") " LIMIT $1) a "
                                   "LEFT JOIN flight_totals t ON t.account_id = a.id "
                                   "LEFT JOIN squads s ON s.id = a.squad_id "
                                   "ORDER BY a.score DESC, " NOCASE("a.name"),
                       limit);
    for (int i = 0; i < r.rows(); ++i)
        out.push_back({r.text(i, 0), r.integer(i, 1), r.integer(i, 2), static_cast<int>(r.integer(i, 3)),
                       r.integer(i, 4), r.integer(i, 5), r.text(i, 6)});
    return out;
}

// Stores the run under the aircraft's own scope and under the empty scope that all aircraft share,
// which thus holds the account's overall best. After 60000 ms in aircraft A, a run of 58000 in B
// sets B's row and the shared row and leaves A's alone.
bool PgAccountStore::addRaceScore(AccountId id, const std::string& race, const std::string& aircraft,
                                  std::int64_t millis, const std::string& timeText, UnixSeconds at) {
    // One row per scope, replaced only by a faster time (an equal time keeps the earlier run).
    return transaction([&] {
        // A run that is no faster changes nothing but still counts as ok(), so true means the run
        // was handled, not that it is a record.
        for (const std::string& scope : {aircraft, std::string()})
            if (!db_.query(
                        "INSERT INTO race_best (account_id, race, scope, aircraft, millis, time_text, at) "
                        "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (account_id, race, scope) DO UPDATE "
                        "SET aircraft = excluded.aircraft, millis = excluded.millis, "
                        "time_text = excluded.time_text, at = excluded.at "
                        "WHERE excluded.millis < race_best.millis",
                        id, race, scope, aircraft, millis, timeText, at)
                     .ok())
                return false;
        return true;
    });
}

// `aircraft` is matched against the scope, so an empty string asks for the best over all aircraft.
// The entry returned names the aircraft actually flown.
std::optional<RaceEntry> PgAccountStore::bestRace(AccountId id, const std::string& race,
                                                  const std::string& aircraft) {
    auto r = db_.query("SELECT a.name, r.aircraft, r.millis, r.time_text FROM race_best r "
                       "JOIN accounts a ON a.id = r.account_id "
                       "WHERE r.account_id = $1 AND r.race = $2 AND r.scope = $3",
                       id, race, aircraft);
    if (r.rows() < 1) return std::nullopt;
    return RaceEntry{r.text(0, 0), r.text(0, 1), r.integer(0, 2), r.text(0, 3)};
}

// The table keeps one row per account, race and scope, so a player appears once in a ranking.
// Equal times are ordered by name, which makes the cut at the limit repeatable.
std::vector<RaceEntry> PgAccountStore::topRace(const std::string& race, const std::string& aircraft,
                                               int limit) {
    std::vector<RaceEntry> out;
    auto r = db_.query("SELECT a.name, r.aircraft, r.millis, r.time_text FROM race_best r "
                       "JOIN accounts a ON a.id = r.account_id WHERE r.race = $1 AND r.scope = $2 "
                       "ORDER BY r.millis, " NOCASE("a.name") " LIMIT $3",
                       race, aircraft, limit);
    for (int i = 0; i < r.rows(); ++i)
        out.push_back({r.text(i, 0), r.text(i, 1), r.integer(i, 2), r.text(i, 3)});
    return out;
}

// nullopt stands for a conflict with an existing squad as well as for a failed statement;
// squadByTag() and squadByName() can show which value is in use.
std::optional<SquadId> PgAccountStore::createSquad(const std::string& tag, const std::string& name,
                                                   UnixSeconds at) {
    auto r = db_.query("INSERT INTO squads (tag, name, created) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING "
                       "RETURNING id",
                       tag, name, at);
    if (r.rows() != 1) return std::nullopt;
    return r.integer(0, 0);
}

// Expects the columns id, tag, name and created in this order, as the four queries that use it
// select them. A row past the end gives nullopt, and after a failed query that includes row 0.
std::optional<Squad> PgAccountStore::readSquad(const PgResult& r, int row) {
    if (r.rows() <= row) return std::nullopt;
    return Squad{r.integer(row, 0), r.text(row, 1), r.text(row, 2), r.integer(row, 3)};
}

std::optional<Squad> PgAccountStore::squadById(SquadId id) {
    return readSquad(db_.query("SELECT id, tag, name, created FROM squads WHERE id = $1", id));
}

std::optional<Squad> PgAccountStore::squadByName(const std::string& name) {
    return readSquad(
        db_.query("SELECT id, tag, name, created FROM squads WHERE lower(name) = lower($1)", name));
}

std::optional<Squad> PgAccountStore::squadByTag(const std::string& tag) {
    return readSquad(
        db_.query("SELECT id, tag, name, created FROM squads WHERE lower(tag) = lower($1)", tag));
}

// True means that the statement ran, not that the squad existed.
bool PgAccountStore::removeSquad(SquadId id) {
    return db_.query("DELETE FROM squads WHERE id = $1", id).ok();
}

// Squad and role change in one UPDATE, so neither is stored without the other. The role is saved
// as given, while squadMembers() and squadScores() look for the exact text 'CO', so its spelling
// matters.
bool PgAccountStore::setMembership(AccountId id, std::optional<SquadId> squad, const std::string& role) {
    return db_.query("UPDATE accounts SET squad_id = $1, squad_role = $2 WHERE id = $3", squad, role, id)
        .ok();
}

// The CASE puts 'CO' before 'XO' and both before other roles, which the alphabet would not do;
// names order the members within a role.
std::vector<SquadMember> PgAccountStore::squadMembers(SquadId id) {
    std::vector<SquadMember> out;
    auto r = db_.query(
        "SELECT id, name, email, squad_role, email_notification, score FROM accounts "
        "WHERE squad_id = $1 ORDER BY CASE squad_role WHEN 'CO' THEN 0 WHEN 'XO' THEN 1 ELSE 2 END, " NOCASE(
            "name"),
        id);
    for (int i = 0; i < r.rows(); ++i)
        out.push_back(
            {r.integer(i, 0), r.text(i, 1), r.text(i, 2), r.text(i, 3), r.text(i, 4), r.integer(i, 5)});
    return out;
}

// True only for a new invite. A repeated one returns false and keeps its first `at`, and with it
// its place in invitesOf().
bool PgAccountStore::addInvite(SquadId squad, AccountId id, UnixSeconds at) {
    return db_.query("INSERT INTO squad_invites (squad_id, account_id, at) VALUES ($1, $2, $3) "
                     "ON CONFLICT DO NOTHING",
                     squad, id, at)
               .affected() == 1;
}

// A failed query also reads as no invite, since rows() is then 0.
bool PgAccountStore::hasInvite(SquadId squad, AccountId id) {
    return db_.query("SELECT 1 FROM squad_invites WHERE squad_id = $1 AND account_id = $2", squad, id)
               .rows() > 0;
}

bool PgAccountStore::removeInvite(SquadId squad, AccountId id) {
    return db_.query("DELETE FROM squad_invites WHERE squad_id = $1 AND account_id = $2", squad, id).ok();
}

std::vector<Squad> PgAccountStore::invitesOf(AccountId id) {
    std::vector<Squad> out;
    auto r = db_.query(
        "SELECT s.id, s.tag, s.name, s.created FROM squad_invites i "
        "JOIN squads s ON s.id = i.squad_id WHERE i.account_id = $1 ORDER BY i.at, " NOCASE("s.name"),
        id);
    // readSquad() is empty only for a row past the end, which the loop condition excludes, so the
    // result can be dereferenced.
    for (int i = 0; i < r.rows(); ++i) out.push_back(*readSquad(r, i));
    return out;
}

// The leader's name comes from a subquery, so a squad without a 'CO' still ranks, with an empty
// leader. LIMIT 1 is needed there: a subquery used as a value may yield one row at most, and with
// two such members the first by name is taken.
std::vector<SquadScore> PgAccountStore::squadScores(int limit) {
    std::vector<SquadScore> out;
    // Scores and member counts are kept by the squad_totals trigger: the ranking reads squads_rank.
    auto r = db_.query("SELECT s.tag, s.name, s.score, s.members, COALESCE((SELECT a.name FROM accounts a "
                       "WHERE a.squad_id = s.id AND a.squad_role = 'CO' ORDER BY " NOCASE(
                           "a.name") " LIMIT 1), '') "
                                     "FROM squads s ORDER BY s.score DESC, " NOCASE("s.name") " LIMIT $1",
                       limit);
    for (int i = 0; i < r.rows(); ++i)
        out.push_back(
            {r.text(i, 0), r.text(i, 1), r.integer(i, 2), static_cast<int>(r.integer(i, 3)), r.text(i, 4)});
    return out;
}

} // namespace server
