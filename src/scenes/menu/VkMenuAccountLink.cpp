/*
 * Keeps a menu scene's account connection authenticated and passes its messages to registered
 * handlers. After start(), update() belongs in every frame: it notices reconnections, sends the
 * handshake and drains the incoming queue, while lateUpdate() sends the keep-alive. The handshake
 * state goes from NOT to SENT in update() and to OK in the PL_RES handler, and falls back to NOT
 * when the connection changes or drops. The client is shared, so handOver() can pass it on for
 * closing after this object is gone.
 */
#include "scenes/menu/VkMenuAccountLink.hpp"

#include "engine/core/Log.hpp"
#include "net/VkTcpClient.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkServerAddress.hpp"
#include "session/VkSessionState.hpp"

#include <vector>

VkMenuAccountLink::VkMenuAccountLink()
    : client_(std::make_shared<net::VkTcpClient>(VkServerAddress::host(), VkServerAddress::accountPort())) {
    handlers_.on(net::Command::PL_RES, [this](const net::Incoming& in) {
        if (in.fieldCount() == 3 &&
            in.textOr(net::toClient(net::Command::PL_RES, "status")) == net::STATUS_OK)
            autenticationState_ = net::VkTcpClient::AUT_STATE_OK;
    });
}

VkMenuAccountLink::~VkMenuAccountLink() {
    // A scene torn down without handing over (a test, a quit) still ends its threads.
    if (!handedOver_) client_->Close();
}

void VkMenuAccountLink::on(net::Command c, std::function<void(const net::Incoming&)> handler) {
    handlers_.on(c, std::move(handler));
}

void VkMenuAccountLink::start() {
    autenticationState_ = net::VkTcpClient::AUT_STATE_NOT;
    pingCounter_ = 0;
    client_->Start();
}

bool VkMenuAccountLink::connected() const {
    return client_->GetStatus() == net::VkTcpClient::CONNECTED;
}

bool VkMenuAccountLink::authenticated() const {
    // Both checks are needed: the state can still say OK after a drop, until the next update()
    // resets it.
    return connected() && autenticationState_ == net::VkTcpClient::AUT_STATE_OK;
}

std::string VkMenuAccountLink::statusLine() const {
    std::string line;
    switch (client_->GetStatus()) {
    case net::VkTcpClient::CONNECTING:
        line = "CONNECTING";
        break;
    case net::VkTcpClient::FAILED:
        line = "FAILED CONNECTION";
        break;
    case net::VkTcpClient::CONNECTED:
        line = "CONNECTED";
        break;
    default:
        line = "UNKNOWN STATE";
    }
    if (autenticationState_ == net::VkTcpClient::AUT_STATE_OK) line += " AUTENTICATED";
    return line;
}

void VkMenuAccountLink::update() {
    // A new connection, however quickly it replaced the old one, needs its own handshake.
    const std::int64_t attempts = client_->connectAttempts();
    if (attempts != seenAttempts_) autenticationState_ = net::VkTcpClient::AUT_STATE_NOT;
    seenAttempts_ = attempts;
    if (!connected()) {
        autenticationState_ = net::VkTcpClient::AUT_STATE_NOT;
        return;
    }
    if (autenticationState_ == net::VkTcpClient::AUT_STATE_NOT) {
        // Marked as sent so that later frames do not repeat the request while the answer is
        // pending. An answer without OK status leaves it at SENT, so there is no retry on the same
        // connection.
        autenticationState_ = net::VkTcpClient::AUT_STATE_SENT;
        sendRequest(net::Command::PL_REQ);
    }
    // Bounds the work of one frame; messages beyond the limit wait for the next one. Skipped
    // MAP_INFO messages count towards it too.
    constexpr int kMaxMessagesPerFrame = 1000;
    for (int handled = 0; handled < kMaxMessagesPerFrame; ++handled) {
        auto text = client_->NextMessage();
        if (!text) break;
        // The arena counts arrive all the time and are the hangar's.
        if (text->find("MAP_INFO") != std::string::npos) continue;
        engine::debugLog("incoming msg " + masked(text->substr(0, 400)));
        const net::Drop why = net::dispatchText(handlers_, *text, net::Side::ToClient);
        // The increment stands last, so only real drops are counted, not messages without a
        // handler. The first 99 are logged and later ones pass silently, which keeps a bad stream
        // from flooding the log.
        if (why != net::Drop::None && why != net::Drop::NoHandler && ++droppedMessages_ < 100)
            engine::debugLog("account message dropped (" + std::string(net::describe(why)) + ")");
    }
}

void VkMenuAccountLink::lateUpdate() {
    if (pingCounter_++ < KEEP_ALIVE_FRAMES) return;
    // Restarts even while disconnected, so a keep-alive due at that moment is skipped, not sent on
    // reconnection.
    pingCounter_ = 0;
    if (connected()) client_->SendMessageTcp(net::message(net::Command::PING_REQ, net::KEEP_ALIVE));
}

void VkMenuAccountLink::handOver() {
    if (handedOver_) return;
    handedOver_ = true;
    VkSessionState::vkTcpClientsToClose.push_back(client_);
}

void VkMenuAccountLink::send(const std::string& message) {
    engine::debugLog("send " + masked(message));
    client_->SendMessageTcp(message);
}

void VkMenuAccountLink::sendRequest(net::Command c, std::initializer_list<std::string_view> fields) {
    // The id and token always come first, ahead of the caller's fields.
    std::vector<std::string> all{VkPlayerSettings::PlayerId, VkPlayerSettings::PlayerToken};
    for (std::string_view f : fields) all.emplace_back(f);
    send(net::message(c, all));
}

std::string VkMenuAccountLink::masked(std::string_view text) {
    std::string out(text);
    const std::string& token = VkPlayerSettings::PlayerToken;
    // An empty search text matches at every position, so the loop below would never end.
    if (token.empty()) return out;
    // Resumes three characters on, just past the inserted "***": with token "abc", "abc-abc"
    // becomes "***-***".
    for (auto at = out.find(token); at != std::string::npos; at = out.find(token, at + 3))
        out.replace(at, token.size(), "***");
    return out;
}
