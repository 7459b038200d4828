/*
 * Sends stored settings through a real client to a local test peer and checks the messages that
 * arrive.
 */
#include "SessionTestSupport.hpp"

#include "../net/TestPeer.hpp"
#include "net/VkTcpClient.hpp"

namespace {

using namespace nettest;

TEST_F(SessionTest, StoreGoesOutOnTheConnection) {
    TestPeer peer;
    ASSERT_TRUE(peer.listening());
    VkTcpClient client("127.0.0.1", peer.port());
    VkPlayerSettings::storeGoldSetting(client); // no socket yet: lost, no error
    client.Start();
    ASSERT_TRUE(peer.accept());
    // The peer can accept before the client has noticed the connection, so wait for its status
    // before storing.
    ASSERT_TRUE(waitFor([&] { return client.GetStatus() == VkTcpClient::CONNECTED; }));
    VkPlayerSettings::Gold = 12;
    VkPlayerSettings::storeGoldSetting(client);
    VkPlayerSettings::storeGuiModeSetting(client);
    // The first message must carry 12, which shows that the store made before the connection was
    // not queued.
    EXPECT_EQ(peer.readMessage(), "PLAYER_SETTINGS_UPDATE_REQ::42;;tok;;Player;;Gold;;12");
    EXPECT_EQ(peer.readMessage(), "PLAYER_SETTINGS_UPDATE_REQ::42;;tok;;Gui;;Mode;;STD");
    client.Close();
}

} // namespace
