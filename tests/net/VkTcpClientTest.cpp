/*
 * Runs the client against a real loopback peer and checks framing, queueing, failure handling and
 * shutdown. After Start() the client connects by itself, and its status, counters and message
 * queue change in the background, so the tests poll them with waitFor or drainUntil. A lost or
 * refused connection raises failureCount() and leads to another attempt, until Close() ends the
 * client for good. Tests on the Connected fixture begin with a live connection; after a failure
 * the peer has to accept() again to get the next one.
 */
#include "net/VkTcpClient.hpp"
#include "TestPeer.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace nettest;
using net::VkTcpClient;

std::string header(std::int32_t type, std::int32_t length) {
    char b[8];
    net::putInt32BE(b, type);
    net::putInt32BE(b + 4, length);
    // The size is given because the header holds zero bytes, at which a plain C string would end.
    // Type and length are written unchecked, which the error tests need.
    return std::string(b, 8);
}

// Empties the queue at each poll, so it may return more than count, and after the timeout fewer;
// callers compare the result to notice either.
std::vector<std::string> drainUntil(VkTcpClient& c, std::size_t count,
                                    std::chrono::milliseconds timeout = 10s) {
    std::vector<std::string> got;
    waitFor(
        [&] {
            while (auto m = c.NextMessage()) got.push_back(*m);
            return got.size() >= count;
        },
        timeout);
    return got;
}

struct Connected : ::testing::Test {
    TestPeer peer;
    // peer has to be declared above client: its port must be known here, and as members are
    // destroyed in reverse order the client goes first.
    VkTcpClient client{"127.0.0.1", peer.port()};
    void SetUp() override {
        ASSERT_TRUE(peer.listening());
        client.Start();
        ASSERT_TRUE(peer.accept());
        ASSERT_TRUE(waitFor([&] { return client.GetStatus() == VkTcpClient::CONNECTED; }));
    }
};

TEST(VkTcpClient, NewClientIsConnectingAndDropsSends) {
    // Never started, so port 1 is not contacted. A send has no connection to go to and is dropped
    // without a change of status, and Close() has to return here too, both times.
    VkTcpClient c("127.0.0.1", 1);
    EXPECT_EQ(c.GetStatus(), VkTcpClient::CONNECTING);
    EXPECT_FALSE(c.HasMessage());
    EXPECT_FALSE(c.NextMessage().has_value());
    c.SendMessageTcp("PING_REQ::KEEP_ALIVE");
    EXPECT_EQ(c.GetStatus(), VkTcpClient::CONNECTING);
    c.Close();
    c.Close();
}

TEST(VkTcpClient, StartAfterCloseConnectsNothing) {
    TestPeer peer;
    VkTcpClient c("127.0.0.1", peer.port());
    c.Close();
    c.Start();
    // That nothing connects can only be seen by waiting a while; the attempt counter then rules
    // out a try that failed.
    EXPECT_FALSE(peer.accept(200ms));
    EXPECT_EQ(c.connectAttempts(), 0);
}

TEST(VkTcpClient, StatusTexts) {
    EXPECT_EQ(VkTcpClient::statusText(VkTcpClient::CONNECTING), "CONNECTING");
    EXPECT_EQ(VkTcpClient::statusText(VkTcpClient::FAILED), "FAILED CONNECTION");
    EXPECT_EQ(VkTcpClient::statusText(VkTcpClient::CONNECTED), "CONNECTED");
    EXPECT_EQ(VkTcpClient::statusText(7), "UNKNOWN STATE");
    EXPECT_EQ(VkTcpClient::statusText(-1), "UNKNOWN STATE");
}

TEST_F(Connected, SendsByteExactFrames) {
    client.SendMessageTcp("PING_REQ::KEEP_ALIVE");
    // 28 bytes: an 8-byte header, with type 1 and length 20, and the 20 characters of the text.
    EXPECT_EQ(peer.readRaw(28), header(1, 20) + "PING_REQ::KEEP_ALIVE");
    const std::string utf8 = "PL_MSGA_REQ::7;;J\xC3\xB6rg;;h\xC3\xA9;;"; // 2 two-byte characters
    client.SendMessageTcp(utf8);
    // The length counts bytes, not characters: this text has 26 characters and 28 bytes.
    EXPECT_EQ(peer.readRaw(8 + utf8.size()), header(1, static_cast<int>(utf8.size())) + utf8);
    client.SendMessageTcp("");
    EXPECT_EQ(peer.readRaw(8), header(1, 0));
}

TEST_F(Connected, FrameSplitOverManyWritesYieldsOneMessage) {
    const std::string frame = net::encodeFrame("AC_UPD::12;;Pilot|CAMEL|ALPHA||;;1.0000|2.0000|3.0000;;");
    for (char b : frame) {
        ASSERT_TRUE(peer.sendRaw(std::string(1, b)));
        // The pause makes it likely that the bytes arrive in separate reads, so header and text
        // both come in pieces.
        std::this_thread::sleep_for(200us);
    }
    const auto got = drainUntil(client, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "AC_UPD::12;;Pilot|CAMEL|ALPHA||;;1.0000|2.0000|3.0000;;");
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(client.HasMessage());
}

TEST_F(Connected, ManyFramesInOneWriteYieldOneMessageEach) {
    std::string wire;
    std::vector<std::string> sent;
    for (int i = 0; i < 300; ++i) {
        sent.push_back("INFO::message " + std::to_string(i));
        net::appendFrame(wire, sent.back());
    }
    ASSERT_TRUE(peer.sendRaw(wire));
    EXPECT_EQ(drainUntil(client, sent.size()), sent);
    EXPECT_FALSE(client.HasMessage());
    EXPECT_EQ(client.GetStatus(), VkTcpClient::CONNECTED);
}

TEST_F(Connected, OtherFrameTypeIsAFramingError) {
    const auto failuresBefore = client.failureCount();
    // Only the four type bytes of the bad header are sent, followed by a good frame. The client
    // must give up on the type alone; if it skipped that word and went on, GAME_TIME::480 would be
    // delivered.
    ASSERT_TRUE(peer.sendRaw(net::encodeFrame("INFO::before") + header(2, 0).substr(0, 4) +
                             net::encodeFrame("GAME_TIME::480")));
    EXPECT_EQ(drainUntil(client, 1), std::vector<std::string>{"INFO::before"});
    EXPECT_TRUE(waitFor([&] { return client.failureCount() > failuresBefore; }));
    EXPECT_TRUE(peer.waitPeerClosed());
    // Nothing after the bad word was taken, not even an empty message for it.
    EXPECT_FALSE(client.HasMessage());
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.sendFrame("INFO::after"));
    EXPECT_EQ(drainUntil(client, 1), std::vector<std::string>{"INFO::after"});
}

TEST_F(Connected, TheQueueIsBoundedAndDropsAreCounted) {
    // The main thread does not drain while a server sends far more than the bound.
    std::string wire;
    const std::size_t sent = VkTcpClient::MAX_QUEUED_MESSAGES + 5000;
    for (std::size_t i = 0; i < sent; ++i) net::appendFrame(wire, "INFO::" + std::to_string(i));
    net::appendFrame(wire, ""); // a zero-length text is not a message either
    ASSERT_TRUE(peer.sendRaw(wire));
    // Draining waits until everything has been counted: 5000 texts over the bound plus the empty
    // one. Taking messages earlier would free places, and fewer would be dropped.
    ASSERT_TRUE(waitFor([&] { return client.droppedMessages() >= 5001; }));
    std::size_t queued = 0;
    std::string first;
    while (auto m = client.NextMessage()) {
        if (queued++ == 0) first = *m;
    }
    EXPECT_EQ(queued, VkTcpClient::MAX_QUEUED_MESSAGES);
    // A full queue refuses new messages and keeps the old ones, so the first one out is number 0.
    EXPECT_EQ(first, "INFO::0");
    EXPECT_EQ(client.droppedMessages(), 5001);
    EXPECT_EQ(client.GetStatus(), VkTcpClient::CONNECTED);
}

TEST(VkTcpClient, AServerThatClosesAtOnceIsRetriedWithGrowingPauses) {
    TestPeer peer;
    ASSERT_TRUE(peer.listening());
    VkTcpClient client("127.0.0.1", peer.port());
    client.Start();
    // Every connection gets a bad frame type and is closed by the client.
    const auto start = Clock::now();
    int connections = 0;
    while (Clock::now() - start < 3s) {
        if (!peer.accept(100ms)) continue;
        ++connections;
        peer.sendRaw(header(7, 0));
    }
    client.Close();
    // Without the back-off this was one connection every ten milliseconds or so (about 300 here);
    // with it: 0.1, 0.2, 0.4, 0.8, 1.6 s at most, cut by up to half.
    EXPECT_GE(connections, 3);
    // At full length the pauses put connections at about 0, 0.1, 0.3, 0.7 and 1.5 s, which is five
    // in three seconds; shorter pauses add a few. The limits leave room for a slow machine.
    EXPECT_LE(connections, 12);
}

TEST_F(Connected, BadLengthFailsAndReconnects) {
    struct Case {
        const char* name;
        std::int32_t length;
    };
    const Case cases[] = {{"negative", -5}, {"above the bound", net::MAX_PAYLOAD_BYTES + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failuresBefore = client.failureCount();
        // Only seven bytes follow the header, so the client has to refuse on the length itself and
        // not wait for a payload.
        ASSERT_TRUE(peer.sendRaw(net::encodeFrame("INFO::before") + header(1, c.length) + "garbage"));
        EXPECT_EQ(drainUntil(client, 1), std::vector<std::string>{"INFO::before"});
        EXPECT_TRUE(waitFor([&] { return client.failureCount() > failuresBefore; }));
        EXPECT_TRUE(peer.waitPeerClosed());
        ASSERT_TRUE(peer.accept());
        EXPECT_TRUE(waitFor([&] { return client.GetStatus() == VkTcpClient::CONNECTED; }));
        ASSERT_TRUE(peer.sendFrame("INFO::after"));
        EXPECT_EQ(drainUntil(client, 1), std::vector<std::string>{"INFO::after"});
    }
}

TEST_F(Connected, ServerStopAndReturn) {
    const int port = peer.port();
    const auto failuresBefore = client.failureCount();
    peer.stop();
    EXPECT_TRUE(waitFor([&] { return client.GetStatus() == VkTcpClient::FAILED; }));
    // The end of stream, then at least one refused attempt while nobody listens.
    EXPECT_TRUE(waitFor([&] { return client.failureCount() >= failuresBefore + 2; }));
    EXPECT_NE(client.GetStatus(), VkTcpClient::CONNECTED);
    client.SendMessageTcp("PING_REQ::KEEP_ALIVE"); // lost, never thrown
    TestPeer back(port);
    ASSERT_TRUE(back.listening());
    ASSERT_TRUE(back.accept());
    EXPECT_TRUE(waitFor([&] { return client.GetStatus() == VkTcpClient::CONNECTED; }));
    client.SendMessageTcp("PL_REQ::id;;token");
    // The first frame to arrive is this one: the PING_REQ sent while disconnected was dropped, not
    // saved for later.
    EXPECT_EQ(back.readMessage(), "PL_REQ::id;;token");
}

TEST_F(Connected, CloseUnblocksAnIdleRead) {
    const auto start = Clock::now();
    // No data is under way, so the client sits waiting for input and Close() has to interrupt that
    // wait.
    client.Close();
    EXPECT_LT(Clock::now() - start, 500ms);
    EXPECT_TRUE(peer.waitPeerClosed());
    client.SendMessageTcp("PING_REQ::KEEP_ALIVE");
    EXPECT_FALSE(peer.accept(100ms)); // no reconnection after Close
}

TEST(VkTcpClient, UnreachablePortAlternatesAboutOnceASecond) {
    // A bound socket that does not listen: every attempt is refused at once.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);

    VkTcpClient client("127.0.0.1", ntohs(a.sin_port));
    const auto start = Clock::now();
    client.Start();
    bool sawFailed = false;
    ASSERT_TRUE(waitFor(
        [&] {
            // Remembers FAILED once seen, because the status may be back at CONNECTING by the time
            // the third failure is counted.
            sawFailed = sawFailed || client.GetStatus() == VkTcpClient::FAILED;
            return client.failureCount() >= 3;
        },
        20s));
    const auto elapsed = Clock::now() - start;
    EXPECT_TRUE(sawFailed);
    // Three refusals need two one-second pauses between them; attempts follow failures one to one.
    EXPECT_GE(elapsed, 1900ms);
    EXPECT_GE(client.connectAttempts(), 3);
    EXPECT_LE(client.connectAttempts(), client.failureCount() + 1);
    const auto closeStart = Clock::now();
    client.Close(); // during a one-second pause
    EXPECT_LT(Clock::now() - closeStart, 500ms);
    ::close(fd);
}

TEST(VkTcpClient, CloseDuringBlockedConnectReturnsPromptly) {
    // A listener that never accepts, with its backlog filled: further connects hang in SYN retries.
    TestPeer peer(0, 0);
    ASSERT_TRUE(peer.listening());
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(peer.port()));
    std::vector<int> fillers;
    bool blocked = false;
    for (int i = 0; i < 64 && !blocked; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        // Kept open to the end, as closing them could free places in the backlog.
        fillers.push_back(fd);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) continue;
        pollfd p{fd, POLLOUT, 0};
        // A poll result of 0 means the connect is still pending after 200 ms: the backlog is full,
        // and the client's own connect should hang as well.
        blocked = ::poll(&p, 1, 200) == 0;
    }
    ASSERT_TRUE(blocked) << "could not fill the listen backlog";

    VkTcpClient client("127.0.0.1", peer.port());
    client.Start();
    ASSERT_TRUE(waitFor([&] { return client.connectAttempts() >= 1; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(client.GetStatus(), VkTcpClient::CONNECTING);
    const auto start = Clock::now();
    client.Close();
    EXPECT_LT(Clock::now() - start, 500ms);
    for (int fd : fillers) ::close(fd);
}

TEST_F(Connected, TenThousandMessagesEachWayArriveCompleteAndInOrder) {
    constexpr int count = 10000;
    auto text = [](const char* dir, int i) {
        return std::string("AC_UPD::") + dir + std::to_string(i) + ";;Pilot|CAMEL|ALPHA|TAG|Squad;;0.0000|";
    };
    std::vector<std::string> peerGot;
    bool peerWroteAll = true;
    std::thread peerThread([&] {
        // Writing and reading run in separate threads; with one thread, both sides could fill the
        // socket buffers and wait for each other. peerWroteAll is read only after the joins, so it
        // needs no lock.
        std::thread writer([&] {
            for (int i = 0; i < count; ++i) peerWroteAll = peerWroteAll && peer.sendFrame(text("down", i));
        });
        for (int i = 0; i < count; ++i) {
            auto m = peer.readMessage();
            if (!m) break;
            peerGot.push_back(*m);
        }
        writer.join();
    });
    std::vector<std::string> clientGot;
    for (int i = 0; i < count; ++i) {
        // Messages are taken between sends, which helps keep the client's bounded queue from
        // filling up and dropping some.
        client.SendMessageTcp(text("up", i));
        while (auto m = client.NextMessage()) clientGot.push_back(*m);
    }
    peerThread.join();
    // Some messages may still be on their way after the loop; with none left to fetch, this
    // returns after one look.
    auto rest = drainUntil(client, count - clientGot.size());
    clientGot.insert(clientGot.end(), rest.begin(), rest.end());
    EXPECT_TRUE(peerWroteAll);
    ASSERT_EQ(peerGot.size(), static_cast<std::size_t>(count));
    ASSERT_EQ(clientGot.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(peerGot[i], text("up", i));
        ASSERT_EQ(clientGot[i], text("down", i));
    }
    EXPECT_EQ(client.GetStatus(), VkTcpClient::CONNECTED);
    EXPECT_EQ(client.failureCount(), 0);
}

} // namespace

namespace {

TEST(VkTcpClient, SendToAPeerThatStopsReadingFailsInsteadOfBlockingForever) {
    // The peer never reads: once both (small) socket buffers are full, a send waits out the timeout.
    TestPeer peer(0, 16, 4096);
    VkTcpClient client("127.0.0.1", peer.port());
    client.Start();
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(waitFor([&] { return client.GetStatus() == VkTcpClient::CONNECTED; }));
    // Each send puts 68 bytes on the wire, 60 of text and 8 of header, so it takes many sends to
    // fill the buffers before one finds no room and waits.
    const std::string update(60, 'u');
    const auto start = Clock::now();
    while (client.failureCount() == 0 && Clock::now() - start < 60s) client.SendMessageTcp(update);
    EXPECT_GT(client.failureCount(), 0);
    // Shows that the failure came from the send timeout and not from an early error, with one
    // second allowed for timing differences.
    EXPECT_GE(Clock::now() - start, std::chrono::seconds(VkTcpClient::SEND_TIMEOUT_SECONDS - 1));
}

} // namespace
