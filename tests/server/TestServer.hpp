#pragma once
// An in-process velkor server on free loopback ports with a fresh database of the test's store (see
// TestDatabase), its I/O thread, a clock the test can move forward, and helpers that run store queries
// on the server's thread.

#include "server/ServerApp.hpp"
#include "server/TestClient.hpp"
#include "server/TestDatabase.hpp"
#include "server/TestDirectory.hpp"

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace servertest {

/// The test config: minimum password-hash limits (tests run under sanitizers) and generous limits.
server::AccountConfig testConfig();

class TestServer {
public:
    /// Starts on free ports with the database `db` (a file path or postgresql:// URL); a fresh database
    /// of the current store when empty.
    explicit TestServer(server::AccountConfig config = testConfig(), std::string db = {});
    /// The account port and the arenas at +1 ... +4 and the web pages at +10, as the game finds
    /// them from its base port: a free run of ports is looked for.
    struct ConsecutivePorts {};
    TestServer(ConsecutivePorts, server::AccountConfig config = testConfig());
    ~TestServer();

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    std::uint16_t port() const { return app_->accountPort(); }
    std::uint16_t webPort() const { return app_->webPort(); }
    const std::string& dbSpec() const { return db_; }

    /// Moves the server clock forward.
    void advance(std::chrono::seconds s) { offset_ += s.count(); }

    /// Runs `fn` on the I/O thread and returns its result.
    template <class F> auto onIo(F fn) -> decltype(fn()) {
        std::packaged_task<decltype(fn())()> task(std::move(fn));
        auto f = task.get_future();
        asio::post(app_->io(), [&task] { task(); });
        return f.get();
    }
    server::AccountStore& store() { return app_->store(); }
    server::ServerApp& app() { return *app_; }

    /// Registers and logs in; the connection stays logged in.
    std::optional<Login> registerAndLogin(TestClient& c, const std::string& name, const std::string& email,
                                          const std::string& password = "password123");

private:
    bool startApp(server::AccountConfig config, int basePort);
    std::unique_ptr<TestDatabase> fresh_;
    std::string db_;
    std::atomic<std::int64_t> offset_{0};
    std::unique_ptr<server::ServerApp> app_;
    std::thread thread_;
    bool ok_ = false;
    std::string error_;
};

/// An HTTP GET on loopback; the whole response (status line, headers, body).
std::string httpGet(std::uint16_t port, const std::string& path, const std::string& method = "GET");

} // namespace servertest
