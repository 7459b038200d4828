/*
 * Drives log-in as a chain of request and answer pairs, where an accepted answer sends the next
 * request. stage_ is the shared guard: an answer is handled only in the stage that waits for it
 * and is dropped in the others. A scene calls registerOn for its handlers, sets the callbacks it
 * wants and then calls begin; a refusal of the log-in or of the player settings ends in fail. The
 * account requests at the end only build message text, which the caller has to send.
 */
#include "session/VkLoginExchange.hpp"

#include "engine/core/Log.hpp"
#include "net/Protocol.hpp"
#include "net/VkTcpClient.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

// Cuts by position: for "  ab " first is 2 and last is 3, so 2 characters are kept. The search for
// last cannot fail once first was found.
std::string vkTrim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool VkLoginExchange::begin(net::VkTcpClient& client, const std::string& name, const std::string& email,
                            const std::string& password) {
    // Done and Failed do not count as running, so a new attempt can follow a finished or refused
    // one without reset.
    if (running()) return false;
    name_ = vkTrim(name);
    email_ = vkTrim(email);
    password_ = vkTrim(password);
    stage_ = Stage::LoggingIn;
    client.SendMessageTcp(net::message(net::Command::LOGIN_REQ, {name_, email_, password_}));
    return true;
}

// The lambdas hold this object and client without owning them, so both must outlive the handlers.
void VkLoginExchange::registerOn(net::Dispatcher<const net::Incoming>& handlers, net::VkTcpClient& client) {
    handlers.on(net::Command::LOGIN_RES, [this, &client](const net::Incoming& in) { onLogin(client, in); });
    handlers.on(net::Command::PLAYER_SETTINGS_RES,
                [this, &client](const net::Incoming& in) { onSettings(client, in); });
    handlers.on(net::Command::GAME_SETTINGS_RES, [this](const net::Incoming& in) { onGameSettings(in); });
}

void VkLoginExchange::fail(const net::Incoming& in) {
    // The state is settled before onFailed runs, so that callback may call begin again at once:
    // running() is already false, and the new password is not wiped afterwards.
    stage_ = Stage::Failed;
    password_.clear();
    const std::string raw = net::message(in.command(), in.payload());
    if (onFailed) onFailed(std::string(in.name()), std::string(in.at(in.fieldCount() - 1).value_or("")), raw);
}

void VkLoginExchange::onLogin(net::VkTcpClient& client, const net::Incoming& in) {
    if (stage_ != Stage::LoggingIn) {
        engine::debugLog("login: an answer to no log-in of ours was dropped");
        return;
    }
    const auto status = in.text(net::toClient(net::Command::LOGIN_RES, "status"));
    // Success needs exactly three fields: status, id and token. Any other count is handled as a
    // refusal and nothing is stored.
    if (in.fieldCount() != 3 || status != net::STATUS_OK) return fail(in);
    VkPlayerSettings::PlayerName = name_;
    VkPlayerSettings::PlayerId =
        vkTrim(std::string(in.textOr(net::toClient(net::Command::LOGIN_RES, "PlayerId"))));
    VkPlayerSettings::PlayerToken =
        vkTrim(std::string(in.textOr(net::toClient(net::Command::LOGIN_RES, "PlayerToken"))));
    // The callback gets the members by reference, so password_ must be cleared after it and not
    // before.
    if (onLoggedIn) onLoggedIn(name_, email_, password_);
    password_.clear();
    stage_ = Stage::FetchingSettings;
    client.SendMessageTcp(net::message(net::Command::PLAYER_SETTINGS_REQ,
                                       {VkPlayerSettings::PlayerId, VkPlayerSettings::PlayerToken}));
}

void VkLoginExchange::onSettings(net::VkTcpClient& client, const net::Incoming& in) {
    if (stage_ != Stage::FetchingSettings) return;
    if (!net::firstFieldIsOk(in.payload())) return fail(in);
    engine::debugLog(net::message(in.command(), in.payload()));
    VkPlayerSettings::update(in.payload());
    stage_ = Stage::FetchingGameSettings;
    client.SendMessageTcp(net::message(net::Command::GAME_SETTINGS_REQ,
                                       {VkPlayerSettings::PlayerId, VkPlayerSettings::PlayerToken}));
}

void VkLoginExchange::onGameSettings(const net::Incoming& in) {
    if (stage_ != Stage::FetchingGameSettings) return;
    // A refused table is no reason to keep the player out: the hangar asks again.
    if (!VkSessionState::updateGameSettings(in.payload()))
        engine::debugWarning("login: the game settings were refused: " + std::string(in.payload()));
    // Done is set before the callback, which therefore sees running() as false.
    stage_ = Stage::Done;
    if (onComplete) onComplete();
}

namespace VkAccountRequests {

// Trimming matches begin, so a password registered with outer blanks still equals the one later
// sent in LOGIN_REQ.
std::string registration(const std::string& name, const std::string& email, const std::string& password) {
    return net::message(net::Command::REG_REQ, {vkTrim(name), vkTrim(email), vkTrim(password)});
}

std::string passwordReset(const std::string& email) {
    return net::message(net::Command::PSWRESET_REQ, vkTrim(email));
}

std::string passwordChange(const std::string& email, const std::string& newPassword,
                           const std::string& code) {
    return net::message(net::Command::PSWCHANGE_REQ, {vkTrim(email), vkTrim(newPassword), vkTrim(code)});
}

std::string removal(const std::string& name, const std::string& email, const std::string& password) {
    return net::message(net::Command::REMOVE_REQ, {vkTrim(name), vkTrim(email), vkTrim(password)});
}

std::string version() {
    return net::message(net::Command::VERSION_REQ,
                        {std::string_view("UNKNOWN"), std::string_view("UNKNOWN")});
}

std::string versionInfo() {
    return net::message(net::Command::VERSION_INFO_REQ,
                        {std::string_view("UNKNOWN"), std::string_view("UNKNOWN")});
}

std::string keepAlive() {
    return net::message(net::Command::PING_REQ, net::KEEP_ALIVE);
}

} // namespace VkAccountRequests
