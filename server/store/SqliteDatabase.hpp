#pragma once
// A thin RAII layer over one SQLite connection: prepared statements only (cached by their SQL text),
// values always bound as parameters, never spliced into the SQL. Single-threaded.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class SqliteDatabase;

/// A prepared statement borrowed from the cache; reset and cleared when it goes out of scope.
class Statement {
public:
    Statement(SqliteDatabase& db, sqlite3_stmt* stmt) : db_(&db), stmt_(stmt) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& o) noexcept : db_(o.db_), stmt_(o.stmt_) { o.stmt_ = nullptr; }
    ~Statement();

    bool valid() const { return stmt_ != nullptr; }

    /// Binds parameters 1..n in order.
    Statement& bind(std::int64_t v);
    Statement& bind(int v) { return bind(static_cast<std::int64_t>(v)); }
    Statement& bind(std::string_view v);
    Statement& bind(const std::string& v) { return bind(std::string_view(v)); }
    Statement& bind(const char* v) { return bind(std::string_view(v)); }
    Statement& bindNull();

    /// Steps once: true while a row is available.
    bool row();
    /// Runs a statement without result rows; true on success.
    bool exec();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;

private:
    SqliteDatabase* db_;
    sqlite3_stmt* stmt_;
    int next_ = 1;
    bool failed_ = false;
};

class SqliteDatabase {
public:
    /// Opens (or creates) the file in WAL mode with foreign keys on. ":memory:" works for tests.
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    bool ok() const { return db_ != nullptr; }

    /// A cached prepared statement for `sql`; invalid (and logged) when it does not prepare.
    Statement prepare(std::string_view sql);
    /// Runs fixed SQL text without parameters (schema set-up only).
    bool script(const char* sql);

    std::int64_t lastInsertId() const;
    int changes() const;
    /// FULL: a commit returns once the write-ahead log is on the disk, so an acknowledged change
    /// survives a power loss; NORMAL: it may be lost then (not on a crash of the process).
    bool setFullSync(bool full);
    /// Whether a transaction is open (a failed COMMIT may already have rolled it back).
    bool inTransaction() const;
    std::string lastError() const;

    /// While set, every commit fails as it does on a full disk and is rolled back (tests of the
    /// answers that must follow the real outcome). Callable from any thread.
    void failCommits(bool on) { failCommits_.store(on); }

private:
    static int commitHook(void* self);

    std::atomic<bool> failCommits_{false};
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

} // namespace server
