#pragma once

#include "net/Dispatcher.hpp"
#include "net/Message.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace net {
class VkTcpClient;
}

/// The account connection of a menu scene: created with the scene, started before its first frame,
/// authenticated with PL_REQ after every (re)connection, drained once per frame into the scene's
/// handlers, kept alive every 502 frames while connected, and handed to the hangar to be closed when
/// the scene ends. Everything it writes to the debug log has the session token masked.
class VkMenuAccountLink {
public:
    static constexpr int KEEP_ALIVE_FRAMES = 502;

    VkMenuAccountLink();
    ~VkMenuAccountLink();

    /// Registers the handler of an answer; PL_RES is the link's own.
    void on(net::Command c, std::function<void(const net::Incoming&)> handler);

    void start();
    /// Once per frame: the status, the handshake, then every waiting message to its handler.
    void update();
    /// After every frame: the keep-alive.
    void lateUpdate();
    /// The connection goes to VkSessionState::vkTcpClientsToClose (once).
    void handOver();

    /// "CONNECTING", "FAILED CONNECTION", "CONNECTED" or "UNKNOWN STATE", with " AUTENTICATED" once
    /// the handshake is done.
    std::string statusLine() const;
    bool connected() const;
    bool authenticated() const;
    int autenticationState() const { return autenticationState_; }

    /// Sends and writes the masked text to the debug log.
    void send(const std::string& message);
    /// Sends a request that proves the session: PlayerId, PlayerToken and `fields`.
    void sendRequest(net::Command c, std::initializer_list<std::string_view> fields = {});

    net::VkTcpClient& client() { return *client_; }

    /// `text` with the player's session token replaced by "***".
    static std::string masked(std::string_view text);

private:
    std::shared_ptr<net::VkTcpClient> client_;
    net::Dispatcher<const net::Incoming> handlers_;
    int autenticationState_ = 0;
    int pingCounter_ = 0;
    std::int64_t seenAttempts_ = 0;
    bool handedOver_ = false;
    int droppedMessages_ = 0;
};
