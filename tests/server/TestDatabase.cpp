#include "server/TestDatabase.hpp"

#include "server/store/PgConnection.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>

#include <unistd.h>

namespace servertest {

namespace {

StoreKind g_store = StoreKind::Sqlite;

std::string script() {
    return std::string(VELKOR_SOURCE_DIR) + "/tools/test-postgres.sh";
}

/// Runs the cluster script; its standard output, or nothing with `error` set.
std::string runScript(const std::string& cmd, const std::filesystem::path& dir, std::string& error) {
    // The server goes when this process goes, however it ends.
    std::string line = "VELKOR_PG_OWNER=" + std::to_string(::getpid()) + " " + script() + " " + cmd + " '" +
                       dir.string() + "' 2>&1";
    FILE* p = ::popen(line.c_str(), "r");
    if (!p) {
        error = "cannot run " + script();
        return {};
    }
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    int status = ::pclose(p);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    if (status != 0) {
        error = "the test PostgreSQL server cannot " + cmd + ": " + out;
        return {};
    }
    // The URL is the last line.
    auto nl = out.rfind('\n');
    return nl == std::string::npos ? out : out.substr(nl + 1);
}

/// The server this process started for itself when VELKOR_TEST_POSTGRES is not set.
struct OwnCluster {
    std::unique_ptr<PostgresCluster> cluster;
};

} // namespace

TempDir::TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("velkor-server-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string storeName(StoreKind k) {
    return k == StoreKind::Postgres ? "Postgres" : "Sqlite";
}

StoreKind currentStore() {
    return g_store;
}

void setCurrentStore(StoreKind k) {
    g_store = k;
}

std::string postgresAdminUrl(std::string& error) {
    if (const char* env = std::getenv("VELKOR_TEST_POSTGRES"); env && *env) return env;
    static std::mutex m;
    static OwnCluster own;
    std::lock_guard<std::mutex> lock(m);
    if (!own.cluster) own.cluster = std::make_unique<PostgresCluster>();
    if (!own.cluster->ok()) error = own.cluster->error();
    return own.cluster->url();
}

PostgresCluster::PostgresCluster() {
    url_ = runScript("start", dir_.path() / "pg", error_);
}

PostgresCluster::~PostgresCluster() {
    std::string ignored;
    runScript("stop", dir_.path() / "pg", ignored);
}

bool PostgresCluster::restart() {
    runScript("restart", dir_.path() / "pg", error_);
    return error_.empty();
}

bool runSql(const std::string& url, const std::string& sql, std::string* error) {
    server::PgConnection c;
    std::string why;
    if (!c.open(url, why)) {
        if (error) *error = why;
        return false;
    }
    return c.script(sql.c_str(), error);
}

std::string withDatabase(const std::string& url, const std::string& db) {
    auto slash = url.find('/', url.find("://") + 3);
    return url.substr(0, slash) + "/" + db;
}

std::string withUser(const std::string& url, const std::string& user, const std::string& password) {
    auto start = url.find("://") + 3;
    auto at = url.find('@', start);
    return url.substr(0, start) + user + ":" + password + url.substr(at);
}

TestDatabase::TestDatabase(StoreKind kind) : kind_(kind) {
    if (kind == StoreKind::Sqlite) {
        dir_ = std::make_unique<TempDir>();
        spec_ = (dir_->path() / "accounts.db").string();
        return;
    }
    std::string admin = postgresAdminUrl(error_);
    if (admin.empty()) return;
    createOn(admin);
}

TestDatabase::TestDatabase(const std::string& adminUrl) : kind_(StoreKind::Postgres) {
    createOn(adminUrl);
}

void TestDatabase::createOn(const std::string& adminUrl) {
    static std::atomic<int> counter{0};
    admin_ = adminUrl;
    // The name is made here of digits only; nothing from outside goes into this SQL.
    name_ = "velkor_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    std::string why;
    if (!runSql(admin_, "CREATE DATABASE " + name_, &why)) {
        error_ = "cannot create the test database: " + why;
        name_.clear();
        return;
    }
    spec_ = withDatabase(admin_, name_);
}

TestDatabase::~TestDatabase() {
    if (!name_.empty()) runSql(admin_, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
}

} // namespace servertest
