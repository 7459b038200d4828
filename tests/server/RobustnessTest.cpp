// The server against hostile or broken peers: malformed frames, random bytes, floods, clients that never
// read or never log in, and many clients at once. After each, the server still answers.

#include "server/TestServer.hpp"

#include "net/Framing.hpp"
#include "net/Grammar.hpp"

#include <random>

#include <sys/resource.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

namespace servertest {
namespace {

// Two of these in a row make the head of a frame, type and then length, with no payload behind it.
// A case can so declare a length without sending that many bytes. The string gets its four bytes
// first because putInt32BE writes through the raw pointer.
std::string int32be(std::int32_t v) {
    std::string s(4, '\0');
    net::putInt32BE(s.data(), v);
    return s;
}

// Opens a new connection of its own, so a pass shows that the server still accepts clients as well
// as answers them, whatever became of the connections the test used before.
bool answersVersion(std::uint16_t port) {
    TestClient c(port);
    return c.request("VERSION_REQ::UNKNOWN;;UNKNOWN", "VERSION_RES") == "OK;;3.1";
}

// The fixture holds no server. Each test builds its own, because several need a changed
// configuration and that has to be complete before the server starts.
class Robustness : public BothStores {};

// The cases share one server but each has its own connection, so a case that ends in a close can't
// disturb the next one.
TEST_P(Robustness, MalformedFramesCloseOrAreDroppedWhileGoodOnesAreAnswered) {
    TestServer s;
    ASSERT_TRUE(s.ok());
    struct Case {
        const char* what;
        std::string bytes;
        bool closes;
    } cases[] = {
        {"negative length", int32be(1) + int32be(-5), true},
        {"length above the bound", int32be(1) + int32be(net::MAX_PAYLOAD_BYTES + 1), true},
        {"huge length", int32be(1) + int32be(0x7fffffff), true},
        {"frame type 7 (an empty message, no payload read)", int32be(7), false},
        {"no separator", net::encodeFrame("GARBAGE"), false},
        {"two separators", net::encodeFrame("VERSION_REQ::a::b"), false},
        {"unknown command", net::encodeFrame("DROP_TABLE::x"), false},
        {"server-to-client command", net::encodeFrame("LOGIN_RES::OK;;1;;x"), false},
        {"arena command", net::encodeFrame("AC_UPD::1;;x"), false},
        {"empty payload", net::encodeFrame("PLAYER_SETTINGS_REQ::"), false},
        {"invalid UTF-8", net::encodeFrame("PL_REQ::\xff\xfe;;\xc0"), false},
        {"zero-length frame", int32be(1) + int32be(0), false},
    };
    for (const Case& k : cases) {
        TestClient c(s.port());
        ASSERT_TRUE(c.sendRaw(k.bytes)) << k.what;
        // When the connection is to survive, the version request goes over the same one. Its
        // answer shows that the bad frame was consumed to its exact end and that the next frame
        // was read from its proper start.
        if (k.closes) {
            EXPECT_TRUE(c.waitClosed()) << k.what;
        } else {
            EXPECT_EQ(c.request("VERSION_REQ::UNKNOWN;;UNKNOWN", "VERSION_RES"), "OK;;3.1") << k.what;
        }
    }
    // A frame split into single bytes, and several frames in one write.
    TestClient c(s.port());
    std::string frame = net::encodeFrame("VERSION_REQ::UNKNOWN;;UNKNOWN");
    // The server has to gather a frame over many reads here. TCP may still join some of the bytes
    // on the way, so the number of reads is not fixed.
    for (char b : frame) ASSERT_TRUE(c.sendRaw(std::string(1, b)));
    EXPECT_EQ(c.payloadOf("VERSION_RES"), "OK;;3.1");
    // The opposite case: one read may hold three whole frames, and each must get its own answer
    // instead of the rest waiting for more input.
    ASSERT_TRUE(c.sendRaw(frame + frame + frame));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.payloadOf("VERSION_RES"), "OK;;3.1");
    EXPECT_TRUE(answersVersion(s.port()));
}

TEST_P(Robustness, RandomBytesNeverBringTheServerDown) {
    TestServer s;
    ASSERT_TRUE(s.ok());
    // This client logs in and stays connected during the noise, so the id and the token mixed into
    // the random messages belong to a real account.
    TestClient victim(s.port());
    auto l = s.registerAndLogin(victim, "fuzz_target", "fuzz@example.com");
    ASSERT_TRUE(l);
    // With a fixed seed mt19937 gives the same sequence on every platform, so a failing run can be
    // repeated.
    std::mt19937 rng(20261222);
    // Taken from the grammar's own table, so a command added there is fuzzed without a change
    // here.
    const std::vector<std::string> commands = [] {
        std::vector<std::string> v;
        for (const auto& c : net::kCommands) v.emplace_back(c.name);
        return v;
    }();
    for (int round = 0; round < 200; ++round) {
        TestClient c(s.port());
        std::string bytes;
        // The 200 rounds split into 67 of noise (kind 0), 67 of well-framed messages (kind 1) and
        // 66 of well-framed messages of which some get a damaged byte (kind 2).
        int kind = round % 3;
        if (kind == 0) {
            // Pure noise.
            std::size_t n = rng() % 4096;
            for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>(rng()));
        } else {
            // Well-framed messages with a real command and random fields, some with the victim's id.
            for (int m = 0; m < 20; ++m) {
                // The "::" keeps the text from being empty, which the modulo by text.size()
                // further down relies on.
                std::string text = commands[rng() % commands.size()] + "::";
                int fields = static_cast<int>(rng() % 10);
                for (int f = 0; f < fields; ++f) {
                    if (f) text += ";;";
                    switch (rng() % 5) {
                    case 0:
                        text += l->id;
                        break;
                    case 1:
                        text += l->token;
                        break;
                    case 2:
                        // The cast can give a negative number, so this field lies between -99999
                        // and 99999.
                        text += std::to_string(static_cast<int>(rng()) % 100000);
                        break;
                    case 3:
                        // The separators inside this text split it into more fields than the loop
                        // counted and put a second "::" into the message.
                        text += "PUP|1|2;;\n\t::";
                        break;
                    default:
                        // Adds 0 to 11 characters with codes 32 to 125, so the field may also be
                        // empty.
                        for (int i = 0, n = static_cast<int>(rng() % 12); i < n; ++i)
                            text.push_back(static_cast<char>(rng() % 94 + 32));
                    }
                }
                // One byte is replaced before framing. The frame is thus built for the damaged
                // text, and the damage reaches the message parser instead of stopping at the frame
                // head.
                if (kind == 2 && rng() % 4 == 0) text[rng() % text.size()] = static_cast<char>(rng());
                bytes += net::encodeFrame(text);
            }
        }
        // The result is ignored, because the server may close the connection while bytes are still
        // being sent.
        c.sendRaw(bytes);
    }
    EXPECT_TRUE(answersVersion(s.port()));
    // Whatever the noise did, the account is intact and holds no impossible values.
    auto a = s.onIo([&] { return s.store().accountByName("fuzz_target"); });
    ASSERT_TRUE(a);
    // Funds below 0 would mean that something was bought without cover. Amounts above the limits
    // would mean that a random message had created funds or gold.
    EXPECT_GE(a->funds, 0);
    EXPECT_LE(a->gold, 5);
    EXPECT_LE(a->funds, 500);
}

TEST_P(Robustness, AClientThatDoesNotReadIsDisconnected) {
    auto cfg = testConfig();
    // With answers of 16 KiB, about four of them fill this queue.
    cfg.maxSendQueueBytes = 64 * 1024;
    cfg.versionInfo = std::string(16 * 1024, 'v');
    TestServer s(cfg);
    TestClient slow(s.port());
    // A small receive buffer leaves the kernel less room for unread answers, so the server's sends
    // stall sooner and its own queue starts to grow.
    int small = 4096;
    setsockopt(slow.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    std::string burst;
    for (int i = 0; i < 200; ++i) burst += net::encodeFrame("VERSION_INFO_REQ::UNKNOWN;;UNKNOWN");
    // 200 × 16 KiB answers are far more than the socket buffers and the 64 KiB queue hold.
    for (int i = 0; i < 20; ++i) slow.sendRaw(burst);
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(slow.waitClosed(30s));
    // The bound is the size of all the answers asked for: 20 bursts of 200 requests at 16 KiB, or
    // 65,536,000 bytes. Staying below it shows that the server gave up before it had delivered
    // them.
    EXPECT_LT(slow.bytesReceived(), 20u * 200u * 16u * 1024u);
    EXPECT_TRUE(answersVersion(s.port()));
}

TEST_P(Robustness, FloodsAreCutOff) {
    auto cfg = testConfig();
    // The 2000 requests sent at once are far beyond a burst of 20 with 10 more per second.
    cfg.messagesPerSecond = 10;
    cfg.messageBurst = 20;
    TestServer s(cfg);
    TestClient c(s.port());
    std::string flood;
    for (int i = 0; i < 2000; ++i) flood += net::encodeFrame("VERSION_REQ::UNKNOWN;;UNKNOWN");
    c.sendRaw(flood);
    // The count stops when no answer comes for two seconds, which may mean a closed or merely a
    // silent connection. The waitClosed check afterwards tells the two apart.
    int answers = 0;
    while (c.payloadOf("VERSION_RES", 2s)) ++answers;
    // At most one burst is answered (answers still queued when the flooder is cut off are dropped).
    EXPECT_LE(answers, 20);
    EXPECT_TRUE(c.waitClosed());
    EXPECT_TRUE(answersVersion(s.port()));
}

TEST_P(Robustness, UnauthenticatedConnectionsTimeOut) {
    auto cfg = testConfig();
    cfg.unauthenticatedTimeoutSeconds = 1;
    TestServer s(cfg);
    // Both connect to the same server under the same one-second limit, but `idle` sends no login.
    TestClient idle(s.port()), player(s.port());
    auto l = s.registerAndLogin(player, "stays_on", "stays@example.com");
    ASSERT_TRUE(l);
    EXPECT_TRUE(idle.waitClosed(20s));
    // A logged-in connection that keeps pinging stays.
    for (int i = 0; i < 6; ++i) {
        // Six pings half a second apart cover three seconds, three times the limit for connections
        // that are not logged in.
        player.send("PING_REQ::KEEP_ALIVE");
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_EQ(
        net::fields(player.request("PLAYER_SETTINGS_REQ::" + l->auth(), "PLAYER_SETTINGS_RES").value())[0],
        "OK");
}

TEST_P(Robustness, FiveHundredConcurrentClients) {
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    // Client and server run in this one process, so a connection takes two descriptors: 501
    // connections need 1002 besides the files already open. The soft limit can't be raised above
    // the hard one, hence the minimum.
    if (lim.rlim_cur < 2048) {
        lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, 4096);
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    TestServer s;
    ASSERT_TRUE(s.ok());
    TestClient first(s.port());
    auto l = s.registerAndLogin(first, "crowd", "crowd@example.com");
    ASSERT_TRUE(l);
    std::vector<TestClient> clients;
    // Room for all 500 is made first, so that adding a client does not move the connected ones.
    clients.reserve(500);
    for (int i = 0; i < 500; ++i) {
        clients.emplace_back();
        ASSERT_TRUE(clients.back().connect(s.port())) << i;
    }
    // A round sends all 500 requests before it reads the first answer, so they are pending
    // together. Clients with an even index write a setting and the odd ones read, all on the same
    // account.
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < clients.size(); ++i) {
            auto& c = clients[i];
            if (i % 2)
                ASSERT_TRUE(c.send("PLAYER_SETTINGS_REQ::" + l->auth()));
            else
                ASSERT_TRUE(c.send("PLAYER_SETTINGS_UPDATE_REQ::" + l->auth() + ";;Camera;;Fov;;" +
                                   std::to_string(40 + i % 100)));
        }
        for (std::size_t i = 0; i < clients.size(); ++i) {
            auto& c = clients[i];
            auto r = c.payloadOf(i % 2 ? "PLAYER_SETTINGS_RES" : "PLAYER_SETTINGS_UPDATE_RES", 30s);
            ASSERT_TRUE(r) << i;
            // The rest of a settings answer depends on which of the concurrent writes came before
            // it, so the status alone is compared.
            EXPECT_EQ(r->substr(0, 2), "OK") << i;
        }
    }
    // The 500 clients sent no login of their own, just the id and token that `first` received.
    // Each still counts as a session: 500 + 1 = 501.
    EXPECT_EQ(s.onIo([&] { return s.app().account().sessionCount(); }), 501u);
}

VELKOR_BOTH_STORES(Robustness);

} // namespace
} // namespace servertest
