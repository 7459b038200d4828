// The flight scene's account connection against a loopback peer standing in for the account server.
#include "FlightSceneFixture.hpp"

#include "engine/core/Log.hpp"
#include "engine/ui/UiSlider.hpp"
#include "net/Framing.hpp"
#include "net/TestPeer.hpp"
#include "net/VkTcpClient.hpp"

#include <chrono>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The test plays the account server itself through peer, alternating a frame of the scene with a
// short wait on the socket, since the scene stands still between ticks.
class AccountConnectionTest : public FlightSceneFixture {
protected:
    // Identity and port must be set before a controller is loaded; id and token become the
    // PL_REQ::17;;tok that the tests expect. The peer already has its port, as members are
    // constructed before SetUp.
    void SetUp() override {
        FlightSceneFixture::SetUp();
        VkPlayerSettings::PlayerId = "17";
        VkPlayerSettings::PlayerToken = "tok";
        engine::Application::setOption("base-port", std::to_string(peer.port()));
    }

    /// Runs frames until the peer receives a message (or the deadline passes).
    std::optional<std::string> tickUntilMessage(std::chrono::milliseconds timeout = 15s) {
        const auto deadline = nettest::Clock::now() + timeout;
        while (nettest::Clock::now() < deadline) {
            tick();
            if (auto m = peer.readMessage(5ms)) return m;
        }
        return std::nullopt;
    }

    /// Ticks while accepting the controller's next connection.
    bool tickUntilAccepted(std::chrono::milliseconds timeout = 15s) {
        const auto deadline = nettest::Clock::now() + timeout;
        while (nettest::Clock::now() < deadline) {
            tick();
            if (peer.accept(20ms)) return true;
        }
        return false;
    }

    /// Every message the peer receives within a few frames.
    std::vector<std::string> drain(int frames = 20) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            tick();
            while (auto m = peer.readMessage(5ms)) out.push_back(*m);
        }
        return out;
    }

    nettest::TestPeer peer;
};

// Runs the real store function with a collecting sink, so the tests check which messages are sent
// and in what order, not their wording. It reads the settings as they are now: call it after the
// change under test.
std::vector<std::string> expectedStore(void (*store)(const VkPlayerSettings::MessageSink&)) {
    std::vector<std::string> out;
    store([&out](const std::string& m) { out.push_back(m); });
    return out;
}

} // namespace

TEST_F(AccountConnectionTest, HandshakeFirstThenTheQueueOldestFirst) {
    auto& c = loadBareController();
    c.enqueueAccountServerMessage("FIRST::1");
    c.enqueueAccountServerMessage("SECOND::2");
    ASSERT_TRUE(tickUntilAccepted());
    EXPECT_EQ(tickUntilMessage(), "PL_REQ::17;;tok");
    EXPECT_EQ(c.autenticationStatusAccount, net::VkTcpClient::AUT_STATE_SENT);
    // Not authenticated yet: nothing else goes out, and a refusal keeps it that way.
    ASSERT_TRUE(peer.sendFrame("PL_RES::FAILED;;bad token"));
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(c.outgoingAccountMessages.size(), 2u);
    // The refusal did not end the exchange: an OK on the same connection still releases the queue.
    ASSERT_TRUE(peer.sendFrame("PL_RES::OK;;17"));
    EXPECT_EQ(tickUntilMessage(), "FIRST::1");
    EXPECT_EQ(tickUntilMessage(), "SECOND::2");
    EXPECT_EQ(c.autenticationStatusAccount, net::VkTcpClient::AUT_STATE_OK);
    EXPECT_TRUE(c.outgoingAccountMessages.empty());
    // Once authenticated a new message goes out in the next frame.
    c.enqueueAccountServerMessage("THIRD::3");
    EXPECT_EQ(tickUntilMessage(), "THIRD::3");
    EXPECT_EQ(c.tcpClientAccountStatus, " CONNECTED");
}

TEST_F(AccountConnectionTest, HandshakeRepeatsAfterAReconnection) {
    auto& c = loadBareController();
    ASSERT_TRUE(tickUntilAccepted());
    EXPECT_EQ(tickUntilMessage(), "PL_REQ::17;;tok");
    ASSERT_TRUE(peer.sendFrame("PL_RES::OK"));
    drain(5);
    ASSERT_EQ(c.autenticationStatusAccount, net::VkTcpClient::AUT_STATE_OK);
    // Taken before the close; read afterwards, it could already include the new attempt and the
    // wait would miss it.
    const std::int64_t attempts = c.vkTcpClientAccount->connectAttempts();
    peer.closeConnection();
    // Messages queued once the client has seen the drop wait for the new handshake.
    ASSERT_TRUE(nettest::waitFor([&] { return c.vkTcpClientAccount->connectAttempts() > attempts; }));
    c.enqueueAccountServerMessage("AFTER::1");
    ASSERT_TRUE(tickUntilAccepted());
    EXPECT_EQ(tickUntilMessage(), "PL_REQ::17;;tok");
    // The OK from the first connection must not carry over, or AFTER::1 would go out here before
    // the new answer.
    EXPECT_TRUE(drain(5).empty());
    ASSERT_TRUE(peer.sendFrame("PL_RES::OK"));
    EXPECT_EQ(tickUntilMessage(), "AFTER::1");
}

TEST_F(AccountConnectionTest, KeepAliveAfter5000Frames) {
    auto& c = loadBareController();
    ASSERT_TRUE(tickUntilAccepted());
    EXPECT_EQ(tickUntilMessage(), "PL_REQ::17;;tok");
    // The counter goes up by one per frame, so three frames lead to 4998. Setting it directly
    // spares the test some 5000 frames.
    c.pingCounter = 4995;
    EXPECT_TRUE(drain(3).empty());
    EXPECT_EQ(c.pingCounter, 4998);
    // The frame that finds the counter above 5000 sends the keep-alive and restarts the count.
    EXPECT_EQ(tickUntilMessage(), "PING_REQ::KEEP_ALIVE");
    // Not exactly zero, as a few frames may pass before the peer has read the message.
    EXPECT_LT(c.pingCounter, 5);
    ASSERT_TRUE(peer.sendFrame("SOMETHING_ELSE::x"));
    drain(5);
}

TEST_F(AccountConnectionTest, GameTimeSetsTheClockOnlyWhileTheServerOwnsIt) {
    auto& c = loadTestScene();
    // True is the state in which the server's time is taken over; with false, the 100 sent further
    // down is ignored.
    c.setCurrentTimeBlocked = true;
    ASSERT_TRUE(tickUntilAccepted());
    EXPECT_EQ(tickUntilMessage(), "PL_REQ::17;;tok");
    ASSERT_TRUE(peer.sendFrame("GAME_TIME::615"));
    // The text that is not a number comes second, so it would show if it overwrote the 615.
    ASSERT_TRUE(peer.sendFrame("GAME_TIME::noon"));
    drain(10);
    EXPECT_EQ(VkSessionState::currentTimeMinutes, 615);
    c.setCurrentTimeBlocked = false;
    ASSERT_TRUE(peer.sendFrame("GAME_TIME::100"));
    drain(10);
    EXPECT_EQ(VkSessionState::currentTimeMinutes, 615);
}

TEST_F(AccountConnectionTest, UnusableMessagesAreCountedNotLoggedOneByOne) {
    auto& c = loadTestScene();
    c.setCurrentTimeBlocked = true;
    ASSERT_TRUE(tickUntilAccepted());
    EXPECT_EQ(tickUntilMessage(), "PL_REQ::17;;tok");
    std::string wire;
    // The line break inside the payload would start a log line of its own if the text were ever
    // written out.
    for (int i = 0; i < 2500; ++i)
        net::appendFrame(wire, "GAME_TIME::noon\n2026 forged " + std::to_string(i));
    engine::LogCapture capture;
    ASSERT_TRUE(peer.sendRaw(wire));
    // Ends as soon as all 2500 are counted, with 200 frames as the limit, since the messages may
    // arrive spread over several frames.
    for (int i = 0; i < 200 && c.droppedMessages() < 2500; ++i) drain(1);
    EXPECT_EQ(c.droppedMessages(), 2500);
    // The first, the thousandth and the two-thousandth; none carries the server's text.
    EXPECT_EQ(capture.count("account message dropped"), 3);
    EXPECT_FALSE(capture.contains("forged"));
}

TEST_F(AccountConnectionTest, ChangedSettingsAreSentAtEveryLaterMenuClose) {
    VkPlayerSettings::CurrentAircraft = "SE5A";
    auto& c = loadTestScene();
    ASSERT_TRUE(tickUntilAccepted());
    EXPECT_EQ(tickUntilMessage(), "PL_REQ::17;;tok");
    // A change made before the handshake completes is stored at the first close after it.
    c.OnMessage("setting");
    c.OnMessage("view_menu");
    c.OnMessage("view_camera");
    c.cameraFovSlider->setValue(80.0f);
    c.OnMessage("main_menu_back");
    EXPECT_TRUE(drain(5).empty());
    ASSERT_TRUE(peer.sendFrame("PL_RES::OK"));
    drain(5);
    const std::vector<std::string> camera = expectedStore(&VkPlayerSettings::storeCameraSettings);
    ASSERT_FALSE(camera.empty());
    // Sending does not clear the mark for changed camera settings: the second close sends them
    // again though nothing was changed in between.
    for (int close = 0; close < 2; ++close) {
        c.OnMessage("setting");
        c.OnMessage("main_menu_back");
        EXPECT_EQ(drain(5), camera) << "close " << close;
    }
    // A stick change goes with the camera settings, until the cog wheel is opened again.
    c.OnMessage("setting");
    c.OnMessage("settings_menu");
    c.OnMessage("setting_control_sens");
    c.rudderSettingSlider->setValue(1.5f);
    c.OnMessage("main_menu_back");
    // Stick settings go first and camera settings second; the comparison covers the order too.
    std::vector<std::string> both = expectedStore(&VkPlayerSettings::storeStickSettings);
    both.insert(both.end(), camera.begin(), camera.end());
    EXPECT_EQ(drain(5), both);
    // Ending a text entry sends both groups as well, without a menu being opened or closed.
    c.OnEndEdit(".NOTHING");
    EXPECT_EQ(drain(5), both);
    c.OnMessage("setting");
    c.OnMessage("main_menu_back");
    EXPECT_EQ(drain(5), camera);
}

TEST_F(AccountConnectionTest, HiddenGrantIsSentOnlyForTheNamedAccounts) {
    auto& c = loadBareController();
    ASSERT_TRUE(tickUntilAccepted());
    EXPECT_EQ(tickUntilMessage(), "PL_REQ::17;;tok");
    // The command counts as handled even when the account name does not match; just the grant is
    // withheld.
    EXPECT_TRUE(c.ProcessCommand(".QLMX58"));
    EXPECT_TRUE(drain(3).empty());
    EXPECT_EQ(VkPlayerSettings::Funds, 0);
    VkPlayerSettings::PlayerName = "qlmx582";
    EXPECT_TRUE(c.ProcessCommand(".qlmx58"));
    EXPECT_EQ(VkPlayerSettings::Fuel, 75);
    EXPECT_EQ(VkPlayerSettings::Funds, 50000);
    EXPECT_EQ(VkPlayerSettings::Gold, 1000);
    std::vector<std::string> expected = expectedStore(&VkPlayerSettings::storeFuelSetting);
    const auto funds = expectedStore(&VkPlayerSettings::storeFundsSetting);
    const auto gold = expectedStore(&VkPlayerSettings::storeGoldSetting);
    expected.insert(expected.end(), funds.begin(), funds.end());
    expected.insert(expected.end(), gold.begin(), gold.end());
    EXPECT_EQ(drain(3), expected);
    EXPECT_TRUE(c.logRows.empty() || c.logRows.back().find("QLMX") == std::string::npos);
}
