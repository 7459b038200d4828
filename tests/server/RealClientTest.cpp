// The game's own TCP client against the server: the log-in scene's exchange and the hangar's handshake.

#include "server/TestServer.hpp"

#include "net/Grammar.hpp"
#include "net/VkTcpClient.hpp"

#include <gtest/gtest.h>

namespace servertest {
namespace {

/// The next message of a command from the client's queue, polling until the deadline.
std::optional<std::string> awaitPayload(net::VkTcpClient& c, const std::string& command,
                                        std::chrono::seconds limit = 10s) {
    // Uses the steady clock, so a change of the system time can neither shorten nor prolong the
    // wait.
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Messages of other commands are taken off the queue and dropped. Callers therefore have
        // to await answers in the order they arrive, as a skipped one cannot be read later.
        while (auto m = c.NextMessage()) {
            auto msg = net::parseMessage(*m);
            if (msg && msg->command == command) return msg->payload;
        }
        std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
}

// Start() may return before the connection is up, so this polls the status for up to ten seconds
// before the test sends its first message.
bool awaitConnected(net::VkTcpClient& c) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (c.GetStatus() != net::VkTcpClient::CONNECTED) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class RealClient : public BothStores {};

TEST_P(RealClient, LoginSceneAndHangarHandshake) {
    TestServer s;
    ASSERT_TRUE(s.ok());
    net::VkTcpClient login("127.0.0.1", s.port());
    login.Start();
    ASSERT_TRUE(awaitConnected(login));
    // The server sends this by itself, before the client has asked for anything.
    EXPECT_TRUE(awaitPayload(login, "GAME_TIME"));
    login.SendMessageTcp("VERSION_REQ::UNKNOWN;;UNKNOWN");
    EXPECT_EQ(awaitPayload(login, "VERSION_RES"), "OK;;3.1");
    login.SendMessageTcp("REG_REQ::real_client;;real@example.com;;password123");
    EXPECT_EQ(awaitPayload(login, "REG_RES"), "OK");
    login.SendMessageTcp("LOGIN_REQ::real_client;;real@example.com;;password123");
    auto res = awaitPayload(login, "LOGIN_RES");
    ASSERT_TRUE(res);
    auto f = net::fields(*res);
    // OK is followed by two fields that identify the session. The requests below, on both
    // connections, send them back unchanged.
    ASSERT_EQ(f.size(), 3u);
    login.SendMessageTcp("PLAYER_SETTINGS_REQ::" + f[1] + ";;" + f[2]);
    auto settings = awaitPayload(login, "PLAYER_SETTINGS_RES");
    ASSERT_TRUE(settings);
    EXPECT_TRUE(net::firstFieldIsOk(*settings));
    login.Close();

    // A second connection, opened after the first one closed, goes on with the credentials of the
    // first log-in. The session must therefore not end with the connection that created it.
    net::VkTcpClient hangar("127.0.0.1", s.port());
    hangar.Start();
    ASSERT_TRUE(awaitConnected(hangar));
    hangar.SendMessageTcp("PL_REQ::" + f[1] + ";;" + f[2]);
    auto pl = awaitPayload(hangar, "PL_RES");
    ASSERT_TRUE(pl);
    EXPECT_EQ(net::fields(*pl).size(), 3u);
    EXPECT_TRUE(net::firstFieldIsOk(*pl));
    hangar.SendMessageTcp("PLAYER_LOG_REQ::" + f[1] + ";;" + f[2]);
    auto log = awaitPayload(hangar, "PLAYER_LOG_RES");
    ASSERT_TRUE(log);
    EXPECT_GT(net::fields(*log).size(), 7u);
    hangar.Close();
}

// Runs the test above once for each store. Without this line the TEST_P would have no parameters
// to run with.
VELKOR_BOTH_STORES(RealClient);

} // namespace
} // namespace servertest
