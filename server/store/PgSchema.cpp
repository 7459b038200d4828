/*
 * Brings a PostgreSQL database to a wanted schema version by running numbered SQL scripts in
 * order. The version lives in the one row of velkor_schema; the scripts live in kSteps, whose
 * length is the newest version. One call takes a lock, reads the stored version, refuses a
 * database it cannot place, runs the steps still ahead of it and commits. Tables, copied rows and
 * the stored version share a single transaction, so a failed step takes the earlier steps of the
 * same call back with it.
 */
#include "server/store/PgSchema.hpp"

#include "server/core/ServerLog.hpp"

#include <array>

namespace server {

namespace {

/// Step 1: accounts and their belongings, the mail outbox, flights and scores, squadrons, and the arena
/// score board and flights. Names are unique without regard to case, as in the embedded store.
const char* const kStep1 = R"SQL(
CREATE TABLE squads (
    id BIGSERIAL PRIMARY KEY,
    tag TEXT NOT NULL,
    name TEXT NOT NULL,
    created BIGINT NOT NULL
);
CREATE UNIQUE INDEX squads_tag_key ON squads (lower(tag));
CREATE UNIQUE INDEX squads_name_key ON squads (lower(name));
CREATE TABLE accounts (
    id BIGSERIAL PRIMARY KEY,
    name TEXT NOT NULL,
    email TEXT NOT NULL,
    pwhash TEXT NOT NULL,
    created BIGINT NOT NULL,
    funds BIGINT NOT NULL DEFAULT 0,
    gold BIGINT NOT NULL DEFAULT 0,
    fuel BIGINT NOT NULL DEFAULT 0,
    rank BIGINT NOT NULL DEFAULT 1,
    score BIGINT NOT NULL DEFAULT 0,
    current_aircraft TEXT NOT NULL DEFAULT '',
    email_notification TEXT NOT NULL DEFAULT 'ON',
    flight_school TEXT NOT NULL DEFAULT '',
    challanges TEXT NOT NULL DEFAULT '',
    squad_id BIGINT REFERENCES squads(id) ON DELETE SET NULL,
    squad_role TEXT NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX accounts_name_key ON accounts (lower(name));
CREATE UNIQUE INDEX accounts_email_key ON accounts (lower(email));
CREATE INDEX accounts_squad ON accounts (squad_id);
CREATE INDEX accounts_score ON accounts (score DESC);
CREATE TABLE aircraft (
    account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    tag TEXT NOT NULL,
    engine INTEGER NOT NULL DEFAULT 1,
    fuel INTEGER NOT NULL DEFAULT 1,
    guns INTEGER NOT NULL DEFAULT 1,
    engine_minutes INTEGER NOT NULL DEFAULT 0,
    seq INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (account_id, tag)
);
CREATE TABLE settings (
    account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    section TEXT NOT NULL,
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (account_id, section, key)
);
CREATE TABLE tokens (
    token_hash TEXT PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    expires BIGINT NOT NULL
);
CREATE INDEX tokens_account ON tokens (account_id);
CREATE INDEX tokens_expires ON tokens (expires);
CREATE TABLE reset_codes (
    account_id BIGINT PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
    code_hash TEXT NOT NULL,
    expires BIGINT NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE mail_outbox (
    id BIGSERIAL PRIMARY KEY,
    created BIGINT NOT NULL,
    recipient TEXT NOT NULL,
    subject TEXT NOT NULL,
    body TEXT NOT NULL,
    sent BOOLEAN NOT NULL DEFAULT FALSE
);
CREATE TABLE mission_logs (
    id BIGSERIAL PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    at BIGINT NOT NULL,
    scene TEXT NOT NULL,
    aircraft TEXT NOT NULL,
    duration INTEGER NOT NULL,
    air_state TEXT NOT NULL,
    dmg_state TEXT NOT NULL,
    score INTEGER NOT NULL,
    air_kills INTEGER NOT NULL,
    ground_kills INTEGER NOT NULL
);
CREATE INDEX mission_logs_account ON mission_logs (account_id);
CREATE TABLE race_scores (
    id BIGSERIAL PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    race TEXT NOT NULL,
    aircraft TEXT NOT NULL,
    millis BIGINT NOT NULL,
    time_text TEXT NOT NULL,
    at BIGINT NOT NULL
);
CREATE INDEX race_scores_race ON race_scores (race, aircraft, millis);
CREATE INDEX race_scores_account ON race_scores (account_id, race, aircraft, millis);
CREATE TABLE squad_invites (
    squad_id BIGINT NOT NULL REFERENCES squads(id) ON DELETE CASCADE,
    account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    at BIGINT NOT NULL,
    PRIMARY KEY (squad_id, account_id)
);
CREATE INDEX squad_invites_account ON squad_invites (account_id);
CREATE TABLE arena_scores (
    arena TEXT NOT NULL,
    month TEXT NOT NULL,
    account_id BIGINT NOT NULL,
    name TEXT NOT NULL,
    kills INTEGER NOT NULL DEFAULT 0,
    deaths INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (arena, month, account_id)
);
CREATE TABLE arena_flights (
    id BIGSERIAL PRIMARY KEY,
    arena TEXT NOT NULL,
    account_id BIGINT NOT NULL,
    at BIGINT NOT NULL,
    aircraft TEXT NOT NULL,
    minutes INTEGER NOT NULL,
    air_state TEXT NOT NULL,
    damage_state TEXT NOT NULL,
    reported_air_kills INTEGER NOT NULL,
    reported_ground_kills INTEGER NOT NULL,
    air_kills INTEGER NOT NULL,
    ground_kills INTEGER NOT NULL
);
)SQL";

/// Step 2: what the processes of a server on several machines tell each other (server/cluster).
const char* const kStep2 = R"SQL(
CREATE TABLE arena_presence (
    process TEXT NOT NULL,
    arena TEXT NOT NULL,
    address TEXT NOT NULL,
    players INTEGER NOT NULL,
    beat TIMESTAMPTZ NOT NULL,
    PRIMARY KEY (process, arena)
);
CREATE TABLE kill_ledger (
    account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    arena TEXT NOT NULL,
    air INTEGER NOT NULL DEFAULT 0,
    ground INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (account_id, arena)
);
)SQL";

/// Step 3: each account keeps only its best time per race and aircraft (scope = the aircraft) and its best in
/// any aircraft (scope = ''), so a ranking reads the first rows of one index; and running flight totals, so
/// a summary does not add up every mission log. The earlier rows are folded in once.
const char* const kStep3 = R"SQL(
CREATE TABLE race_best (
    account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    race TEXT NOT NULL,
    scope TEXT NOT NULL,
    aircraft TEXT NOT NULL,
    millis BIGINT NOT NULL,
    time_text TEXT NOT NULL,
    at BIGINT NOT NULL,
    PRIMARY KEY (account_id, race, scope)
);
CREATE INDEX race_best_rank ON race_best (race, scope, millis);
INSERT INTO race_best (account_id, race, scope, aircraft, millis, time_text, at)
    SELECT DISTINCT ON (account_id, race, aircraft) account_id, race, aircraft, aircraft, millis, time_text, at
    FROM race_scores ORDER BY account_id, race, aircraft, millis, id;
INSERT INTO race_best (account_id, race, scope, aircraft, millis, time_text, at)
    SELECT DISTINCT ON (account_id, race) account_id, race, '', aircraft, millis, time_text, at
    FROM race_scores ORDER BY account_id, race, millis, id;
DROP TABLE race_scores;
CREATE TABLE flight_totals (
    account_id BIGINT PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
    missions BIGINT NOT NULL DEFAULT 0,
    minutes BIGINT NOT NULL DEFAULT 0,
    score BIGINT NOT NULL DEFAULT 0,
    air_kills BIGINT NOT NULL DEFAULT 0,
    ground_kills BIGINT NOT NULL DEFAULT 0
);
INSERT INTO flight_totals (account_id, missions, minutes, score, air_kills, ground_kills)
    SELECT account_id, COUNT(*), SUM(duration), SUM(score), SUM(air_kills), SUM(ground_kills)
    FROM mission_logs GROUP BY account_id;
CREATE INDEX mission_logs_account_at ON mission_logs (account_id, at);
)SQL";

/// Step 4: squadron scores and member counts kept by a trigger on the members' rows, so the squadron
/// ranking reads the first rows of an index instead of adding up every account; the monthly arena
/// scores in ranking order.
const char* const kStep4 = R"SQL(
ALTER TABLE squads ADD COLUMN score BIGINT NOT NULL DEFAULT 0, ADD COLUMN members INTEGER NOT NULL DEFAULT 0;
UPDATE squads s SET score = COALESCE((SELECT SUM(a.score) FROM accounts a WHERE a.squad_id = s.id), 0),
    members = (SELECT COUNT(*) FROM accounts a WHERE a.squad_id = s.id);
CREATE INDEX squads_rank ON squads (score DESC);
CREATE FUNCTION velkor_squad_totals() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') AND OLD.squad_id IS NOT NULL THEN
        UPDATE squads SET score = score - OLD.score, members = members - 1 WHERE id = OLD.squad_id;
    END IF;
    IF TG_OP IN ('UPDATE', 'INSERT') AND NEW.squad_id IS NOT NULL THEN
        UPDATE squads SET score = score + NEW.score, members = members + 1 WHERE id = NEW.squad_id;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER squad_totals AFTER INSERT OR DELETE OR UPDATE OF score, squad_id ON accounts
    FOR EACH ROW EXECUTE FUNCTION velkor_squad_totals();
CREATE INDEX arena_scores_rank ON arena_scores (arena, month, kills DESC, deaths);
)SQL";

// The position in this array is the version: kSteps[0] leads from 0 to 1, kSteps[3] from 3 to 4. A
// new step goes at the end and the array size grows with it; a size raised without an entry would
// leave a null script. Reordering or editing an old step does not reach databases that have passed
// it, because their stored number skips it. Later steps build on earlier ones: step 3 reads and
// drops the race_scores table of step 1.
const std::array<const char*, 4> kSteps = {kStep1, kStep2, kStep3, kStep4};

/// Any number will do as long as it is the same in every process of this server.
constexpr std::int64_t kMigrationLock = 0x76656c6b6f72;

} // namespace

// Taken from the array length, so a step added to kSteps raises the version without a second
// number to maintain.
int pgSchemaVersion() {
    return static_cast<int>(kSteps.size());
}

// Runs the steps above the stored version up to `upTo`. With `upTo` at or below the stored version
// the loop has nothing to run and the call still succeeds, as there is no path down to an older
// version. `error` is written only on failure.
bool pgMigrate(PgConnection& db, std::string& error, int upTo) {
    // Values outside 1 to 4 mean the newest step: 0, -1 and 9 all become 4, while 2 stays 2. This
    // also keeps the index into kSteps within the array.
    if (upTo <= 0 || upTo > pgSchemaVersion()) upTo = pgSchemaVersion();
    // The message is an argument, so a db.lastError() in it is read before the rollback here sends
    // another statement. Returning false lets each check leave with `return fail(...)`.
    auto fail = [&](const std::string& what) {
        error = what;
        db.rollback();
        return false;
    };
    // PostgreSQL rolls back CREATE, ALTER and DROP like any other change, which is what lets one
    // transaction cover several steps. The connection is not re-opened while a transaction is
    // open, so a connection lost halfway cannot let the remaining steps run outside it.
    if (!db.begin()) return fail("cannot begin the schema transaction: " + db.lastError());
    // The lock must come before the version is read. A second process waits here until the first
    // commits or rolls back, which also frees the lock, and then finds the version the first one
    // left. Reading first would let both see the old number and run the same steps.
    if (!db.query("SELECT pg_advisory_xact_lock($1)", kMigrationLock).ok())
        return fail("cannot take the schema lock: " + db.lastError());
    // to_regclass gives NULL for a table that does not exist. Selecting from a missing table would
    // be an error instead, and an error makes PostgreSQL refuse the rest of the transaction.
    auto found =
        db.query("SELECT to_regclass('velkor_schema') IS NOT NULL, to_regclass('accounts') IS NOT NULL");
    if (!found.ok()) return fail("cannot read the schema: " + db.lastError());
    // PostgreSQL writes a boolean in text form as "t" or "f".
    bool versioned = found.text(0, 0) == "t";
    int version = 0;
    if (versioned) {
        // The table is meant to hold exactly one row. With none or several the version is
        // ambiguous, so the upgrade stops rather than picking one.
        auto v = db.query("SELECT version FROM velkor_schema");
        if (!v.ok() || v.rows() != 1)
            return fail("the schema version table is unreadable: " + db.lastError());
        version = static_cast<int>(v.integer(0, 0));
    } else if (found.text(0, 1) == "t") {
        // Without this check the database would count as version 0, and step 1 would run into the
        // foreign accounts table. A database with neither table is a new one and goes on at
        // version 0.
        return fail("the database has an accounts table but no schema version: it belongs to another "
                    "application or an unknown version");
    }
    // The comparison is with the newest known step, not with `upTo`: a database at 4 opened with
    // `upTo` 2 is accepted and left as it is.
    if (version > pgSchemaVersion())
        return fail("the database schema is version " + std::to_string(version) +
                    ", newer than this server (" + std::to_string(pgSchemaVersion()) +
                    "): upgrade the server first");
    // The row with 0 has to exist before the loop, because each step records itself with an
    // UPDATE, which would change nothing in an empty table. Two statements in one text need
    // script(), since a prepared statement holds one command.
    if (!versioned) {
        std::string why;
        if (!db.script("CREATE TABLE velkor_schema (version INTEGER NOT NULL); "
                       "INSERT INTO velkor_schema VALUES (0);",
                       &why))
            return fail("cannot create the schema: " + why);
    }
    // A database at version 2 with `upTo` 4 runs steps 3 and 4, which are kSteps[2] and kSteps[3].
    // A new one starts at step 1.
    for (int step = version + 1; step <= upTo; ++step) {
        std::string why;
        if (!db.script(kSteps[static_cast<std::size_t>(step - 1)], &why))
            return fail("cannot create the schema (step " + std::to_string(step) + "): " + why);
        // The number moves in the same transaction as the step's tables, so the stored version
        // cannot run ahead of or behind what exists.
        if (!db.query("UPDATE velkor_schema SET version = $1", step).ok())
            return fail("cannot record the schema version: " + db.lastError());
    }
    // Nothing done above is visible to other connections until this succeeds.
    if (!db.commit()) return fail("cannot commit the schema: " + db.lastError());
    // `version` still holds the number found at the start, so the line shows the whole jump, and a
    // start with nothing to upgrade stays silent.
    if (version < upTo) log()->info("database schema brought from version {} to {}", version, upTo);
    return true;
}

} // namespace server
