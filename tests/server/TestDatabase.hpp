#pragma once
// The databases server tests run against: a SQLite file in a temporary folder, or a fresh database on a
// throwaway PostgreSQL server. `./velkor test` starts that server once and names it in
// VELKOR_TEST_POSTGRES; a test binary run on its own starts one for itself (tools/test-postgres.sh).
// Suites that hold for both stores derive from BothStores and run once per store.

#include "server/TestDirectory.hpp"

#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace servertest {

enum class StoreKind { Sqlite, Postgres };

std::string storeName(StoreKind k);
/// How test names and failure messages show the store.
inline void PrintTo(StoreKind k, std::ostream* os) {
    *os << storeName(k);
}

/// The store the running test uses for databases it does not choose itself (SQLite unless a BothStores
/// suite says otherwise).
StoreKind currentStore();
void setCurrentStore(StoreKind k);

/// The superuser URL of the shared test PostgreSQL server; empty with `error` set when there is none.
std::string postgresAdminUrl(std::string& error);

/// A PostgreSQL server of one test's own, for tests that restart or stop it.
class PostgresCluster {
public:
    PostgresCluster();
    ~PostgresCluster();
    bool ok() const { return !url_.empty(); }
    const std::string& error() const { return error_; }
    /// The superuser URL.
    const std::string& url() const { return url_; }
    /// Stops and starts the server again on the same port; false when that fails.
    bool restart();

private:
    TempDir dir_;
    std::string url_;
    std::string error_;
};

/// A fresh, empty database of one kind, removed with the object.
class TestDatabase {
public:
    explicit TestDatabase(StoreKind kind = currentStore());
    /// A fresh database on the given PostgreSQL server.
    explicit TestDatabase(const std::string& adminUrl);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    bool ok() const { return !spec_.empty(); }
    const std::string& error() const { return error_; }
    StoreKind kind() const { return kind_; }
    /// What the server's --db takes: the file path or the postgresql:// URL.
    const std::string& spec() const { return spec_; }
    /// PostgreSQL only: the database's name and its server's superuser URL.
    const std::string& name() const { return name_; }
    const std::string& adminUrl() const { return admin_; }

private:
    void createOn(const std::string& adminUrl);

    StoreKind kind_;
    std::unique_ptr<TempDir> dir_;
    std::string spec_;
    std::string error_;
    std::string name_;
    std::string admin_;
};

/// Runs SQL text on the database `url` names; false with `error` set when it fails (test set-up only).
bool runSql(const std::string& url, const std::string& sql, std::string* error = nullptr);

/// `url` (postgresql://user:password@host:port/db) with another database, user or password.
std::string withDatabase(const std::string& url, const std::string& db);
std::string withUser(const std::string& url, const std::string& user, const std::string& password);

/// Suites that run once against each store.
class BothStores : public ::testing::TestWithParam<StoreKind> {
protected:
    BothStores() { setCurrentStore(GetParam()); }
    ~BothStores() override { setCurrentStore(StoreKind::Sqlite); }
};

} // namespace servertest

#define VELKOR_BOTH_STORES(Suite)                                                                            \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Store, Suite, ::testing::Values(::servertest::StoreKind::Sqlite, ::servertest::StoreKind::Postgres), \
        [](const auto& info) { return ::servertest::storeName(info.param); })
