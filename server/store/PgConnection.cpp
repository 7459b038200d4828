/*
 * Wraps libpq: one connection that prepares statements on first use, reopens itself after a loss
 * and hands out results that free themselves. Statements pass through ensureConnected(), which
 * reconnects at most once a second and not inside a transaction. What belongs to a server session,
 * the prepared statements and the LISTEN channels, is remembered here so that it can be set up
 * again. Failures are logged or counted and come back as a failed result or false, not as
 * exceptions.
 */
#include "server/store/PgConnection.hpp"

#include "server/core/ServerLog.hpp"

#include <cstdlib>

#include <libpq-fe.h>

namespace server {

namespace {

// What an insert reports when it loses to an existing row; noteFailure() treats it as expected.
constexpr const char* kUniqueViolation = "23505";

// libpq ends its messages with a newline, which would break up the log lines.
std::string trimmed(const char* s) {
    std::string out = s ? s : "";
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

/// Notices ("relation already exists, skipping" and the like) are not the operator's business.
void ignoreNotice(void*, const char*) {}
// Without a processor of its own, libpq prints notices to stderr.
void silenceNotices(pg_conn* c) {
    PQsetNoticeProcessor(c, ignoreNotice, nullptr);
}

} // namespace

// Takes ownership of `r`. A null pointer is allowed and acts as a failed result.
PgResult::PgResult(pg_result* r) : r_(r) {}

// Frees the result held so far, then empties the source so that only one of the two clears the
// pointer.
PgResult& PgResult::operator=(PgResult&& o) noexcept {
    if (this != &o) {
        if (r_) PQclear(r_);
        r_ = o.r_;
        o.r_ = nullptr;
    }
    return *this;
}

PgResult::~PgResult() {
    if (r_) PQclear(r_);
}

bool PgResult::ok() const {
    if (!r_) return false;
    auto s = PQresultStatus(r_);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// Zero for a failed result, so callers may test the row count alone. The accessors below rely on
// it too: with no rows they return before touching a null r_.
int PgResult::rows() const {
    return ok() ? PQntuples(r_) : 0;
}

int PgResult::affected() const {
    if (!ok()) return 0;
    const char* n = PQcmdTuples(r_);
    return n && *n ? std::atoi(n) : 0;
}

// Values arrive as text, so "42" is parsed to 42. SQL NULL arrives as an empty string and becomes
// 0; use isNull() where the difference matters.
std::int64_t PgResult::integer(int row, int column) const {
    if (row >= rows() || column >= PQnfields(r_)) return 0;
    return std::strtoll(PQgetvalue(r_, row, column), nullptr, 10);
}

std::string PgResult::text(int row, int column) const {
    if (row >= rows() || column >= PQnfields(r_)) return {};
    return std::string(PQgetvalue(r_, row, column), static_cast<std::size_t>(PQgetlength(r_, row, column)));
}

bool PgResult::isNull(int row, int column) const {
    return row >= rows() || column >= PQnfields(r_) || PQgetisnull(r_, row, column);
}

std::string PgResult::sqlState() const {
    if (!r_) return {};
    const char* s = PQresultErrorField(r_, PG_DIAG_SQLSTATE);
    return s ? s : "";
}

PgConnection::~PgConnection() {
    if (conn_) PQfinish(conn_);
}

bool PgConnection::open(const std::string& url, std::string& error) {
    url_ = url;
    // Defaults first: values from the URL itself override them.
    const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {"5", "velkor-server", url.c_str(), nullptr};
    // The last argument lets libpq expand dbname as a connection string; otherwise the whole URL
    // would be taken for a database name.
    conn_ = PQconnectdbParams(keys, values, 1);
    lastAttempt_ = std::chrono::steady_clock::now();
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        error = "cannot connect to the database " + redacted(url) + ": " +
                (conn_ ? trimmed(PQerrorMessage(conn_)) : std::string("out of memory"));
        return false;
    }
    silenceNotices(conn_);
    return true;
}

// Reports the state libpq last noticed, without asking the server, so a dead connection shows only
// after a call has failed on it.
bool PgConnection::connected() const {
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

bool PgConnection::ensureConnected() {
    if (!conn_) return false;
    if (PQstatus(conn_) == CONNECTION_OK) return true;
    // A new session would have lost the statements already run, and the following ones would
    // commit one by one.
    if (inTransaction_) return false;
    auto now = std::chrono::steady_clock::now();
    // Calls within a second of the last attempt fail at once instead of each waiting for a
    // connect.
    if (now - lastAttempt_ < std::chrono::seconds(1)) return false;
    lastAttempt_ = now;
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) {
        log()->warn("database {}: still unreachable: {}", redacted(url_), trimmed(PQerrorMessage(conn_)));
        return false;
    }
    silenceNotices(conn_);
    // Prepared statements and LISTEN belong to the old session; a remembered name would be unknown
    // to the new one.
    prepared_.clear();
    for (const std::string& c : channels_) PgResult(PQexec(conn_, ("LISTEN " + c).c_str()));
    log()->info("database {}: connection re-opened", redacted(url_));
    return true;
}

void PgConnection::noteFailure(pg_result* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    if (state && std::string_view(state) == kUniqueViolation) {
        log()->debug("database: {}", lastError());
        return;
    }
    ++errors_;
    if (PQstatus(conn_) != CONNECTION_OK)
        log()->error("database {}: connection lost: {}", redacted(url_), lastError());
    else
        log()->error("database: statement failed: {}", lastError());
}

// Prepares each distinct SQL text once and then runs it by name, so the text should hold
// placeholders, not values.
PgResult PgConnection::run(std::string_view sql, const PgParams& params) {
    if (!ensureConnected()) {
        ++errors_;
        return PgResult();
    }
    std::string key(sql);
    auto it = prepared_.find(key);
    if (it == prepared_.end()) {
        std::string name = "velkor_" + std::to_string(++nextName_);
        PgResult prep(PQprepare(conn_, name.c_str(), key.c_str(), 0, nullptr));
        if (!prep.ok()) {
            ++errors_;
            log()->error("database: cannot prepare a statement: {}", lastError());
            return prep;
        }
        it = prepared_.emplace(std::move(key), std::move(name)).first;
    }
    const auto& vals = params.values();
    std::vector<const char*> ptrs;
    ptrs.reserve(vals.size());
    // These pointers borrow from `params`, which outlives the call; a null pointer is sent as SQL
    // NULL.
    for (const auto& v : vals) ptrs.push_back(v ? v->c_str() : nullptr);
    pg_result* raw = PQexecPrepared(conn_, it->second.c_str(), static_cast<int>(ptrs.size()), ptrs.data(),
                                    nullptr, nullptr, 0);
    PgResult r(raw);
    if (!r.ok()) noteFailure(raw);
    return r;
}

// PQexec without parameters accepts several statements separated by semicolons, which a prepared
// statement cannot hold.
bool PgConnection::script(const char* sql, std::string* error) {
    if (!ensureConnected()) {
        if (error) *error = lastError();
        return false;
    }
    PgResult r(PQexec(conn_, sql));
    if (r.ok()) return true;
    if (error) *error = lastError();
    ++errors_;
    return false;
}

bool PgConnection::begin(const char* sql) {
    if (!ensureConnected()) {
        ++errors_;
        return false;
    }
    PgResult r(PQexec(conn_, sql));
    if (!r.ok()) {
        ++errors_;
        log()->error("database: cannot begin a transaction: {}", lastError());
        return false;
    }
    // From here until commit() or rollback() ensureConnected() will not reconnect.
    inTransaction_ = true;
    return true;
}

bool PgConnection::commit() {
    // Cleared before the outcome is known, so that a lost connection can be reopened by the next
    // call.
    inTransaction_ = false;
    if (!connected()) return false;
    pg_result* raw = PQexec(conn_, "COMMIT");
    PgResult r(raw);
    // A transaction that failed inside answers COMMIT with ROLLBACK: that is no commit.
    if (!r.ok() || std::string_view(PQcmdStatus(raw)) != "COMMIT") {
        ++errors_;
        log()->warn("database: transaction not committed: {}", lastError());
        return false;
    }
    return true;
}

void PgConnection::rollback() {
    inTransaction_ = false;
    // On a lost connection there is nothing to send: the server drops an unfinished transaction
    // with its session.
    if (connected()) PgResult(PQexec(conn_, "ROLLBACK"));
}

std::string PgConnection::lastError() const {
    return conn_ ? trimmed(PQerrorMessage(conn_)) : std::string("no connection");
}

// The round trip is what reveals a dead connection. The ping that finds it returns false; a later
// one can reconnect.
bool PgConnection::ping() {
    if (!ensureConnected()) return false;
    PgResult r(PQexec(conn_, "SELECT 1"));
    if (!r.ok()) {
        ++errors_;
        return false;
    }
    return true;
}

bool PgConnection::listen(const std::string& channel) {
    if (!ensureConnected()) return false;
    // The channel is an identifier of this program, never outside text.
    if (!PgResult(PQexec(conn_, ("LISTEN " + channel).c_str())).ok()) {
        ++errors_;
        return false;
    }
    // Remembered only after success, so that ensureConnected() repeats it after a reconnect.
    channels_.push_back(channel);
    return true;
}

// Collects what has already arrived and does not wait for more. Notifications sent while the
// connection was down are lost.
std::vector<PgConnection::Notification> PgConnection::notifications() {
    std::vector<Notification> out;
    if (!ensureConnected()) return out;
    if (!PQconsumeInput(conn_)) {
        ++errors_;
        log()->warn("database {}: connection lost: {}", redacted(url_), lastError());
        return out;
    }
    while (PGnotify* n = PQnotifies(conn_)) {
        out.push_back({n->relname, n->extra});
        PQfreemem(n);
    }
    return out;
}

// Rebuilds the text from user, host, port and database name instead of cutting the password out,
// so no other option can slip into a log.
std::string PgConnection::redacted(const std::string& url) {
    char* err = nullptr;
    PQconninfoOption* opts = PQconninfoParse(url.c_str(), &err);
    if (!opts) {
        if (err) PQfreemem(err);
        return "(malformed connection string)";
    }
    std::string user, host, port, dbname;
    for (auto* o = opts; o->keyword; ++o) {
        if (!o->val) continue;
        std::string_view k = o->keyword;
        if (k == "user") user = o->val;
        // `host` wins over `hostaddr` whichever comes first in the list.
        if (k == "host" || (k == "hostaddr" && host.empty())) host = o->val;
        if (k == "port") port = o->val;
        if (k == "dbname") dbname = o->val;
    }
    PQconninfoFree(opts);
    std::string out = "postgresql://";
    if (!user.empty()) out += user + "@";
    out += host.empty() ? "localhost" : host;
    if (!port.empty()) out += ":" + port;
    if (!dbname.empty()) out += "/" + dbname;
    return out;
}

} // namespace server
