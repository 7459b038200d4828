#pragma once
// The log-in exchange on an account connection, one piece for every scene that logs a player in:
// LOGIN_REQ; on "OK" the player's id and token go into VkPlayerSettings and PLAYER_SETTINGS_REQ
// follows; on its "OK" the settings text is applied and GAME_SETTINGS_REQ follows; its answer fills
// the game-settings table and ends the exchange. The account family's requests of the log-in
// scene are built here too, so the wire texts live in one place.

#include "net/Dispatcher.hpp"

#include <functional>
#include <string>

namespace net {
class VkTcpClient;
}

class VkLoginExchange {
public:
    enum class Stage { Idle, LoggingIn, FetchingSettings, FetchingGameSettings, Done, Failed };

    /// Called once LOGIN_RES said "OK" (the name, e-mail and password that worked, trimmed).
    std::function<void(const std::string& name, const std::string& email, const std::string& password)>
        onLoggedIn;
    /// Called when the whole exchange is through.
    std::function<void()> onComplete;
    /// Called when a step was refused: the step ("LOGIN_RES" or "PLAYER_SETTINGS_RES"), the error
    /// text (the refusal's last field) and the whole received message.
    std::function<void(const std::string& step, const std::string& error, const std::string& message)>
        onFailed;

    /// Sends LOGIN_REQ with the trimmed fields; false (nothing sent) while an exchange is running.
    bool begin(net::VkTcpClient& client, const std::string& name, const std::string& email,
               const std::string& password);
    /// Registers the exchange's answers (LOGIN_RES, PLAYER_SETTINGS_RES, GAME_SETTINGS_RES) on a
    /// scene's handlers for the connection `client`.
    void registerOn(net::Dispatcher<const net::Incoming>& handlers, net::VkTcpClient& client);
    /// Back to Idle (a lost connection, a timeout).
    void reset() { stage_ = Stage::Idle; }
    Stage stage() const { return stage_; }
    bool running() const {
        return stage_ == Stage::LoggingIn || stage_ == Stage::FetchingSettings ||
               stage_ == Stage::FetchingGameSettings;
    }

private:
    void onLogin(net::VkTcpClient& client, const net::Incoming& in);
    void onSettings(net::VkTcpClient& client, const net::Incoming& in);
    void onGameSettings(const net::Incoming& in);
    void fail(const net::Incoming& in);

    Stage stage_ = Stage::Idle;
    std::string name_, email_, password_;
};

/// The log-in scene's other requests, trimmed fields joined as the wire wants them.
namespace VkAccountRequests {
std::string registration(const std::string& name, const std::string& email, const std::string& password);
std::string passwordReset(const std::string& email);
std::string passwordChange(const std::string& email, const std::string& newPassword, const std::string& code);
std::string removal(const std::string& name, const std::string& email, const std::string& password);
std::string version();
std::string versionInfo();
std::string keepAlive();
} // namespace VkAccountRequests

/// Leading and trailing white space removed.
std::string vkTrim(const std::string& text);
