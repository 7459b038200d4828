#include "server/TestServer.hpp"

#include "net/Grammar.hpp"
#include "server/account/Passwords.hpp"
#include "server/core/ServerLog.hpp"

#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sodium.h>

namespace servertest {

server::AccountConfig testConfig() {
    server::AccountConfig c = server::defaultAccountConfig();
    c.passwordHash = {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
    c.hashThreads = 2;
    c.messagesPerSecond = 100000;
    c.messageBurst = 100000;
    c.loginFailuresPerAddress = 1000;
    // Every test client comes from 127.0.0.1.
    c.maxConnectionsPerAddress = 100000;
    c.maxUnauthenticatedPerAddress = 100000;
    c.resetRequestIntervalSeconds = 0;
    return c;
}

TestServer::TestServer(server::AccountConfig config, std::string db) {
    server::initCrypto();
    // VELKOR_TEST_LOG=debug shows why a test's server did what it did.
    if (const char* level = std::getenv("VELKOR_TEST_LOG")) server::setLogLevel(level);
    if (db.empty()) {
        fresh_ = std::make_unique<TestDatabase>();
        // Without its database the test fails; the in-memory file only keeps the rest of it from crashing.
        if (!fresh_->ok()) ADD_FAILURE() << fresh_->error();
        db = fresh_->ok() ? fresh_->spec() : ":memory:";
    }
    db_ = db;
    startApp(std::move(config), 0);
}

TestServer::TestServer(ConsecutivePorts, server::AccountConfig config) : TestServer(config, "") {
    if (!ok_) return;
    // Free ports of the first start are a hint only: another process may take one meanwhile.
    std::mt19937 pick(static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(app_->accountPort()));
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (thread_.joinable()) {
            app_->stop();
            thread_.join();
        }
        app_.reset();
        const int base = std::uniform_int_distribution<int>(20000, 60000)(pick);
        if (startApp(config, base)) return;
    }
}

bool TestServer::startApp(server::AccountConfig config, int basePort) {
    server::ServerOptions o;
    o.basePort = basePort;
    o.db = db_;
    app_ = std::make_unique<server::ServerApp>(o, std::move(config), [this] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count() +
               offset_.load();
    });
    error_.clear();
    ok_ = app_->start(error_);
    if (ok_) thread_ = std::thread([this] { app_->run(); });
    return ok_;
}

TestServer::~TestServer() {
    if (thread_.joinable()) {
        app_->stop();
        thread_.join();
    }
    app_.reset();
}

std::optional<Login> TestServer::registerAndLogin(TestClient& c, const std::string& name,
                                                  const std::string& email, const std::string& password) {
    auto reg = c.request("REG_REQ::" + name + ";;" + email + ";;" + password, "REG_RES");
    if (!reg || *reg != "OK") return std::nullopt;
    auto res = c.request("LOGIN_REQ::" + name + ";;" + email + ";;" + password, "LOGIN_RES");
    if (!res) return std::nullopt;
    auto f = net::fields(*res);
    if (f.size() != 3 || f[0] != "OK") return std::nullopt;
    return Login{f[1], f[2]};
}

std::string httpGet(std::uint16_t port, const std::string& path, const std::string& method) {
    TestClient c(port);
    c.sendRaw(method + " " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
    std::string out;
    char buf[4096];
    for (;;) {
        pollfd p{c.fd(), POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        ssize_t n = ::recv(c.fd(), buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

} // namespace servertest
