#include "session/VkLoginExchange.hpp"

#include "engine/core/Log.hpp"
#include "net/Protocol.hpp"
#include "net/VkTcpClient.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

std::string vkTrim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool VkLoginExchange::begin(net::VkTcpClient& client, const std::string& name, const std::string& email,
                            const std::string& password) {
    if (running()) return false;
    name_ = vkTrim(name);
    email_ = vkTrim(email);
    password_ = vkTrim(password);
    stage_ = Stage::LoggingIn;
    client.SendMessageTcp(net::makeMessage(net::cmd::LOGIN_REQ, {name_, email_, password_}));
    return true;
}

bool VkLoginExchange::handle(net::VkTcpClient& client, const net::Message& m, const std::string& raw) {
    const auto fields = net::fields(m.payload);
    auto fail = [&](const std::string& step) {
        stage_ = Stage::Failed;
        password_.clear();
        if (onFailed) onFailed(step, fields.back(), raw);
    };
    if (m.command == net::cmd::LOGIN_RES) {
        if (stage_ != Stage::LoggingIn) {
            engine::debugLog("login: an answer to no log-in of ours was dropped");
            return true;
        }
        if (fields.size() == 3 && fields[0] == net::STATUS_OK) {
            VkPlayerSettings::PlayerName = name_;
            VkPlayerSettings::PlayerId = vkTrim(fields[1]);
            VkPlayerSettings::PlayerToken = vkTrim(fields[2]);
            if (onLoggedIn) onLoggedIn(name_, email_, password_);
            password_.clear();
            stage_ = Stage::FetchingSettings;
            client.SendMessageTcp(net::makeMessage(
                net::cmd::PLAYER_SETTINGS_REQ, {VkPlayerSettings::PlayerId, VkPlayerSettings::PlayerToken}));
        } else {
            fail(std::string(net::cmd::LOGIN_RES));
        }
        return true;
    }
    if (m.command == net::cmd::PLAYER_SETTINGS_RES) {
        if (stage_ != Stage::FetchingSettings) return true;
        if (net::firstFieldIsOk(m.payload)) {
            engine::debugLog(raw);
            VkPlayerSettings::update(m.payload);
            stage_ = Stage::FetchingGameSettings;
            client.SendMessageTcp(net::makeMessage(
                net::cmd::GAME_SETTINGS_REQ, {VkPlayerSettings::PlayerId, VkPlayerSettings::PlayerToken}));
        } else {
            fail(std::string(net::cmd::PLAYER_SETTINGS_RES));
        }
        return true;
    }
    if (m.command == net::cmd::GAME_SETTINGS_RES) {
        if (stage_ != Stage::FetchingGameSettings) return true;
        // A refused table is no reason to keep the player out: the hangar asks again.
        if (!VkSessionState::updateGameSettings(m.payload))
            engine::debugWarning("login: the game settings were refused: " + fields.back());
        stage_ = Stage::Done;
        if (onComplete) onComplete();
        return true;
    }
    return false;
}

namespace VkAccountRequests {

std::string registration(const std::string& name, const std::string& email, const std::string& password) {
    return net::makeMessage(net::cmd::REG_REQ, {vkTrim(name), vkTrim(email), vkTrim(password)});
}

std::string passwordReset(const std::string& email) {
    return net::makeMessage(net::cmd::PSWRESET_REQ, vkTrim(email));
}

std::string passwordChange(const std::string& email, const std::string& newPassword,
                           const std::string& code) {
    return net::makeMessage(net::cmd::PSWCHANGE_REQ, {vkTrim(email), vkTrim(newPassword), vkTrim(code)});
}

std::string removal(const std::string& name, const std::string& email, const std::string& password) {
    return net::makeMessage(net::cmd::REMOVE_REQ, {vkTrim(name), vkTrim(email), vkTrim(password)});
}

std::string version() {
    return net::makeMessage(net::cmd::VERSION_REQ, std::vector<std::string>{"UNKNOWN", "UNKNOWN"});
}

std::string versionInfo() {
    return net::makeMessage(net::cmd::VERSION_INFO_REQ, std::vector<std::string>{"UNKNOWN", "UNKNOWN"});
}

std::string keepAlive() {
    return net::makeMessage(net::cmd::PING_REQ, net::KEEP_ALIVE);
}

} // namespace VkAccountRequests
