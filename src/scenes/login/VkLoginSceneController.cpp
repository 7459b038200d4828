/*
 * Runs the log-in screen: it fills the fields from the command line or the stored log-in, sends
 * account requests and turns their answers into dialogs and a status line. Buttons arrive through
 * OnMessage, answers through update, which drains the connection and passes each message to the
 * handler registered for its command. Requests that await an answer stand in pending_ with their
 * time of sending, which blocks a repeat and feeds the timeouts. The log-in itself is a
 * several-step exchange whose callbacks, set in start, store the credentials and open the next
 * scene. Leaving is guarded by loadingScene_, so one scene load is started.
 */
#include "scenes/login/VkLoginSceneController.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/Browser.hpp"
#include "engine/ui/UiInputField.hpp"
#include "engine/ui/UiText.hpp"
#include "net/Message.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/login/VkStoredLogin.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "session/VkNumberText.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkServerAddress.hpp"
#include "session/VkSessionState.hpp"

namespace {

// The log-in's key in pending_. OnLogin, the exchange's callbacks and checkTimeouts must use the
// same one, or an answered log-in would still time out.
const std::string kLogin = "LOGIN";

/// Received text shown in the status line: no mark-up, a bounded length.
std::string shown(const std::string& text) {
    // The cut comes first and each replacement is one character for one, so the result never
    // exceeds 160: "<b>Hi" becomes " b Hi".
    std::string out;
    for (char c : text.substr(0, 160)) out += (c == '<' || c == '>' || c == '\n') ? ' ' : c;
    return out;
}

} // namespace

// The client is only created here; start() starts it, and onDestroy closes it.
VkLoginSceneController::VkLoginSceneController()
    : vkTcpClient(
          std::make_unique<net::VkTcpClient>(VkServerAddress::host(), VkServerAddress::accountPort())) {}

VkLoginSceneController::~VkLoginSceneController() = default;

// Gives the argument after the first match. The bound i + 1 leaves out the last argument, which
// has no value after it, so a flag standing last gives "" just as an absent one does.
std::string VkLoginSceneController::GetArg(const std::string& name) {
    const auto& args = engine::Application::args();
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) return args[i + 1];
    return "";
}

// Joins the arguments for display but leaves out the one after "-psw", so the password does not
// appear on the screen: "-name Bo -psw abc -login true" is shown as "Windows -name Bo -psw -login
// true ".
std::string VkLoginSceneController::argumentsLabel() {
    std::string label = "Windows ";
    bool hideNext = false;
    for (const std::string& a : engine::Application::args()) {
        if (!hideNext) label += a + " ";
        hideNext = a == "-psw";
    }
    return label;
}

// One of the three flags is enough. start() then fills all three fields from the command line, so
// a flag that was not given leaves its field empty instead of falling back on the stored value.
bool VkLoginSceneController::hasCommandLineCredentials() {
    if (engine::Application::platform() != engine::Application::Platform::Desktop) return false;
    for (const std::string& a : engine::Application::args())
        if (a == "-name" || a == "-email" || a == "-psw") return true;
    return false;
}

// update() appends action and result directly to this text, which is why those begin with a space,
// as in "CONNECTED LOGIN".
std::string VkLoginSceneController::statusFor(int status) {
    switch (status) {
    case net::VkTcpClient::CONNECTING:
        return "CONNECTING";
    case net::VkTcpClient::FAILED:
        return "FAILED CONNECTION";
    case net::VkTcpClient::CONNECTED:
        return "CONNECTED";
    default:
        return "UNKNOWN STATE";
    }
}

// Keeps the server's code in front and adds the rule in brackets: "EMAIL_TAKEN" becomes
// "EMAIL_TAKEN (another account already uses that e-mail address)". A code without an entry is
// returned as it came, so a new one is still shown.
std::string VkLoginSceneController::explainError(const std::string& code) {
    static const std::map<std::string, std::string> rules{
        {"USERNAME_MISSING", "a name is needed"},
        {"USERNAME_INVALID", "a name has 3 to 16 letters, digits, '_', '-' or '.'"},
        {"USERNAME_RESERVED", "names beginning with SYSTEM belong to the computer pilots"},
        {"USERNAME_TAKEN", "another player already has that name"},
        {"EMAIL_MISSING", "an e-mail address is needed"},
        {"EMAIL_INVALID", "the e-mail address must look like name@example.org"},
        {"EMAIL_TAKEN", "another account already uses that e-mail address"},
        {"PASSWORD_MISSING", "a password is needed"},
        {"PASSWORD_INVALID", "a password has 8 to 128 characters"},
        {"LOGIN_FAILED", "name, e-mail and password do not match an account"},
        {"TOO_MANY_ATTEMPTS", "too many tries; wait a few minutes"},
        {"CODE_INVALID", "the code from the mail is not right"},
        {"CODE_EXPIRED", "the code from the mail is too old; ask for a new one"},
        {"SESSION_INVALID", "the log-in has ended; log in again"},
        {"SERVER_BUSY", "the server is busy; try again in a moment"},
        {"SERVER_ERROR", "the server could not do it; try again later"},
    };
    auto it = rules.find(code);
    return it == rules.end() ? code : code + " (" + it->second + ")";
}

void VkLoginSceneController::awake() {
    scene().setController(this);
}

// A field that the scene does not have reads as empty. Requests take their values through here, so
// names, addresses and passwords are all passed through vkTrim.
std::string VkLoginSceneController::field(engine::UiInputField* f) const {
    return f ? vkTrim(f->text()) : std::string();
}

// Prepares the screen in one go: connection, version, field contents, practice level, then the
// callbacks and handlers. Messages are handled from update(), so the callbacks are in place before
// an answer can reach them.
void VkLoginSceneController::start() {
    engine::debugLog("Start LoginScene");
    const bool desktop = engine::Application::platform() == engine::Application::Platform::Desktop;
    if (windowsArgumentsText) windowsArgumentsText->setText(desktop ? argumentsLabel() : "");

    // A controller set in the scene is kept; otherwise it is looked up on the panel. If both are
    // missing, showMessage writes to the log instead.
    if (dialogPanel && !vkDialogController)
        vkDialogController = dialogPanel->getComponent<VkDialogController>();
    vkTcpClient->Start();
    // Has to be set before the server's answer is handled, as onVersion compares the two.
    VkSessionState::version = versionInfo.getVersion();
    if (versionText) versionText->setText(VkSessionState::version);

    if (hasCommandLineCredentials()) {
        if (inputFieldName) inputFieldName->setText(GetArg("-name"));
        if (inputFieldUserEmail) inputFieldUserEmail->setText(GetArg("-email"));
        if (inputFieldUserPassword) inputFieldUserPassword->setText(GetArg("-psw"));
    } else {
        // The arguments are displayed only when they carry credentials, so the label set above is
        // cleared again.
        if (windowsArgumentsText) windowsArgumentsText->setText("");
        // The default "username" doubles as the sign that no log-in has been stored on this
        // device; the end of this method looks for it and opens the information dialog.
        if (inputFieldName)
            inputFieldName->setText(engine::Prefs::getString(VkStoredLogin::NAME_KEY, "username"));
        if (inputFieldUserEmail)
            inputFieldUserEmail->setText(engine::Prefs::getString(VkStoredLogin::EMAIL_KEY, "email"));
        const std::string password = VkStoredLogin::loadPassword();
        if (inputFieldUserPassword) inputFieldUserPassword->setText(password);
    }
    engine::AudioListener::setVolume(engine::Prefs::getFloat("MasterVolume", 0.1f));

    // A demo flight that never came back (the game stopped during it) leaves its level behind.
    if (engine::Prefs::getString("PractiseLevel") == "demo" && !VkSessionState::demoFlight) {
        // OnDemo saved the earlier level under the second key, so a level of "easy" before the
        // demo comes back as "easy". The key is then deleted, so that an old value is not restored
        // after some later demo.
        engine::Prefs::setString("PractiseLevel",
                                 engine::Prefs::getString("PractiseLevelBeforeDemo", "easy"));
        engine::Prefs::deleteKey("PractiseLevelBeforeDemo");
    }

    // Enter submits: the log-in from its fields, the password change from the code field.
    for (engine::UiInputField* f : {inputFieldName, inputFieldUserEmail, inputFieldUserPassword})
        if (f) f->onSubmit.addListener([this](const std::string&) { OnLogin(); });
    if (inputFieldUPasswordCode)
        inputFieldUPasswordCode->onSubmit.addListener([this](const std::string&) { OnChangePassword(); });

    // Name, e-mail and password are stored from the values the exchange hands over, not from the
    // fields, which the player may have edited since.
    exchange_.onLoggedIn = [](const std::string& name, const std::string& email,
                              const std::string& password) {
        engine::Prefs::setString(VkStoredLogin::NAME_KEY, name);
        engine::Prefs::setString(VkStoredLogin::EMAIL_KEY, email);
        engine::Prefs::save();
        VkStoredLogin::storePassword(password);
    };
    // The log-in is taken out of pending_ before the scene load begins, so checkTimeouts can't
    // report it as unanswered while the load runs.
    exchange_.onComplete = [this] {
        answered(kLogin);
        LoadNextScene();
    };
    // The step tells which part failed: the log-in answer itself, or one of the later steps that
    // fetch the player's settings. USERNAME_MISSING is the exception that shows the raw text
    // instead of an explanation.
    exchange_.onFailed = [this](const std::string& step, const std::string& error, const std::string& raw) {
        answered(kLogin);
        if (step == net::name(net::Command::LOGIN_RES))
            showMessage("Login Failed",
                        error == "USERNAME_MISSING"
                            ? raw
                            : "Your login failed! Please check that your name, email and password "
                              "is correct! The following error message was provided: " +
                                  explainError(error));
        else
            showMessage(
                "Player Setting",
                "Something went wrong fetching your settings! The following error message was provided: " +
                    explainError(error));
    };

    registerHandlers();
    // On a device without a stored name the player is told first how to register.
    if (inputFieldName && inputFieldName->text() == "username") OnInfo();
}

bool VkLoginSceneController::isPending(const std::string& kind) const {
    return pending_.count(kind) > 0;
}

// Notes the time under the request's kind before sending. Callers check isPending first: a second
// send of the same kind would overwrite the entry and restart its clock.
void VkLoginSceneController::send(const std::string& kind, const std::string& message) {
    pending_[kind] = engine::Time::timeAsDouble();
    vkTcpClient->SendMessageTcp(message);
}

// Erasing a kind that is not listed does nothing, so handlers may call this for an answer nobody
// waited for.
void VkLoginSceneController::answered(const std::string& kind) {
    pending_.erase(kind);
}

// Drops requests that have waited REQUEST_TIMEOUT_SECONDS or longer, which also lets the player
// send them again. It runs only while connected; a lost connection empties pending_ in update().
void VkLoginSceneController::checkTimeouts() {
    const double now = engine::Time::timeAsDouble();
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (now - it->second < REQUEST_TIMEOUT_SECONDS) {
            ++it;
            continue;
        }
        engine::debugLog("login: no answer to " + it->first + " in time");
        // The exchange has its own state, so a log-in given up here must be reset as well;
        // otherwise it would still count as running and handleMessage would keep its text on the
        // status line.
        if (it->first == kLogin) exchange_.reset();
        // erase returns the next entry, so the loop goes on from there without the increment;
        // using the old iterator after the erase would be invalid.
        it = pending_.erase(it);
        action = "";
        result = " NO ANSWER";
        showMessage("No Answer",
                    "The server did not answer in time. Please check your connection and try again.");
    }
}

// Without a dialog controller the message goes to the log, so callers need no check of their own.
// The OK button leads to OnModalClosed, which brings the form back.
void VkLoginSceneController::showMessage(const std::string& title, const std::string& text) {
    if (!vkDialogController) {
        engine::debugLog(title + ": " + text);
        return;
    }
    vkDialogController->Show(
        title, text, "OK", [this] { OnModalClosed(); }, guiObjects);
}

void VkLoginSceneController::moveFocus() {
    std::vector<engine::UiInputField*> order;
    // Missing and hidden fields are left out, so the focus never lands on a field the player can't
    // see.
    for (engine::UiInputField* f :
         {inputFieldName, inputFieldUserEmail, inputFieldUserPassword, inputFieldUPasswordCode})
        if (f && f->gameObject().activeInHierarchy()) order.push_back(f);
    if (order.empty()) return;
    std::size_t next = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i]->isFocused()) {
            order[i]->blur();
            // Wraps from the last field to the first: with four fields and the focus on index 3,
            // (3 + 1) % 4 is 0. With none focused, next stays 0 and the first field gets it.
            next = (i + 1) % order.size();
        }
    order[next]->focus();
}

// The order matters: a lost connection is dealt with first, then the status line, keys and
// automatic log-in, which also run or are checked while offline. What follows the connection check
// sends and receives.
void VkLoginSceneController::update() {
    const int status = vkTcpClient->GetStatus();
    if (status != lastStatus_) {
        lastStatus_ = status;
        engine::debugLog("LoginScene " + statusFor(status));
    }
    // Answers to what was sent on a lost connection never come, also when the reconnection was
    // quicker than a frame.
    const std::int64_t attempts = vkTcpClient->connectAttempts();
    const bool renewed = attempts != lastAttempts_;
    lastAttempts_ = attempts;
    if (status != net::VkTcpClient::CONNECTED || renewed) {
        if (status != net::VkTcpClient::CONNECTED) action = result = "";
        if (!pending_.empty() || exchange_.running())
            engine::debugLog("login: connection lost while waiting");
        // Emptying the list also frees the buttons: a request still listed would make its button
        // do nothing after the reconnection.
        pending_.clear();
        exchange_.reset();
    }
    if (statusText) {
        std::string line = statusFor(status) + action + result;
        if (!pending_.empty()) line += "  working...";
        statusText->setText(line);
    }
    if (engine::Input::getKeyDown("Tab")) moveFocus();

    const bool desktop = engine::Application::platform() == engine::Application::Platform::Desktop;
    // Logs in by itself after a count of connected frames. The count is compared before it grows,
    // so from 0 the first 1000 frames only count and the next one calls OnLogin. A lost connection
    // pauses the count, and autoLogin is cleared first so this happens once.
    if (desktop && autoLogin && GetArg("-login") == "true" && status == net::VkTcpClient::CONNECTED) {
        if (windowsArgumentsText)
            windowsArgumentsText->setText("Auto Login Count: " + std::to_string(autoLoginConter) + "/1000");
        if (autoLoginConter++ > 999) {
            autoLogin = false;
            OnLogin();
        }
    }
    if (status != net::VkTcpClient::CONNECTED) return;

    // The request's own text is stored as the mark that it has been sent, so it is not sent again
    // on the next frame; onVersion replaces it with the server's version.
    if (serverVersion.empty()) {
        serverVersion = VkAccountRequests::version();
        vkTcpClient->SendMessageTcp(serverVersion);
    }
    // Works the same way, but the mark lies in the session state, which outlives this scene, so a
    // later visit does not ask again.
    if (VkSessionState::versionInfo.empty()) {
        VkSessionState::versionInfo = VkAccountRequests::versionInfo();
        vkTcpClient->SendMessageTcp(VkSessionState::versionInfo);
    }
    while (auto m = vkTcpClient->NextMessage()) handleMessage(*m);
    // Comes after the messages are drained, so an answer that arrived in this frame still counts
    // as in time.
    checkTimeouts();
}

// A refusal carries its error code in the last field of the payload, however many fields stand
// before it.
std::string VkLoginSceneController::errorOf(const net::Incoming& in) {
    return std::string(in.at(in.fieldCount() - 1).value_or(""));
}

// The exchange registers the commands of its own steps; the rest are answered by this class. A
// command without a handler is passed over silently in handleMessage.
void VkLoginSceneController::registerHandlers() {
    exchange_.registerOn(handlers_, *vkTcpClient);
    // The time is stored only when the field holds an integer, so a bad message leaves the last
    // known time standing.
    handlers_.on(net::Command::GAME_TIME, [](const net::Incoming& in) {
        if (auto minutes = in.integer(net::toClient(net::Command::GAME_TIME, "minutesSinceMidnight")))
            VkSessionState::currentTimeMinutes = static_cast<int>(*minutes);
    });
    handlers_.on(net::Command::VERSION_RES, [this](const net::Incoming& in) { onVersion(in); });
    handlers_.on(net::Command::VERSION_INFO_RES, [this](const net::Incoming& in) { onVersionInfo(in); });
    handlers_.on(net::Command::REG_RES, [this](const net::Incoming& in) { onRegistration(in); });
    handlers_.on(net::Command::PSWRESET_RES, [this](const net::Incoming& in) { onPasswordReset(in); });
    handlers_.on(net::Command::PSWCHANGE_RES, [this](const net::Incoming& in) { onPasswordChange(in); });
    handlers_.on(net::Command::REMOVE_RES, [this](const net::Incoming& in) { onRemoval(in); });
}

void VkLoginSceneController::handleMessage(const std::string& text) {
    net::Drop why = net::Drop::None;
    const auto in = net::Incoming::parse(text, net::Side::ToClient, &why);
    if (!in) {
        engine::debugLog("login: message dropped (" + std::string(net::describe(why)) + "): " + shown(text));
        // Only malformed text reaches the status line; messages dropped for other reasons are just
        // logged.
        if (why == net::Drop::Malformed) {
            action = "";
            result = " ERROR_IN_MSG: " + shown(text);
        }
        return;
    }
    // Other traffic of the account server (ONLINE_MAP_INFO, ...) is not the log-in scene's.
    if (handlers_.dispatch(in->command(), *in) == net::Drop::NoHandler) return;
    // The exchange's steps keep " LOGIN" shown until it ends.
    if (!exchange_.running()) action = result = "";
}

// If the answer is not as expected, serverVersion keeps the request's text, so the question is not
// repeated. A difference from this build only gives a warning and does not stop the log-in.
void VkLoginSceneController::onVersion(const net::Incoming& in) {
    if (!in.exact() || in.textOr(net::toClient(net::Command::VERSION_RES, "status")) != net::STATUS_OK)
        return;
    serverVersion = std::string(in.textOr(net::toClient(net::Command::VERSION_RES, "version")));
    if (serverVersion != VkSessionState::version)
        showMessage("WARNING", "This version doesn't match the server version of : " + serverVersion +
                                   "\n It is a good idea to update the app!");
}

void VkLoginSceneController::onVersionInfo(const net::Incoming& in) {
    if (!in.exact() || in.textOr(net::toClient(net::Command::VERSION_INFO_RES, "status")) != net::STATUS_OK)
        return;
    // Replaces the request's text that update() had put here as a mark.
    VkSessionState::versionInfo =
        std::string(in.textOr(net::toClient(net::Command::VERSION_INFO_RES, "text")));
}

void VkLoginSceneController::onRegistration(const net::Incoming& in) {
    engine::debugLog(net::message(in.command(), in.payload()));
    // Unlike the other account answers, this one is ignored unless a registration is pending, so
    // an unasked message can't open the dialog that offers to log in.
    if (!isPending("REG")) {
        engine::debugLog("login: an answer to no registration of ours was dropped");
        return;
    }
    answered("REG");
    // The whole payload is compared, so OK followed by further fields counts as a failure. The
    // password answers do the same.
    if (in.payload() == net::STATUS_OK) {
        // A question never replaces an open dialog: close the one showing first.
        if (!vkDialogController) return;
        vkDialogController->Hide();
        // The second button logs in with what the fields hold when it is pressed, so the player
        // need not type anything again.
        vkDialogController->Show(
            "Registration", "You are now registered and may proceed to log in.", "CLOSE",
            [this] { OnModalClosed(); }, "LOGIN", [this] { OnLogin(); }, guiObjects);
    } else {
        showMessage(
            "Registration Failed",
            "Something went wrong with your registration! The following error message was provided: " +
                explainError(errorOf(in)));
    }
}

// Success here only means that the mail was requested; the password itself changes later through
// OnChangePassword with the code.
void VkLoginSceneController::onPasswordReset(const net::Incoming& in) {
    answered("PSWRESET");
    if (in.payload() == net::STATUS_OK)
        showMessage("Password Recovery",
                    "Check your mail. A link is provided with instructions on how to reset your password.");
    else
        showMessage("Password Recovery Failed", "Something went wrong with your password reset request! The "
                                                "following error message was provided: " +
                                                    explainError(errorOf(in)));
}

// After a refusal the stored password is left alone, as the old one is still the account's.
void VkLoginSceneController::onPasswordChange(const net::Incoming& in) {
    answered("PSWCHANGE");
    if (in.payload() == net::STATUS_OK) {
        // The password that works from now on is the one remembered.
        VkStoredLogin::storePassword(field(inputFieldUserPassword));
        showMessage("Password Changed", "Proceed to login with your new password.");
    } else {
        showMessage("Password Change Failed", "Something went wrong with your password change request! The "
                                              "following error message was provided: " +
                                                  explainError(errorOf(in)));
    }
}

void VkLoginSceneController::onRemoval(const net::Incoming& in) {
    answered("REMOVE");
    // Here only the status field is read, so further fields do no harm. The stored log-in is
    // forgotten only after the server has confirmed the removal; a refusal keeps it.
    if (in.textOr(net::toClient(net::Command::REMOVE_RES, "status")) == net::STATUS_OK) {
        VkStoredLogin::forget();
        showMessage("Remove User", "The user was sucessfully removed from the system.");
    } else {
        showMessage("Remove User Failed",
                    "Something went wrong with removing the user.\nContact Ostrelle Gaming "
                    "if removing is important.\nError message: " +
                        explainError(errorOf(in)));
    }
}

void VkLoginSceneController::lateUpdate() {
    // Counts frames, not seconds, so the interval follows the frame rate. From 0, the test fails
    // for 501 calls and the 502nd sends the keep-alive and starts over.
    if (pingCounter++ > 500) {
        pingCounter = 0;
        vkTcpClient->SendMessageTcp(VkAccountRequests::keepAlive());
    }
}

void VkLoginSceneController::onDestroy() {
    engine::debugLog("LoginScene destroyed");
    vkTcpClient->Close();
}

// Maps a button's text to its method. A new button needs an entry here; a text without one is
// logged and has no effect.
void VkLoginSceneController::OnMessage(const std::string& msg) {
    static const std::map<std::string, void (VkLoginSceneController::*)()> handlers{
        {"login", &VkLoginSceneController::OnLogin},
        {"register", &VkLoginSceneController::OnRegister},
        {"change_password", &VkLoginSceneController::OnChangePassword},
        {"forgot_password", &VkLoginSceneController::OnForgotPassword},
        {"remove_user", &VkLoginSceneController::OnRemoveUser},
        {"offline", &VkLoginSceneController::OnOffline},
        {"demo", &VkLoginSceneController::OnDemo},
        {"info", &VkLoginSceneController::OnInfo},
        {"privacy", &VkLoginSceneController::OnPrivacyPolicy},
        {"update", &VkLoginSceneController::OnUpdate},
        {"exit", &VkLoginSceneController::OnExit},
    };
    auto it = handlers.find(msg);
    if (it == handlers.end()) {
        engine::debugLog("LoginScene: unknown command " + msg);
        return;
    }
    (this->*it->second)();
}

void VkLoginSceneController::OnLogin() {
    action = " LOGIN";
    result = "";
    if (vkTcpClient->GetStatus() != net::VkTcpClient::CONNECTED || loadingScene_) return;
    // The button, the Enter key, the registration dialog and the automatic log-in all end here, so
    // a log-in already under way must not be started twice.
    if (isPending(kLogin)) return;
    // The exchange does its own sending, so send() is not used and the time is noted here. If
    // begin returns false nothing is listed, and no timeout can follow.
    if (exchange_.begin(*vkTcpClient, field(inputFieldName), field(inputFieldUserEmail),
                        field(inputFieldUserPassword)))
        pending_[kLogin] = engine::Time::timeAsDouble();
}

// The status text is cleared first and " REGISTER" set only once the request is sure to go out, so
// it is not shown for a press that sends nothing.
void VkLoginSceneController::OnRegister() {
    action = "";
    result = "";
    if (vkTcpClient->GetStatus() != net::VkTcpClient::CONNECTED || isPending("REG")) return;
    action = " REGISTER";
    send("REG", VkAccountRequests::registration(field(inputFieldName), field(inputFieldUserEmail),
                                                field(inputFieldUserPassword)));
}

void VkLoginSceneController::OnChangePassword() {
    action = "";
    result = "";
    // Checked before the connection, so a missing code is reported even while offline and costs no
    // request.
    if (field(inputFieldUPasswordCode).empty()) {
        showMessage("Error", "Password code not found.");
        return;
    }
    if (vkTcpClient->GetStatus() != net::VkTcpClient::CONNECTED || isPending("PSWCHANGE")) return;
    action = " CHANGE_PASSWORD";
    send("PSWCHANGE",
         VkAccountRequests::passwordChange(field(inputFieldUserEmail), field(inputFieldUserPassword),
                                           field(inputFieldUPasswordCode)));
}

// Only asks; nothing is sent until YES calls ResetPassword.
void VkLoginSceneController::OnForgotPassword() {
    if (!vkDialogController) return;
    vkDialogController->Show(
        "Information",
        "Have you forgot or lost your password or perhaps you are using a new device.\n"
        "Don't worry, an email will be sent to the email adress provided containing instuctions on how to "
        "reset "
        "your password.",
        "CANCEL", [this] { OnModalClosed(); }, "YES", [this] { ResetPassword(); }, guiObjects);
}

// Closes the dialog at the end in either case, also when no request could be sent because the
// connection is down or one is pending.
void VkLoginSceneController::ResetPassword() {
    action = "";
    result = "";
    if (vkTcpClient->GetStatus() == net::VkTcpClient::CONNECTED && !isPending("PSWRESET")) {
        action = " PASSWORD RECOVERY";
        send("PSWRESET", VkAccountRequests::passwordReset(field(inputFieldUserEmail)));
    }
    OnModalClosed();
}

// The removal can't be undone, so the request is sent from OnRemoveUserOk and not from the button
// itself.
void VkLoginSceneController::OnRemoveUser() {
    if (!vkDialogController) return;
    vkDialogController->Show(
        "Warning",
        "This user will be removed from the system. This is a non reversable operation and all "
        "server side data will be lost. You must also uninstall the app manually on all your "
        "devices.",
        "CANCEL", [this] { OnModalClosed(); }, "YES", [this] { OnRemoveUserOk(); }, guiObjects);
}

void VkLoginSceneController::OnRemoveUserOk() {
    action = "";
    result = "";
    if (vkTcpClient->GetStatus() != net::VkTcpClient::CONNECTED || isPending("REMOVE")) return;
    action = " REMOVE";
    send("REMOVE", VkAccountRequests::removal(field(inputFieldName), field(inputFieldUserEmail),
                                              field(inputFieldUserPassword)));
}

// Opens the same scene as a log-in would, without one. LoadNextScene has the guard against a
// second load.
void VkLoginSceneController::OnOffline() {
    LoadNextScene();
}

void VkLoginSceneController::OnDemo() {
    // Checked before anything is written: a press during a running load would otherwise switch the
    // practice level and the aircraft for the scene being opened.
    if (loadingScene_) return;
    VkPlayerSettings::CurrentAircraft = "PUP_TRN";
    const std::string level = engine::Prefs::getString("PractiseLevel", "easy");
    // If the level is already "demo", saving it would overwrite the player's real level, and there
    // would be nothing left to go back to.
    if (level != "demo") engine::Prefs::setString("PractiseLevelBeforeDemo", level);
    engine::Prefs::setString("PractiseLevel", "demo");
    // Tells start() that the demo belongs to this run, so it does not restore the level as it does
    // for one cut short. It is not stored in the preferences and so is lost when the game stops.
    VkSessionState::demoFlight = true;
    LoadDemoScene();
}

void VkLoginSceneController::OnInfo() {
    if (!vkDialogController) return;
    vkDialogController->Show(
        "Information",
        std::string("- In order to play Velkor 3 you must first register an account.\n") +
            "- The username is what you are seen by in the game and must be unique and not already in use by "
            "some "
            "other player.\n" +
            "- The email must be a valid email adress that you have acess to and it will be used for "
            "recovering "
            "inventories, lost passwords etc. " +
            "Recomended is to use the email linked to the Google account on your device\n" +
            "- The password should be unique and new for Velkor, don't reuse passwords...\n" +
            "- Use the <Create User> button located on the left side (Not the login button).\n" +
            "- When registered, proceed to login. Your data will be stored on your device.\n",
        "CLOSE", [this] { OnModalClosed(); }, guiObjects);
}

// A page that can't be opened is only logged; the player sees no message. OnUpdate behaves alike.
void VkLoginSceneController::OnPrivacyPolicy() {
    std::string error;
    if (!engine::Browser::openUrl(VkServerAddress::webUrl("/integritetspolicygeneral.html"), &error))
        engine::debugLog("privacy page not opened: " + error);
}

void VkLoginSceneController::OnUpdate() {
    std::string error;
    if (!engine::Browser::openUrl(STORE_PAGE_URL, &error))
        engine::debugLog("store page not opened: " + error);
}

void VkLoginSceneController::OnExit() {
    engine::Application::quit();
}

// Shared by the dialogs' closing buttons: the form is made active again before the panel is
// hidden. Both references are optional.
void VkLoginSceneController::OnModalClosed() {
    if (guiObjects) guiObjects->setActive(true);
    if (dialogPanel) dialogPanel->setActive(false);
}

void VkLoginSceneController::LoadNextScene() {
    // loadingScene_ is shared with LoadDemoScene, so whichever load starts first wins. It matters
    // when the player presses the offline button while a log-in is about to complete.
    if (loadingScene_) return;
    loadingScene_ = true;
    VkSessionState::showHangarFade = true;
    engine::debugLog("LoadNextScene");
    startRoutine(loadScene(sceneAfterLogin()));
}

// "-next" followed by a registered scene's name opens that scene instead of the hangar, on the
// desktop only. An unknown name is logged and gives the hangar, so a typing error can't leave the
// player without a scene.
std::string VkLoginSceneController::sceneAfterLogin() {
    const std::string next = GetArg("-next");
    const bool desktop = engine::Application::platform() == engine::Application::Platform::Desktop;
    if (!desktop || next.empty()) return "HangarScene";
    if (!engine::SceneRegistry::has(next)) {
        engine::debugLog("login: no scene '" + next + "' to open after the log-in; the hangar instead");
        return "HangarScene";
    }
    return next;
}

void VkLoginSceneController::LoadDemoScene() {
    if (loadingScene_) return;
    loadingScene_ = true;
    engine::debugLog("LoadDemoScene");
    startRoutine(loadScene("TargetDronesScene"));
}

// The name is taken by value because the coroutine keeps its own copy across the wait; a reference
// to sceneAfterLogin's temporary string would dangle once the caller has gone on.
engine::Routine VkLoginSceneController::loadScene(std::string name) {
    co_await engine::SceneManager::loadSceneAsync(name);
}
