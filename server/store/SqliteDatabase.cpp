/*
 * Wraps a SQLite connection and lends out its prepared statements. prepare() finds or compiles a
 * statement and returns a short-lived Statement; the caller binds values from left to right, steps
 * with row() or exec(), and the destructor makes the handle ready for reuse. Failed preparation
 * and failed binds are remembered, so a chain of calls can be checked once, at the step.
 */
#include "server/store/SqliteDatabase.hpp"

#include "server/core/ServerLog.hpp"

#include <sqlite3.h>

namespace server {

// Resets rather than finalizes, since the cache owns the handle. The reset also ends a half-read
// query, which would otherwise hold back checkpoints.
Statement::~Statement() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

Statement& Statement::bind(std::int64_t v) {
    if (stmt_ && sqlite3_bind_int64(stmt_, next_++, v) != SQLITE_OK) failed_ = true;
    return *this;
}

Statement& Statement::bind(std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may die before the step. A view
    // with a null data() binds NULL, not empty text.
    if (stmt_ && sqlite3_bind_text(stmt_, next_++, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) !=
                     SQLITE_OK)
        failed_ = true;
    return *this;
}

Statement& Statement::bindNull() {
    if (stmt_ && sqlite3_bind_null(stmt_, next_++) != SQLITE_OK) failed_ = true;
    return *this;
}

// False means either the end or an error. Stop at the first false: stepping again after
// SQLITE_DONE would restart the query.
bool Statement::row() {
    if (!stmt_ || failed_) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        log()->error("sqlite step failed: {}", db_->lastError());
        failed_ = true;
    }
    return false;
}

bool Statement::exec() {
    if (!stmt_ || failed_) return false;
    int rc = sqlite3_step(stmt_);
    while (rc == SQLITE_ROW) rc = sqlite3_step(stmt_);
    if (rc != SQLITE_DONE) {
        // Constraint violations are expected results (a taken name); callers decide what to log.
        if ((rc & 0xff) != SQLITE_CONSTRAINT) log()->error("sqlite exec failed: {}", db_->lastError());
        return false;
    }
    return true;
}

std::int64_t Statement::integer(int column) const {
    return stmt_ ? sqlite3_column_int64(stmt_, column) : 0;
}

std::string Statement::text(int column) const {
    if (!stmt_) return {};
    // Fetch the text before its length, because this call may convert the value and change the
    // byte count.
    const unsigned char* t = sqlite3_column_text(stmt_, column);
    int n = sqlite3_column_bytes(stmt_, column);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n)) : std::string();
}

bool Statement::isNull(int column) const {
    // integer() reads NULL as 0 and text() reads it as empty, so ask here first where that
    // matters.
    return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

SqliteDatabase::SqliteDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        log()->error("cannot open database {}: {}", path, db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return;
    }
    db_ = db;
    sqlite3_busy_timeout(db_, 2000);
    // Gives detailed codes such as SQLITE_CONSTRAINT_UNIQUE, 2067 (0x813); exec() masks with 0xff
    // to get back 19, SQLITE_CONSTRAINT.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_commit_hook(db_, &SqliteDatabase::commitHook, this);
    // Commits only append to the write-ahead log (no fsync, unless setFullSync asks for it); the
    // checkpoints that copy it into the file and sync it are left to the store's background
    // checkpointer, so a slow disk never stalls the service thread.
    if (!script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; "
                "PRAGMA wal_autocheckpoint=0;")) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

int SqliteDatabase::commitHook(void* self) {
    // A nonzero result turns the COMMIT into a rollback. SQLite reports that as a constraint code,
    // so exec() returns false without logging.
    return static_cast<SqliteDatabase*>(self)->failCommits_.load() ? 1 : 0;
}

SqliteDatabase::~SqliteDatabase() {
    // Statements go first, because sqlite3_close refuses to close a connection that still has any.
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    if (db_) sqlite3_close(db_);
}

// The full SQL text is the key and nothing is evicted, so bind values instead of writing them into
// the text. Two live Statements with equal SQL share one handle, and destroying either rewinds the
// other.
Statement SqliteDatabase::prepare(std::string_view sql) {
    if (!db_) return Statement(*this, nullptr);
    std::string key(sql);
    auto it = cache_.find(key);
    if (it != cache_.end()) return Statement(*this, it->second);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK) {
        log()->error("sqlite prepare failed: {} in {}", lastError(), key);
        return Statement(*this, nullptr);
    }
    cache_.emplace(std::move(key), stmt);
    return Statement(*this, stmt);
}

bool SqliteDatabase::script(const char* sql) {
    if (!db_) return false;
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        log()->error("sqlite script failed: {}", err ? err : "?");
        sqlite3_free(err);
        return false;
    }
    return true;
}

std::int64_t SqliteDatabase::lastInsertId() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}
// SQLite refuses this change inside a transaction, so call it between them.
bool SqliteDatabase::setFullSync(bool full) {
    return script(full ? "PRAGMA synchronous=FULL;" : "PRAGMA synchronous=NORMAL;");
}

bool SqliteDatabase::inTransaction() const {
    return db_ && sqlite3_get_autocommit(db_) == 0;
}
// An UPDATE that matches no row still succeeds in exec(); only a 0 here reveals it.
int SqliteDatabase::changes() const {
    return db_ ? sqlite3_changes(db_) : 0;
}
std::string SqliteDatabase::lastError() const {
    return db_ ? sqlite3_errmsg(db_) : "database not open";
}

} // namespace server
