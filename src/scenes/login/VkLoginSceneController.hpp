#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/MessageTarget.hpp"
#include "net/Dispatcher.hpp"
#include "session/VkLoginExchange.hpp"
#include "session/VkVersionInfo.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class UiInputField;
class UiText;
} // namespace engine
namespace net {
class VkTcpClient;
} // namespace net
class VkDialogController;

/// The log-in scene: checks the version, registers, logs in (and fetches the settings), starts
/// password recovery and change, removes accounts, and offers the offline entry and the demo. Its
/// buttons send their commands to OnMessage ("login", "register", ...). Every request kind is
/// outstanding at most once: a second press while one waits sends nothing, and a request the server
/// does not answer within REQUEST_TIMEOUT_SECONDS ends with a message.
class VkLoginSceneController : public engine::Component, public engine::MessageTarget {
public:
    static constexpr float REQUEST_TIMEOUT_SECONDS = 20.0f;
    /// The application store page (a setting of the build).
    static inline std::string STORE_PAGE_URL = "https://velkor.example.org/download";

    std::unique_ptr<net::VkTcpClient> vkTcpClient;
    engine::UiInputField* inputFieldName = nullptr;
    engine::UiInputField* inputFieldUserEmail = nullptr;
    engine::UiInputField* inputFieldUserPassword = nullptr;
    engine::UiInputField* inputFieldUPasswordCode = nullptr;
    engine::UiText* statusText = nullptr;
    engine::UiText* versionText = nullptr;
    engine::UiText* windowsArgumentsText = nullptr;
    engine::GameObject* dialogPanel = nullptr;
    VkVersionInfo versionInfo;
    engine::GameObject* guiObjects = nullptr;
    VkDialogController* vkDialogController = nullptr;

    std::string serverVersion;
    std::string action;
    std::string result;
    bool autoLogin = true;
    int autoLoginConter = 0;
    int pingCounter = 0;

    VkLoginSceneController();
    ~VkLoginSceneController() override;

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;
    void OnMessage(const std::string& msg) override;

    void OnLogin();
    void OnRegister();
    void OnChangePassword();
    void OnForgotPassword();
    void OnRemoveUser();
    void OnOffline();
    void OnDemo();
    void OnInfo();
    void OnPrivacyPolicy();
    void OnUpdate();
    void OnExit();
    void OnModalClosed();
    void ResetPassword();
    void OnRemoveUserOk();

    /// The argument after the first one equal to `name`, or "".
    static std::string GetArg(const std::string& name);
    /// "Windows " and every argument followed by a blank, the one after "-psw" left out.
    static std::string argumentsLabel();
    /// Whether the command line carries log-in credentials (-name, -email or -psw).
    static bool hasCommandLineCredentials();
    /// A server's error code with the rule it names, for the player.
    static std::string explainError(const std::string& code);
    /// The scene a log-in opens: the hangar, or on the desktop the registered scene named by
    /// "-next NAME" on the command line (a shortcut for testing a menu scene straight away).
    static std::string sceneAfterLogin();
    /// The status line's connection text.
    static std::string statusFor(int status);

    /// True while a request of that kind ("REG", "LOGIN", "PSWRESET", "PSWCHANGE", "REMOVE") waits.
    bool isPending(const std::string& kind) const;

private:
    void registerHandlers();
    void handleMessage(const std::string& text);
    void onVersion(const net::Incoming& in);
    void onVersionInfo(const net::Incoming& in);
    void onRegistration(const net::Incoming& in);
    void onPasswordReset(const net::Incoming& in);
    void onPasswordChange(const net::Incoming& in);
    void onRemoval(const net::Incoming& in);
    /// The refusal's error text: its last field.
    static std::string errorOf(const net::Incoming& in);
    void send(const std::string& kind, const std::string& message);
    void answered(const std::string& kind);
    void checkTimeouts();
    void showMessage(const std::string& title, const std::string& text);
    void moveFocus();
    std::string field(engine::UiInputField* f) const;
    void LoadNextScene();
    void LoadDemoScene();
    engine::Routine loadScene(std::string name);

    VkLoginExchange exchange_;
    net::Dispatcher<const net::Incoming> handlers_;
    std::map<std::string, double> pending_;
    bool loadingScene_ = false;
    int lastStatus_ = -1;
    /// Connection attempts seen: a new one means the connection was renewed, however fast.
    std::int64_t lastAttempts_ = 0;
};
