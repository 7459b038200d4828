#pragma once
// One libpq connection to a PostgreSQL server: every statement is prepared once per connection (cached by
// its SQL text) and run with its values as bound parameters, never spliced into the SQL. A connection
// that breaks (the database restarted, the network went) fails the call in flight and is re-opened on a
// later call, at most once a second, with its statements prepared anew. Single-threaded.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace server {

/// Bound parameter values in text form; an empty optional is NULL.
class PgParams {
public:
    PgParams& add(std::int64_t v) {
        values_.emplace_back(std::to_string(v));
        return *this;
    }
    PgParams& add(int v) { return add(static_cast<std::int64_t>(v)); }
    PgParams& add(bool v) { return add(static_cast<std::int64_t>(v ? 1 : 0)); }
    PgParams& add(std::string_view v) {
        values_.emplace_back(std::string(v));
        return *this;
    }
    PgParams& add(const std::string& v) { return add(std::string_view(v)); }
    PgParams& add(const char* v) { return add(std::string_view(v)); }
    PgParams& add(std::optional<std::int64_t> v) {
        if (v) return add(*v);
        values_.emplace_back(std::nullopt);
        return *this;
    }

    const std::vector<std::optional<std::string>>& values() const { return values_; }

private:
    std::vector<std::optional<std::string>> values_;
};

/// The result of one statement; owns the libpq result.
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* r);
    PgResult(PgResult&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    PgResult& operator=(PgResult&& o) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    ~PgResult();

    /// True when the statement ran (with or without rows).
    bool ok() const;
    int rows() const;
    /// Rows the statement inserted, updated or deleted.
    int affected() const;
    std::int64_t integer(int row, int column) const;
    std::string text(int row, int column) const;
    bool isNull(int row, int column) const;
    /// The five-character SQLSTATE of a failure ("23505" a unique violation), or "".
    std::string sqlState() const;

private:
    pg_result* r_ = nullptr;
};

class PgConnection {
public:
    PgConnection() = default;
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    /// Connects; false with a message naming what is wrong (never the password).
    bool open(const std::string& url, std::string& error);
    bool connected() const;

    /// Runs `sql` as a prepared statement with `params`. A failure is logged (unique violations only at
    /// debug level: they are expected answers such as a taken name) and counted.
    PgResult run(std::string_view sql, const PgParams& params);
    template <class... Args> PgResult query(std::string_view sql, const Args&... args) {
        PgParams p;
        (p.add(args), ...);
        return run(sql, p);
    }
    /// Runs fixed SQL text without parameters (schema set-up only).
    bool script(const char* sql, std::string* error = nullptr);

    /// Transaction control. While a transaction is open a lost connection is not re-opened: every
    /// later statement of it fails, so half of a money change can never commit on its own.
    bool begin(const char* sql = "BEGIN");
    bool commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }

    /// The server's last error message, without the password.
    std::string lastError() const;
    /// Statements that failed for another reason than a unique violation, and lost connections.
    std::uint64_t errors() const { return errors_; }
    /// Asks the server whether it is there (a round trip), re-opening a broken connection first.
    bool ping();

    /// Subscribes to NOTIFY on `channel` (a fixed name of this program), again after every reconnect.
    bool listen(const std::string& channel);
    struct Notification {
        std::string channel;
        std::string payload;
    };
    /// The notifications that have arrived, without waiting; re-opens a broken connection.
    std::vector<Notification> notifications();

    /// The URL reduced to user, host, port and database (never the password), for logs and messages.
    static std::string redacted(const std::string& url);

private:
    bool ensureConnected();
    void noteFailure(pg_result* r);

    pg_conn* conn_ = nullptr;
    std::string url_;
    std::unordered_map<std::string, std::string> prepared_; ///< SQL text → statement name
    std::uint64_t nextName_ = 0;
    std::uint64_t errors_ = 0;
    bool inTransaction_ = false;
    std::vector<std::string> channels_;
    std::chrono::steady_clock::time_point lastAttempt_{};
};

} // namespace server
