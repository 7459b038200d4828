// Attacks on the server's shared resources from one address: idle sockets that would take every slot,
// half-sent frames that would take its memory, log lines forged through names, and an account that
// keeps flying after it was removed. After each, a well-behaved client is served.

#include "server/TestServer.hpp"
#include "server/core/ServerLog.hpp"

#include "net/Framing.hpp"
#include "net/Grammar.hpp"

#include <spdlog/sinks/ostream_sink.h>

#include <gtest/gtest.h>

#include <sstream>

namespace servertest {
namespace {

using namespace std::chrono_literals;

std::string header(std::int32_t length) {
    std::string s(8, '\0');
    net::putInt32BE(s.data(), 1);
    net::putInt32BE(s.data() + 4, length);
    return s;
}

bool answersVersion(std::uint16_t port) {
    TestClient c(port);
    return c.request("VERSION_REQ::UNKNOWN;;UNKNOWN", "VERSION_RES", 2s) == "OK;;3.1";
}

/// testConfig's limits, with the per-address bounds of a real server.
server::AccountConfig guardedConfig() {
    auto c = testConfig();
    auto d = server::defaultAccountConfig();
    c.maxConnectionsPerAddress = d.maxConnectionsPerAddress;
    c.maxUnauthenticatedPerAddress = d.maxUnauthenticatedPerAddress;
    return c;
}

TEST(HostileClients, IdleSocketsFromOneAddressLeaveRoomForAClient) {
    auto cfg = guardedConfig();
    cfg.maxConnectionsPerAddress = 1000;
    cfg.maxConnections = 100; // a listener that idle sockets alone could fill
    TestServer s(cfg);
    std::vector<TestClient> idle;
    for (int i = 0; i < 150; ++i) idle.emplace_back(s.port());
    // A client that talks gets in, and so does one for each arena.
    EXPECT_TRUE(answersVersion(s.port()));
    TestClient arena(s.app().arenaPort(server::ArenaKind::Furball));
    EXPECT_TRUE(arena.payloadOf("GAME_TIME", 2s));
    int open = 0;
    for (TestClient& c : idle) open += c.waitClosed(50ms) ? 0 : 1;
    EXPECT_LE(open, static_cast<int>(cfg.maxUnauthenticatedPerAddress));
}

TEST(HostileClients, IdleSocketsDoNotKeepTheWebPagesFromAnybody) {
    TestServer s;
    std::vector<TestClient> idle;
    for (int i = 0; i < 300; ++i) idle.emplace_back(s.webPort());
    // More idle sockets than the port takes: the page is served instead of being refused.
    std::string page = httpGet(s.webPort(), "/scores");
    EXPECT_EQ(page.rfind("HTTP/1.1 200 OK", 0), 0u) << page.substr(0, 80);
    int open = 0;
    for (TestClient& c : idle) open += c.waitClosed(20ms) ? 0 : 1;
    EXPECT_LE(open, 8); // what one address may keep waiting
}

TEST(HostileClients, AConnectionThatCompletesNoFrameIsClosedSoon) {
    auto cfg = guardedConfig();
    cfg.firstFrameTimeoutSeconds = 1;
    TestServer s(cfg);
    TestClient silent(s.port()), halfFrame(s.port()), talker(s.port());
    ASSERT_TRUE(halfFrame.sendRaw(header(100) + "VERSION_REQ"));
    EXPECT_TRUE(talker.request("VERSION_REQ::UNKNOWN;;UNKNOWN", "VERSION_RES"));
    EXPECT_TRUE(silent.waitClosed(10s));
    EXPECT_TRUE(halfFrame.waitClosed(10s));
    // Past the deadline, the one that talked is still there.
    EXPECT_EQ(talker.request("VERSION_REQ::UNKNOWN;;UNKNOWN", "VERSION_RES"), "OK;;3.1");
}

TEST(HostileClients, UnfinishedFramesAreBoundedBeforeAndAfterTheLogIn) {
    auto cfg = guardedConfig();
    cfg.maxBufferedBytesPerAddress = 1 << 20;
    TestServer s(cfg);
    // Before the log-in, a frame of more than a few kilobytes is refused at its header.
    TestClient stranger(s.port());
    ASSERT_TRUE(stranger.sendRaw(header(64 * 1024)));
    EXPECT_TRUE(stranger.waitClosed(5s));

    // Logged in, a large frame may arrive, but the unfinished bytes of one address are bounded.
    TestClient first(s.port()), second(s.port());
    auto l1 = s.registerAndLogin(first, "halfway_a", "ha@example.com");
    auto l2 = s.registerAndLogin(second, "halfway_b", "hb@example.com");
    ASSERT_TRUE(l1 && l2);
    const std::string part(600 * 1024, 'x');
    ASSERT_TRUE(first.sendRaw(header(900 * 1024) + part));
    std::this_thread::sleep_for(300ms); // the first one's bytes are counted before the second's arrive
    ASSERT_TRUE(second.sendRaw(header(900 * 1024) + part));
    EXPECT_TRUE(second.waitClosed(5s));
    // The first finishes its (meaningless) frame and goes on.
    ASSERT_TRUE(first.sendRaw(std::string(300 * 1024, 'x')));
    EXPECT_EQ(
        net::fields(first.request("PLAYER_SETTINGS_REQ::" + l1->auth(), "PLAYER_SETTINGS_RES").value())[0],
        "OK");
    EXPECT_EQ(s.onIo([&] { return s.app().account().addresses().bufferedTotal(); }), 0u);
}

TEST(HostileClients, ClientTextCannotForgeOrFloodLogLines) {
    std::ostringstream captured;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(captured);
    sink->set_pattern("%l %v");
    server::log()->sinks().push_back(sink);
    {
        TestServer s;
        TestClient c(s.port());
        auto l = s.registerAndLogin(c, "logger", "logger@example.com");
        ASSERT_TRUE(l);
        const std::string forged = "x'\nerror FORGED line";
        const std::string typedPassword = "MySecretPassword1";
        EXPECT_TRUE(c.request("LOGIN_REQ::" + forged + ";;logger@example.com;;password123", "LOGIN_RES"));
        EXPECT_TRUE(c.request("LOGIN_REQ::" + typedPassword + ";;logger@example.com;;x", "LOGIN_RES"));
        EXPECT_TRUE(c.request("REMOVE_REQ::" + std::string(6000, 'n') + "\n;;logger@example.com;;password123",
                              "REMOVE_RES"));
        EXPECT_TRUE(c.request("PLAYER_SETTINGS_UPDATE_REQ::" + l->auth() + ";;Camera\nerror FORGED;;" +
                                  std::string(5000, 'k') + ";;1",
                              "PLAYER_SETTINGS_UPDATE_RES"));
    }
    server::log()->sinks().pop_back();
    std::istringstream lines(captured.str());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_NE(line.rfind("error FORGED", 0), 0u) << line;
        EXPECT_EQ(line.find("MySecretPassword1"), std::string::npos) << line;
        EXPECT_LE(line.size(), 300u) << line.substr(0, 100);
    }
    EXPECT_GT(count, 3);
}

TEST(HostileClients, ARemovedAccountOrAChangedPasswordEndsEverySession) {
    TestServer s;
    struct Player {
        TestClient account, arena;
        Login login;
    };
    auto join = [&](Player& p, const std::string& name) {
        ASSERT_TRUE(p.account.connect(s.port()));
        auto l = s.registerAndLogin(p.account, name, name + "@example.com");
        ASSERT_TRUE(l);
        p.login = *l;
        ASSERT_TRUE(p.arena.connect(s.app().arenaPort(server::ArenaKind::Furball)));
        auto res = p.arena.request("PL_REQ::" + p.login.auth(), "PL_RES");
        ASSERT_TRUE(res && net::fields(*res)[0] == "OK");
    };
    Player removed, changed, other;
    join(removed, "leaving");
    join(changed, "changing");
    join(other, "staying");

    TestClient anon(s.port());
    EXPECT_EQ(anon.request("REMOVE_REQ::leaving;;leaving@example.com;;password123", "REMOVE_RES"), "OK");
    EXPECT_TRUE(removed.arena.waitClosed(5s));

    EXPECT_EQ(anon.request("PSWRESET_REQ::changing@example.com", "PSWRESET_RES"), "OK");
    auto mails = s.onIo([&] { return s.store().outbox(1); });
    ASSERT_EQ(mails.size(), 1u);
    const std::string code = mails[0].body.substr(mails[0].body.find("code is: ") + 9, 10);
    EXPECT_EQ(anon.request("PSWCHANGE_REQ::changing@example.com;;new-password;;" + code, "PSWCHANGE_RES"),
              "OK");
    EXPECT_TRUE(changed.arena.waitClosed(5s));
    // The account connection's cached proof is gone at once, not at the next periodic check.
    EXPECT_EQ(changed.account.request("PLAYER_SETTINGS_REQ::" + changed.login.auth(), "PLAYER_SETTINGS_RES"),
              "FAILED;;SESSION_INVALID");

    // Nobody else was touched.
    other.arena.send("PL_MSGA_REQ::" + other.login.id + ";;staying;;still here;;");
    EXPECT_EQ(other.arena.payloadOf("PL_MSGA_RES"), "staying;;still here");
}

} // namespace
} // namespace servertest
