/*
 * Keeps accounts and what belongs to them, mail, flight logs, race times and squadrons in one
 * SQLite database. Opening it creates missing tables, upgrades older files and, for a database on
 * disk, starts a thread that checkpoints the write-ahead log over its own connection. The other
 * methods go through the shared db_ connection: they prepare a statement, bind values in the order
 * of its placeholders, and run it or step through its rows. Changes that must succeed together go
 * through transaction(), which may be nested. Rankings read figures kept up to date on writing:
 * race_best and flight_totals by the methods here, squadron totals by triggers.
 */
#include "server/store/SqliteAccountStore.hpp"

#include "server/core/ServerLog.hpp"

namespace server {

namespace {

// Runs at every opening, so each statement has to tolerate what is already there. IF NOT EXISTS
// leaves an existing table as it stands: a column added to this text does not reach older files
// and needs a migration step as well. The squadron totals are absent here for that reason and
// arrive through migrate(), for new files too. NOCASE on names, addresses and squadron tags makes
// both the unique check and the `=` lookups ignore the case of ASCII letters. SQLite accepts the
// reference from accounts to squads although squads is created further down.
const char* const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    pwhash TEXT NOT NULL,
    created INTEGER NOT NULL,
    funds INTEGER NOT NULL DEFAULT 0,
    gold INTEGER NOT NULL DEFAULT 0,
    fuel INTEGER NOT NULL DEFAULT 0,
    rank INTEGER NOT NULL DEFAULT 1,
    score INTEGER NOT NULL DEFAULT 0,
    current_aircraft TEXT NOT NULL DEFAULT '',
    email_notification TEXT NOT NULL DEFAULT 'ON',
    flight_school TEXT NOT NULL DEFAULT '',
    challanges TEXT NOT NULL DEFAULT '',
    squad_id INTEGER REFERENCES squads(id) ON DELETE SET NULL,
    squad_role TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS aircraft (
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    tag TEXT NOT NULL,
    engine INTEGER NOT NULL DEFAULT 1,
    fuel INTEGER NOT NULL DEFAULT 1,
    guns INTEGER NOT NULL DEFAULT 1,
    engine_minutes INTEGER NOT NULL DEFAULT 0,
    seq INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (account_id, tag)
);
CREATE TABLE IF NOT EXISTS settings (
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    section TEXT NOT NULL,
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (account_id, section, key)
);
CREATE TABLE IF NOT EXISTS tokens (
    token_hash TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    expires INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS tokens_account ON tokens(account_id);
CREATE TABLE IF NOT EXISTS reset_codes (
    account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
    code_hash TEXT NOT NULL,
    expires INTEGER NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS mail_outbox (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    created INTEGER NOT NULL,
    recipient TEXT NOT NULL,
    subject TEXT NOT NULL,
    body TEXT NOT NULL,
    sent INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS mission_logs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    at INTEGER NOT NULL,
    scene TEXT NOT NULL,
    aircraft TEXT NOT NULL,
    duration INTEGER NOT NULL,
    air_state TEXT NOT NULL,
    dmg_state TEXT NOT NULL,
    score INTEGER NOT NULL,
    air_kills INTEGER NOT NULL,
    ground_kills INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS mission_logs_account ON mission_logs(account_id);
-- Each account's best time per race and aircraft (scope = the aircraft), and its best in any
-- aircraft (scope = ''), so a ranking reads the first rows of one index.
CREATE TABLE IF NOT EXISTS race_best (
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    race TEXT NOT NULL,
    scope TEXT NOT NULL,
    aircraft TEXT NOT NULL,
    millis INTEGER NOT NULL,
    time_text TEXT NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY (account_id, race, scope)
);
CREATE INDEX IF NOT EXISTS race_best_rank ON race_best(race, scope, millis);
-- Running totals of every reported flight; mission_logs keeps only the newest of each account.
CREATE TABLE IF NOT EXISTS flight_totals (
    account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
    missions INTEGER NOT NULL DEFAULT 0,
    minutes INTEGER NOT NULL DEFAULT 0,
    score INTEGER NOT NULL DEFAULT 0,
    air_kills INTEGER NOT NULL DEFAULT 0,
    ground_kills INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS squads (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    tag TEXT NOT NULL UNIQUE COLLATE NOCASE,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE,
    created INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS accounts_score ON accounts(score DESC, name);
CREATE INDEX IF NOT EXISTS accounts_squad ON accounts(squad_id);
CREATE TABLE IF NOT EXISTS squad_invites (
    squad_id INTEGER NOT NULL REFERENCES squads(id) ON DELETE CASCADE,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    at INTEGER NOT NULL,
    PRIMARY KEY (squad_id, account_id)
);
)SQL";

// Files written before race_best and flight_totals existed: every race time was a row of race_scores and
// the flight summary was summed over all mission logs. Both are folded into the new tables once.
const char* const kMigrateToVersion1 = R"SQL(
CREATE TABLE IF NOT EXISTS race_scores (
    id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INTEGER NOT NULL, race TEXT NOT NULL,
    aircraft TEXT NOT NULL, millis INTEGER NOT NULL, time_text TEXT NOT NULL, at INTEGER NOT NULL);
INSERT OR IGNORE INTO race_best (account_id, race, scope, aircraft, millis, time_text, at)
    SELECT account_id, race, aircraft, aircraft, millis, time_text, at FROM (
        SELECT *, ROW_NUMBER() OVER (PARTITION BY account_id, race, aircraft ORDER BY millis, id) AS n
        FROM race_scores) WHERE n = 1;
INSERT OR IGNORE INTO race_best (account_id, race, scope, aircraft, millis, time_text, at)
    SELECT account_id, race, '', aircraft, millis, time_text, at FROM (
        SELECT *, ROW_NUMBER() OVER (PARTITION BY account_id, race ORDER BY millis, id) AS n
        FROM race_scores) WHERE n = 1;
DROP TABLE race_scores;
INSERT OR IGNORE INTO flight_totals (account_id, missions, minutes, score, air_kills, ground_kills)
    SELECT account_id, COUNT(*), SUM(duration), SUM(score), SUM(air_kills), SUM(ground_kills)
    FROM mission_logs GROUP BY account_id;
PRAGMA user_version = 1;
)SQL";

// Each squadron's score and member count, kept by triggers on the members' rows, so the squadron ranking
// reads the first rows of an index instead of adding up every account.
const char* const kAddSquadTotals = R"SQL(
ALTER TABLE squads ADD COLUMN score INTEGER NOT NULL DEFAULT 0;
ALTER TABLE squads ADD COLUMN members INTEGER NOT NULL DEFAULT 0;
)SQL";
// The totals are computed from the members first, then the triggers keep them current. A member
// going from 100 to 150 points in a squadron of 1000 makes it 1000 - 100 + 150 = 1050, and the
// member count goes down and up by one. The update trigger needs no test for a missing squadron,
// because `id = NULL` matches no row. Writing squads.score by any other route would be carried
// along by these differences and not corrected.
const char* const kMigrateToVersion2 = R"SQL(
UPDATE squads SET score = (SELECT COALESCE(SUM(a.score), 0) FROM accounts a WHERE a.squad_id = squads.id),
    members = (SELECT COUNT(*) FROM accounts a WHERE a.squad_id = squads.id);
CREATE INDEX IF NOT EXISTS squads_rank ON squads(score DESC, name);
CREATE TRIGGER IF NOT EXISTS squad_totals_insert AFTER INSERT ON accounts WHEN NEW.squad_id IS NOT NULL BEGIN
    UPDATE squads SET score = score + NEW.score, members = members + 1 WHERE id = NEW.squad_id;
END;
CREATE TRIGGER IF NOT EXISTS squad_totals_update AFTER UPDATE OF score, squad_id ON accounts BEGIN
    UPDATE squads SET score = score - OLD.score, members = members - 1 WHERE id = OLD.squad_id;
    UPDATE squads SET score = score + NEW.score, members = members + 1 WHERE id = NEW.squad_id;
END;
CREATE TRIGGER IF NOT EXISTS squad_totals_delete AFTER DELETE ON accounts BEGIN
    UPDATE squads SET score = score - OLD.score, members = members - 1 WHERE id = OLD.squad_id;
END;
CREATE INDEX IF NOT EXISTS mission_logs_account_at ON mission_logs(account_id, at);
PRAGMA user_version = 2;
)SQL";

// The order is a contract with readAccount(), which reads by position from 0 (id) to 15
// (squad_role). A new column belongs at the end, with its read added there.
const char* const kAccountColumns =
    "id, name, email, pwhash, created, funds, gold, fuel, rank, score, current_aircraft, email_notification, "
    "flight_school, challanges, squad_id, squad_role";

// `where` becomes part of the SQL, so it must be fixed text with `?` for values, as in the three
// lookups below.
std::string accountQuery(const char* where) {
    return std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " + where;
}

} // namespace

// The order matters: migrate() works on tables that kSchema has just made sure exist. If any part
// fails, ok_ stays false and no thread is started. A memory database, or the temporary one SQLite
// opens for an empty path, is private to its connection, so a second connection from the thread
// would reach a different database.
SqliteAccountStore::SqliteAccountStore(const std::string& path) : db_(path) {
    ok_ = db_.ok() && db_.script(kSchema) && migrate();
    if (ok_ && path != ":memory:" && !path.empty())
        checkpointer_ = std::thread([this, path] { checkpointLoop(path); });
}

// The thread uses the mutex, the condition variable and the flag of this object, so it has to be
// joined before they are destroyed. The join also waits for a checkpoint in progress.
SqliteAccountStore::~SqliteAccountStore() {
    {
        // The flag is set under the mutex so that the change cannot fall between the thread's test
        // of it and its going to sleep, where the notification would be missed and the shutdown
        // would wait out the interval.
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopping_ = true;
    }
    stopCv_.notify_all();
    if (checkpointer_.joinable()) checkpointer_.join();
}

// Runs on the checkpointer thread, about twice a second, and copies finished pages of the
// write-ahead log into the database file. It has a connection of its own, so db_ is not shared
// between threads. `path` is a copy, since the constructor's argument is gone by the time the loop
// runs.
void SqliteAccountStore::checkpointLoop(std::string path) {
    SqliteDatabase db(path);
    // Without a connection the thread ends quietly; the store itself keeps working.
    if (!db.ok()) return;
    std::unique_lock<std::mutex> lock(stopMutex_);
    // wait_for tests the flag before it sleeps, so a stop requested during a checkpoint ends the
    // loop on the next pass without another wait. It returns false on a plain timeout, which is
    // the signal to do the work.
    while (!stopCv_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping_; })) {
        // The mutex is released during the disk work so that the destructor can set the flag
        // without waiting for it.
        lock.unlock();
        // PASSIVE never waits for the service thread's readers or writers.
        db.script("PRAGMA wal_checkpoint(PASSIVE);");
        lock.lock();
    }
}

// Brings the file to user_version 2 in one transaction. A new file starts at 0 and takes the same
// path as an old one: the first script finds nothing to fold in, then the squadron columns and
// triggers are added. A file at 1 skips the first script.
bool SqliteAccountStore::migrate() {
    std::int64_t version = 0;
    {
        auto st = db_.prepare("PRAGMA user_version");
        if (!st.row()) return false;
        version = st.integer(0);
    } // finished before the script: a running statement would lock the tables it drops
    // A file with a higher number is left alone as well.
    if (version >= 2) return true;
    bool hasTotals = false;
    {
        // SQLite has no IF NOT EXISTS for ADD COLUMN, and adding a column twice is an error, so
        // the column list is asked first.
        auto st = db_.prepare("SELECT COUNT(*) FROM pragma_table_info('squads') WHERE name = 'score'");
        hasTotals = st.row() && st.integer(0) > 0;
    }
    // The chain stops at the first failure, so COMMIT is reached only when every needed script
    // worked. user_version is part of the transaction in SQLite: a rollback restores the old
    // number along with the old tables, and the next opening tries again.
    bool ok = db_.script("BEGIN IMMEDIATE;") && (version >= 1 || db_.script(kMigrateToVersion1)) &&
              (hasTotals || db_.script(kAddSquadTotals)) && db_.script(kMigrateToVersion2) &&
              db_.script("COMMIT;");
    if (!ok) {
        db_.script("ROLLBACK;");
        log()->error("store: cannot bring the database file up to date: {}", db_.lastError());
    }
    return ok;
}

// Runs `work` and commits if it returns true, otherwise rolls back. The result is true only when
// the changes are committed, or, for a nested call, when the inner work succeeded.
bool SqliteAccountStore::transaction(const std::function<bool()>& work) {
    // SQLite does not nest BEGIN, so an inner call joins the outer transaction. Its failure undoes
    // nothing by itself: the outer work has to pass the false on, or the inner call's partial
    // changes are committed with the rest.
    if (depth_ > 0) {
        ++depth_;
        bool r = work();
        --depth_;
        return r;
    }
    // IMMEDIATE takes the write lock at the start, so a database locked by another writer shows up
    // before `work` has run and not at its first write.
    if (!db_.prepare("BEGIN IMMEDIATE").exec()) return false;
    ++depth_;
    bool commit = work();
    --depth_;
    // A failed COMMIT, for instance on a full disk, falls through to the rollback and is reported
    // as failure.
    if (commit && db_.prepare("COMMIT").exec()) return true;
    if (commit) log()->error("store: commit failed: {}", db_.lastError());
    // SQLite ends the transaction itself after some errors, and a ROLLBACK would then be an error
    // of its own, hence the question first.
    if (db_.inTransaction()) db_.prepare("ROLLBACK").exec();
    return false;
}

// Steps the bound statement once and turns the row into an account; no row gives nullopt. The
// statement must select kAccountColumns, since the numbers here are positions in that list.
std::optional<Account> SqliteAccountStore::readAccount(Statement& st) {
    if (!st.row()) return std::nullopt;
    Account a;
    a.id = st.integer(0);
    a.name = st.text(1);
    a.email = st.text(2);
    a.passwordHash = st.text(3);
    a.created = st.integer(4);
    a.funds = st.integer(5);
    a.gold = st.integer(6);
    a.fuel = st.integer(7);
    a.rank = st.integer(8);
    a.score = st.integer(9);
    a.currentAircraft = st.text(10);
    a.emailNotification = st.text(11);
    a.flightSchool = st.text(12);
    a.challanges = st.text(13);
    // NULL means no squadron, so the field is left untouched instead of being given a number that
    // looks like an id.
    if (!st.isNull(14)) a.squad = st.integer(14);
    a.squadRole = st.text(15);
    return a;
}

// Inserts the account and its first aircraft together. The two lookups before it give the caller
// the exact reason in the ordinary case; the unique columns decide in the end. `id` is set before
// the commit, so it is meaningful only with CreateResult::Created.
CreateResult SqliteAccountStore::createAccount(const NewAccount& a, AccountId& id) {
    if (accountByName(a.name)) return CreateResult::NameTaken;
    if (accountByEmail(a.email)) return CreateResult::EmailTaken;
    bool committed = transaction([&] {
        // Score, squadron and the text settings are not listed and take the defaults of the
        // schema.
        auto st = db_.prepare("INSERT INTO accounts (name, email, pwhash, created, funds, gold, fuel, rank, "
                              "current_aircraft) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        if (!st.bind(a.name)
                 .bind(a.email)
                 .bind(a.passwordHash)
                 .bind(a.created)
                 .bind(a.funds)
                 .bind(a.gold)
                 .bind(a.fuel)
                 .bind(a.rank)
                 .bind(a.currentAircraft)
                 .exec())
            return false;
        // Read at once, because the aircraft inserts below are inserts too and would replace the
        // last id.
        id = db_.lastInsertId();
        // addAircraft() numbers the aircraft in list order: 1, 2, 3. A tag given twice breaks the
        // primary key, and the whole account is rolled back.
        for (const std::string& tag : a.aircraft)
            if (!addAircraft(id, tag)) return false;
        return true;
    });
    // Created only when the commit went through: a full disk fails at COMMIT, after every insert worked.
    if (!committed) {
        // A concurrent registration of the same name or address loses here.
        if (accountByName(a.name)) return CreateResult::NameTaken;
        if (accountByEmail(a.email)) return CreateResult::EmailTaken;
        // Neither the name nor the address is taken, so the cause lies elsewhere, such as a full
        // disk or a locked file.
        return CreateResult::Failed;
    }
    return CreateResult::Created;
}

std::optional<Account> SqliteAccountStore::accountById(AccountId id) {
    auto st = db_.prepare(accountQuery("id = ?"));
    st.bind(id);
    return readAccount(st);
}

// The name column compares without regard to ASCII case, so "Ace" finds "ACE", in line with the
// unique check on insert.
std::optional<Account> SqliteAccountStore::accountByName(const std::string& name) {
    auto st = db_.prepare(accountQuery("name = ?"));
    st.bind(name);
    return readAccount(st);
}

std::optional<Account> SqliteAccountStore::accountByEmail(const std::string& email) {
    auto st = db_.prepare(accountQuery("email = ?"));
    st.bind(email);
    return readAccount(st);
}

// An unknown id deletes nothing and gives false. The count is compared with 1 because the account
// is a single row; SQLite does not include rows removed by foreign key cascades in it. The schema
// declares such cascades for the tables that refer to an account, and the delete trigger takes the
// score and the member off the squadron.
bool SqliteAccountStore::removeAccount(AccountId id) {
    auto st = db_.prepare("DELETE FROM accounts WHERE id = ?");
    return st.bind(id).exec() && db_.changes() == 1;
}

// True means the statement ran, even if no account has this id. The setters below answer the same
// way, except updateAircraft().
bool SqliteAccountStore::setPasswordHash(AccountId id, const std::string& hash) {
    return db_.prepare("UPDATE accounts SET pwhash = ? WHERE id = ?").bind(hash).bind(id).exec();
}

// A column name cannot be bound as a parameter, so each field has its own fixed statement. A new
// InventoryField needs a case here, or `sql` stays null. `value` replaces the old amount and is
// not added to it.
bool SqliteAccountStore::setInventory(AccountId id, InventoryField field, std::int64_t value) {
    const char* sql = nullptr;
    switch (field) {
    case InventoryField::Funds:
        sql = "UPDATE accounts SET funds = ? WHERE id = ?";
        break;
    case InventoryField::Gold:
        sql = "UPDATE accounts SET gold = ? WHERE id = ?";
        break;
    case InventoryField::Fuel:
        sql = "UPDATE accounts SET fuel = ? WHERE id = ?";
        break;
    case InventoryField::Rank:
        sql = "UPDATE accounts SET rank = ? WHERE id = ?";
        break;
    // This update fires the squad_totals_update trigger, which carries the difference into the
    // member's squadron.
    case InventoryField::Score:
        sql = "UPDATE accounts SET score = ? WHERE id = ?";
        break;
    }
    return db_.prepare(sql).bind(value).bind(id).exec();
}

bool SqliteAccountStore::setCurrentAircraft(AccountId id, const std::string& tag) {
    return db_.prepare("UPDATE accounts SET current_aircraft = ? WHERE id = ?").bind(tag).bind(id).exec();
}

// Maps a key to its column by exact, case-sensitive match. An unknown key gives false and writes
// nothing, so no caller's text ends up in the SQL.
bool SqliteAccountStore::setPlayerText(AccountId id, const std::string& key, const std::string& value) {
    const char* sql = nullptr;
    if (key == "EmailNotification")
        sql = "UPDATE accounts SET email_notification = ? WHERE id = ?";
    else if (key == "FlightSchool")
        sql = "UPDATE accounts SET flight_school = ? WHERE id = ?";
    else if (key == "Challanges")
        sql = "UPDATE accounts SET challanges = ? WHERE id = ?";
    else
        return false;
    return db_.prepare(sql).bind(value).bind(id).exec();
}

// Lists aircraft in the order they were added; rowid settles rows that share a seq, such as those
// left at the default 0.
std::vector<OwnedAircraft> SqliteAccountStore::aircraft(AccountId id) {
    std::vector<OwnedAircraft> out;
    auto st = db_.prepare("SELECT tag, engine, fuel, guns, engine_minutes FROM aircraft WHERE account_id = ? "
                          "ORDER BY seq, rowid");
    st.bind(id);
    while (st.row())
        out.push_back({st.text(0), static_cast<int>(st.integer(1)), static_cast<int>(st.integer(2)),
                       static_cast<int>(st.integer(3)), static_cast<int>(st.integer(4))});
    return out;
}

// The new seq is one above the account's highest: after 1, 2, 3 comes 4, and COALESCE turns the
// NULL of an empty list into 0, so the first gets 1. The id is bound twice, for the row and for
// the subquery. An aircraft already owned is refused by the primary key.
bool SqliteAccountStore::addAircraft(AccountId id, const std::string& tag) {
    return db_
        .prepare("INSERT INTO aircraft (account_id, tag, seq) VALUES (?, ?, "
                 "(SELECT COALESCE(MAX(seq), 0) + 1 FROM aircraft WHERE account_id = ?))")
        .bind(id)
        .bind(tag)
        .bind(id)
        .exec();
}

// False when the account does not own this aircraft. SQLite counts matched rows even if the values
// stay the same, so writing identical levels still succeeds.
bool SqliteAccountStore::updateAircraft(AccountId id, const OwnedAircraft& a) {
    return db_.prepare("UPDATE aircraft SET engine = ?, fuel = ?, guns = ?, engine_minutes = ? "
                       "WHERE account_id = ? AND tag = ?")
               .bind(a.engine)
               .bind(a.fuel)
               .bind(a.guns)
               .bind(a.engineMinutes)
               .bind(id)
               .bind(a.tag)
               .exec() &&
           db_.changes() == 1;
}

std::vector<StoredSetting> SqliteAccountStore::settings(AccountId id) {
    std::vector<StoredSetting> out;
    auto st =
        db_.prepare("SELECT section, key, value FROM settings WHERE account_id = ? ORDER BY section, key");
    st.bind(id);
    while (st.row()) out.push_back({st.text(0), st.text(1), st.text(2)});
    return out;
}

// The primary key makes a second write of the same section and key an update, so a setting has one
// value per account.
bool SqliteAccountStore::putSetting(AccountId id, const StoredSetting& s) {
    return db_
        .prepare("INSERT INTO settings (account_id, section, key, value) VALUES (?, ?, ?, ?) "
                 "ON CONFLICT(account_id, section, key) DO UPDATE SET value = excluded.value")
        .bind(id)
        .bind(s.section)
        .bind(s.key)
        .bind(s.value)
        .exec();
}

// Stores the hash it is given; the lookups below compare hashes too, so callers must hash a token
// the same way each time.
bool SqliteAccountStore::addToken(const std::string& tokenHash, AccountId id, UnixSeconds expires) {
    return db_.prepare("INSERT INTO tokens (token_hash, account_id, expires) VALUES (?, ?, ?)")
        .bind(tokenHash)
        .bind(id)
        .bind(expires)
        .exec();
}

// A token is good while expires > now: one that expires at 1000 is refused at 1000. pruneTokens()
// deletes with the opposite test, expires <= now, so the two agree on the boundary.
std::optional<AccountId> SqliteAccountStore::tokenAccount(const std::string& tokenHash, UnixSeconds now) {
    auto st = db_.prepare("SELECT account_id FROM tokens WHERE token_hash = ? AND expires > ?");
    st.bind(tokenHash).bind(now);
    if (!st.row()) return std::nullopt;
    return st.integer(0);
}

// Sets the new expiry outright, whether it is later or earlier than the old one. A hash without a
// row still counts as success.
bool SqliteAccountStore::extendToken(const std::string& tokenHash, UnixSeconds expires) {
    return db_.prepare("UPDATE tokens SET expires = ? WHERE token_hash = ?")
        .bind(expires)
        .bind(tokenHash)
        .exec();
}

// Clears expired tokens of every account first, then trims this account to the `keep` tokens that
// expire last. With seven live tokens and `keep` 5, the two that expire soonest go. Clearing first
// means the second statement chooses among live tokens. A `keep` of 0 removes all of them; a
// negative LIMIT means no limit in SQLite and removes none.
void SqliteAccountStore::pruneTokens(AccountId id, UnixSeconds now, int keep) {
    db_.prepare("DELETE FROM tokens WHERE expires <= ?").bind(now).exec();
    db_.prepare("DELETE FROM tokens WHERE account_id = ? AND token_hash NOT IN "
                "(SELECT token_hash FROM tokens WHERE account_id = ? ORDER BY expires DESC LIMIT ?)")
        .bind(id)
        .bind(id)
        .bind(keep)
        .exec();
}

bool SqliteAccountStore::removeTokens(AccountId id) {
    return db_.prepare("DELETE FROM tokens WHERE account_id = ?").bind(id).exec();
}

// An account has at most one code. A new one overwrites the old and sets the attempts back to 0,
// so failed tries against the previous code do not count against it.
bool SqliteAccountStore::putResetCode(const ResetCode& c) {
    return db_
        .prepare("INSERT INTO reset_codes (account_id, code_hash, expires, attempts) VALUES (?, ?, ?, 0) "
                 "ON CONFLICT(account_id) DO UPDATE SET code_hash = excluded.code_hash, "
                 "expires = excluded.expires, attempts = 0")
        .bind(c.account)
        .bind(c.codeHash)
        .bind(c.expires)
        .exec();
}

// Returns the code whether or not it has expired or used up its tries; the expiry and the count go
// back with it for the caller to judge.
std::optional<ResetCode> SqliteAccountStore::resetCode(AccountId id) {
    auto st = db_.prepare("SELECT code_hash, expires, attempts FROM reset_codes WHERE account_id = ?");
    st.bind(id);
    if (!st.row()) return std::nullopt;
    return ResetCode{id, st.text(0), st.integer(1), static_cast<int>(st.integer(2))};
}

// The database adds the one, so there is no read and write back that could lose a count in
// between.
bool SqliteAccountStore::countResetAttempt(AccountId id) {
    return db_.prepare("UPDATE reset_codes SET attempts = attempts + 1 WHERE account_id = ?").bind(id).exec();
}

bool SqliteAccountStore::removeResetCode(AccountId id) {
    return db_.prepare("DELETE FROM reset_codes WHERE account_id = ?").bind(id).exec();
}

// Returns the id of the queued mail, or 0 on failure. SQLite numbers these rows from 1, so 0
// cannot be mistaken for a mail.
std::int64_t SqliteAccountStore::queueMail(const OutboxMail& m) {
    if (!db_.prepare("INSERT INTO mail_outbox (created, recipient, subject, body) VALUES (?, ?, ?, ?)")
             .bind(m.created)
             .bind(m.recipient)
             .bind(m.subject)
             .bind(m.body)
             .exec())
        return 0;
    return db_.lastInsertId();
}

// Newest first, sent and unsent alike; the flag in the last column tells them apart.
std::vector<OutboxMail> SqliteAccountStore::outbox(int limit) {
    std::vector<OutboxMail> out;
    auto st = db_.prepare(
        "SELECT id, created, recipient, subject, body, sent FROM mail_outbox ORDER BY id DESC LIMIT ?");
    st.bind(limit);
    while (st.row())
        out.push_back({st.integer(0), st.integer(1), st.text(2), st.text(3), st.text(4), st.integer(5) != 0});
    return out;
}

bool SqliteAccountStore::markMailSent(std::int64_t id) {
    // The row stays as a record but its text is dropped, so outbox() returns sent mail with an
    // empty body.
    return db_.prepare("UPDATE mail_outbox SET sent = 1, body = '' WHERE id = ?").bind(id).exec();
}

// Writes the log, adds it to the running totals and trims old logs, all or nothing, so the totals
// cannot miss or double a flight. The trim finds the newest log beyond the bound and deletes it
// and older ones: with a bound of 3 and ids 1 to 4, OFFSET 3 lands on id 1 and leaves 2, 3 and 4.
// With too few logs the subquery is NULL and nothing matches. ?1 appears twice but is bound once.
bool SqliteAccountStore::addMissionLog(AccountId id, const MissionLog& l) {
    return transaction([&] {
        if (!db_.prepare("INSERT INTO mission_logs (account_id, at, scene, aircraft, duration, air_state, "
                         "dmg_state, score, air_kills, ground_kills) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                 .bind(id)
                 .bind(l.at)
                 .bind(l.scene)
                 .bind(l.aircraft)
                 .bind(l.duration)
                 .bind(l.airState)
                 .bind(l.dmgState)
                 .bind(l.score)
                 .bind(l.airKills)
                 .bind(l.groundKills)
                 .exec())
            return false;
        // The first flight creates the row with one mission. On a conflict the plain names are the
        // stored totals and `excluded` holds this flight: 40 stored minutes and a flight of 12
        // give 52. Trimmed logs stay counted because the totals are not computed from
        // mission_logs.
        if (!db_.prepare("INSERT INTO flight_totals (account_id, missions, minutes, score, air_kills, "
                         "ground_kills) VALUES (?, 1, ?, ?, ?, ?) ON CONFLICT(account_id) DO UPDATE SET "
                         "missions = missions + 1, minutes = minutes + excluded.minutes, "
                         "score = score + excluded.score, air_kills = air_kills + excluded.air_kills, "
                         "ground_kills = ground_kills + excluded.ground_kills")
                 .bind(id)
                 .bind(l.duration)
                 .bind(l.score)
                 .bind(l.airKills)
                 .bind(l.groundKills)
                 .exec())
            return false;
        // Only the newest logs stay; the walk to the cut is at most the bound's length.
        return db_
            .prepare("DELETE FROM mission_logs WHERE account_id = ?1 AND id <= (SELECT id FROM mission_logs "
                     "WHERE account_id = ?1 ORDER BY id DESC LIMIT 1 OFFSET ?2)")
            .bind(id)
            .bind(kMissionLogsPerAccount)
            .exec();
    });
}

FlightSummary SqliteAccountStore::flightSummary(AccountId id) {
    FlightSummary s;
    auto st = db_.prepare("SELECT missions, minutes, score, air_kills, ground_kills FROM flight_totals "
                          "WHERE account_id = ?");
    st.bind(id);
    // An account that has not flown has no row and gets the summary as constructed.
    if (st.row()) {
        s.missions = static_cast<int>(st.integer(0));
        s.minutes = st.integer(1);
        s.score = st.integer(2);
        s.airKills = st.integer(3);
        s.groundKills = st.integer(4);
    }
    return s;
}

// MAX over no rows still returns one row, holding NULL, so both checks are needed to tell an
// account without flights. The index on (account_id, at) lets SQLite go straight to the latest
// time.
std::optional<UnixSeconds> SqliteAccountStore::lastMissionTime(AccountId id) {
    auto st = db_.prepare("SELECT MAX(at) FROM mission_logs WHERE account_id = ?");
    st.bind(id);
    if (!st.row() || st.isNull(0)) return std::nullopt;
    return st.integer(0);
}

// Newest first by id, which is the order of writing and not necessarily that of `at`. The length
// is bounded by the trim in addMissionLog().
std::vector<MissionLog> SqliteAccountStore::missionLogs(AccountId id) {
    std::vector<MissionLog> out;
    auto st = db_.prepare("SELECT at, scene, aircraft, duration, air_state, dmg_state, score, air_kills, "
                          "ground_kills FROM mission_logs WHERE account_id = ? ORDER BY id DESC");
    st.bind(id);
    while (st.row())
        out.push_back({st.integer(0), st.text(1), st.text(2), static_cast<int>(st.integer(3)), st.text(4),
                       st.text(5), static_cast<int>(st.integer(6)), static_cast<int>(st.integer(7)),
                       static_cast<int>(st.integer(8))});
    return out;
}

// The limit is applied inside the subquery, before the joins. Each join matches at most one row,
// so it cannot multiply players, and the LEFT JOINs keep those without flights or squadron, with 0
// and an empty tag from COALESCE. The order is stated again outside because a join does not
// promise to keep it. Equal scores are ranked by name.
std::vector<PlayerScore> SqliteAccountStore::topPlayers(int limit) {
    std::vector<PlayerScore> out;
    // The first rows of the score index, then their totals: the cost follows the limit, not the table.
    auto st =
        db_.prepare("SELECT a.name, a.rank, a.score, COALESCE(t.missions, 0), COALESCE(t.air_kills, 0), "
                    "COALESCE(t.ground_kills, 0), COALESCE(s.tag, '') FROM "
                    "(SELECT * FROM accounts ORDER BY score DESC, name LIMIT ?) a "
                    "LEFT JOIN flight_totals t ON t.account_id = a.id "
                    "LEFT JOIN squads s ON s.id = a.squad_id ORDER BY a.score DESC, a.name");
    st.bind(limit);
    while (st.row())
        out.push_back({st.text(0), st.integer(1), st.integer(2), static_cast<int>(st.integer(3)),
                       st.integer(4), st.integer(5), st.text(6)});
    return out;
}

// True means the run was processed, not that it was a record: a slower time leaves the stored row
// alone and still succeeds.
bool SqliteAccountStore::addRaceScore(AccountId id, const std::string& race, const std::string& aircraft,
                                      std::int64_t millis, const std::string& timeText, UnixSeconds at) {
    // One row per scope, replaced only by a faster time (an equal time keeps the earlier run).
    return transaction([&] {
        // One run is offered to two rows, the best in this aircraft and the best in any. With
        // 61000 stored for the aircraft and 60000 overall, a run of 60500 replaces the first and
        // leaves the second. The transaction keeps the pair in step, so the overall best is not
        // slower than an aircraft's own.
        for (const std::string& scope : {aircraft, std::string()})
            if (!db_.prepare(
                        "INSERT INTO race_best (account_id, race, scope, aircraft, millis, time_text, at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(account_id, race, scope) DO UPDATE SET "
                        "aircraft = excluded.aircraft, millis = excluded.millis, "
                        "time_text = excluded.time_text, at = excluded.at "
                        "WHERE excluded.millis < race_best.millis")
                     .bind(id)
                     .bind(race)
                     .bind(scope)
                     .bind(aircraft)
                     .bind(millis)
                     .bind(timeText)
                     .bind(at)
                     .exec())
                return false;
        return true;
    });
}

// `aircraft` is compared with scope, not with the aircraft column. For the overall row the entry
// therefore names the aircraft that flew the time. The primary key allows one row at most.
std::optional<RaceEntry> SqliteAccountStore::bestRace(AccountId id, const std::string& race,
                                                      const std::string& aircraft) {
    auto st = db_.prepare("SELECT a.name, r.aircraft, r.millis, r.time_text FROM race_best r "
                          "JOIN accounts a ON a.id = r.account_id "
                          "WHERE r.account_id = ? AND r.race = ? AND r.scope = ?");
    st.bind(id).bind(race).bind(aircraft);
    if (!st.row()) return std::nullopt;
    return RaceEntry{st.text(0), st.text(1), st.integer(2), st.text(3)};
}

// A pilot appears once per ranking, since race_best has one row per account, race and scope. The
// index on race, scope and millis holds the rows in ranking order; equal times are listed by name.
std::vector<RaceEntry> SqliteAccountStore::topRace(const std::string& race, const std::string& aircraft,
                                                   int limit) {
    std::vector<RaceEntry> out;
    auto st = db_.prepare("SELECT a.name, r.aircraft, r.millis, r.time_text FROM race_best r "
                          "JOIN accounts a ON a.id = r.account_id WHERE r.race = ? AND r.scope = ? "
                          "ORDER BY r.millis, a.name LIMIT ?");
    st.bind(race).bind(aircraft).bind(limit);
    while (st.row()) out.push_back({st.text(0), st.text(1), st.integer(2), st.text(3)});
    return out;
}

// Gives nullopt when the tag or the name is taken, in whatever ASCII case, and for other failures
// as well. The squadron starts with score 0 and no members; the founder joins through
// setMembership().
std::optional<SquadId> SqliteAccountStore::createSquad(const std::string& tag, const std::string& name,
                                                       UnixSeconds at) {
    if (!db_.prepare("INSERT INTO squads (tag, name, created) VALUES (?, ?, ?)")
             .bind(tag)
             .bind(name)
             .bind(at)
             .exec())
        return std::nullopt;
    return db_.lastInsertId();
}

// Steps the statement by one row, which serves both the single lookups and the loop in
// invitesOf(). The query must select id, tag, name and created in this order.
std::optional<Squad> SqliteAccountStore::readSquad(Statement& st) {
    if (!st.row()) return std::nullopt;
    return Squad{st.integer(0), st.text(1), st.text(2), st.integer(3)};
}

std::optional<Squad> SqliteAccountStore::squadById(SquadId id) {
    auto st = db_.prepare("SELECT id, tag, name, created FROM squads WHERE id = ?");
    st.bind(id);
    return readSquad(st);
}

std::optional<Squad> SqliteAccountStore::squadByName(const std::string& name) {
    auto st = db_.prepare("SELECT id, tag, name, created FROM squads WHERE name = ?");
    st.bind(name);
    return readSquad(st);
}

std::optional<Squad> SqliteAccountStore::squadByTag(const std::string& tag) {
    auto st = db_.prepare("SELECT id, tag, name, created FROM squads WHERE tag = ?");
    st.bind(tag);
    return readSquad(st);
}

// The schema declares that members' squad_id becomes NULL and that open invitations go with the
// squadron. Success does not tell whether the id existed.
bool SqliteAccountStore::removeSquad(SquadId id) {
    return db_.prepare("DELETE FROM squads WHERE id = ?").bind(id).exec();
}

// Joins, leaves or changes role, depending on `squad`; nullopt means no squadron. The change of
// squad_id fires the totals trigger: a pilot with 200 points moving from squadron 3 to 5 takes 200
// points and one member from 3 and adds them to 5. Invitations are not touched here.
bool SqliteAccountStore::setMembership(AccountId id, std::optional<SquadId> squad, const std::string& role) {
    // Values are bound in placeholder order, so the squadron or its NULL has to be bound before
    // the role and the id.
    auto st = db_.prepare("UPDATE accounts SET squad_id = ?, squad_role = ? WHERE id = ?");
    if (squad)
        st.bind(*squad);
    else
        st.bindNull();
    return st.bind(role).bind(id).exec();
}

// 'CO' comes first, then 'XO', then the rest, by name within each group. The roles are compared
// exactly, so one spelled differently sorts with the rest.
std::vector<SquadMember> SqliteAccountStore::squadMembers(SquadId id) {
    std::vector<SquadMember> out;
    auto st = db_.prepare(
        "SELECT id, name, email, squad_role, email_notification, score FROM accounts "
        "WHERE squad_id = ? ORDER BY CASE squad_role WHEN 'CO' THEN 0 WHEN 'XO' THEN 1 ELSE 2 END, "
        "name");
    st.bind(id);
    while (st.row())
        out.push_back({st.integer(0), st.text(1), st.text(2), st.text(3), st.text(4), st.integer(5)});
    return out;
}

// The primary key refuses a second invitation of the same pilot to the same squadron, and the call
// gives false.
bool SqliteAccountStore::addInvite(SquadId squad, AccountId id, UnixSeconds at) {
    return db_.prepare("INSERT INTO squad_invites (squad_id, account_id, at) VALUES (?, ?, ?)")
        .bind(squad)
        .bind(id)
        .bind(at)
        .exec();
}

bool SqliteAccountStore::hasInvite(SquadId squad, AccountId id) {
    auto st = db_.prepare("SELECT 1 FROM squad_invites WHERE squad_id = ? AND account_id = ?");
    st.bind(squad).bind(id);
    return st.row();
}

// Gives true even if there was no such invitation, so hasInvite() is the way to find out.
bool SqliteAccountStore::removeInvite(SquadId squad, AccountId id) {
    return db_.prepare("DELETE FROM squad_invites WHERE squad_id = ? AND account_id = ?")
        .bind(squad)
        .bind(id)
        .exec();
}

// Oldest invitation first. The loop ends when readSquad() finds no further row.
std::vector<Squad> SqliteAccountStore::invitesOf(AccountId id) {
    std::vector<Squad> out;
    auto st = db_.prepare("SELECT s.id, s.tag, s.name, s.created FROM squad_invites i "
                          "JOIN squads s ON s.id = i.squad_id WHERE i.account_id = ? ORDER BY i.at, s.name");
    st.bind(id);
    while (auto s = readSquad(st)) out.push_back(*s);
    return out;
}

// Score and member count come from the columns the triggers maintain, so no accounts are added up
// here. The subquery looks up one 'CO' for each listed squadron: LIMIT 1 takes the first by name
// if there are several, and COALESCE gives an empty name if there is none. Equal scores are ranked
// by squadron name, matching the squads_rank index.
std::vector<SquadScore> SqliteAccountStore::squadScores(int limit) {
    std::vector<SquadScore> out;
    auto st = db_.prepare("SELECT s.tag, s.name, s.score, s.members, COALESCE((SELECT a.name FROM accounts a "
                          "WHERE a.squad_id = s.id AND a.squad_role = 'CO' ORDER BY a.name LIMIT 1), '') "
                          "FROM squads s ORDER BY s.score DESC, s.name LIMIT ?");
    st.bind(limit);
    while (st.row())
        out.push_back({st.text(0), st.text(1), st.integer(2), static_cast<int>(st.integer(3)), st.text(4)});
    return out;
}

} // namespace server
