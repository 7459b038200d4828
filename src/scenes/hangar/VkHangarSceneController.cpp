/*
 * Runs the hangar: the player's aircraft on its stand, practice aircraft circling nearby, and the
 * account connection that supplies the figures on the labels. start() prepares the visit and opens
 * the connection. Each update() first refreshes the connection state, then handles received
 * messages, then sends the handshake, and asks for the flight log and game settings only once that
 * is accepted. The message handlers write to VkPlayerSettings and VkSessionState, from which the
 * labels are filled. lateUpdate() follows with keep-alive, automatic starts, waiting dialogs and
 * the practice aircraft.
 */
#include "scenes/hangar/VkHangarSceneController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Template.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiText.hpp"
#include "flight/VkAircraft.hpp"
#include "net/Message.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/flight/VkCamera.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "scenes/menu/VkHangarTime.hpp"
#include "session/VkLoginExchange.hpp"
#include "session/VkNumberText.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkServerAddress.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkEnvironmentController.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

using PS = VkPlayerSettings;
using engine::Vec3;

// Called every frame for most labels, so the text is handed over only when it differs. A label
// that isn't set in the scene is skipped.
void setText(engine::UiText* t, std::string s) {
    if (t && t->text() != s) t->setText(std::move(s));
}

bool active(engine::GameObject* o) {
    return o && o->activeSelf();
}

/// Received text in a log line: bounded, no line breaks.
std::string shown(std::string_view text) {
    std::string out(text.substr(0, 120));
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

} // namespace

VkHangarSceneController::VkHangarSceneController()
    : vkTcpClientAccountServer(
          std::make_shared<net::VkTcpClient>(VkServerAddress::host(), VkServerAddress::accountPort())),
      autenticationStatusAccountServer(net::VkTcpClient::AUT_STATE_NOT) {
    // The constructor only creates the client; start() opens the connection. The handlers are
    // therefore in place before the first message can be dispatched.
    registerHandlers();
}

VkHangarSceneController::~VkHangarSceneController() = default;

// --- life cycle ---

void VkHangarSceneController::awake() {
    scene().setController(this);
    // The result comes back to this object through OnInitializationComplete() or
    // OnInitializationFailed(); the first of these asks for an advert.
    if (advertService && advertService->isSupported() && !advertService->isInitialized())
        advertService->Initialize(advertGameId, adTestMode, this);
}

void VkHangarSceneController::start() {
    engine::debugLog("Start HangarScene " + PS::PlayerName);
    currentAircraft = nullptr;
    // Each flag allows one automatic start. autoStartStep() clears it when it acts, and
    // onOnlineMap() sets it again when news of that arena arrives.
    autoStartFurball = autoStartTeamFurball = true;
    VkSessionState::loadAutoStartNames();

    if (engine::Prefs::getString("PractiseLevel") == "demo") {
        // A demo flight from the log-in scene has ended: it earns nothing and goes back there.
        VkSessionState::vkMissionLogg.reset();
        // Puts back the practice level that was set aside for the demo, or "easy" if none was
        // kept.
        engine::Prefs::setString("PractiseLevel",
                                 engine::Prefs::getString("PractiseLevelBeforeDemo", "easy"));
        engine::Prefs::deleteKey("PractiseLevelBeforeDemo");
        // Without this flag only the level is put back and the hangar opens as usual. With it the
        // log-in scene is requested, but the rest of start() still runs, because the load is
        // asynchronous and the hangar stays if it fails.
        if (VkSessionState::demoFlight) {
            VkSessionState::demoFlight = false;
            engine::debugLog("HangarScene: the demo is over");
            load("LoginScene");
        }
    }

    missionreportCount = 0;
    if (fadeImage) {
        // The colour is given in steps of 0 to 255 and the image wants 0 to 1. When no fade is due
        // the image starts with alpha 0, fully transparent.
        fadeImage->color =
            engine::Vec4(fadeImageColor[0] / 255.0f, fadeImageColor[1] / 255.0f, fadeImageColor[2] / 255.0f,
                         VkSessionState::showHangarFade ? fadeImageColor[3] / 255.0f : 0.0f);
    }

    pingCounterAccountServer = 0;
    vkTcpClientAccountServer->Start();
    ad_showing = false;
    numberOfDrones = engine::Random::range(4, 8);
    // Makes update() ask for the game settings once on this visit, as soon as the handshake is
    // accepted.
    VkSessionState::fetchGameSettings = true;

    if (environmentController && !vkEnvironmentController)
        vkEnvironmentController = environmentController->getComponent<VkEnvironmentController>();
    if (vkEnvironmentController && spawnPosition)
        vkEnvironmentController->surroundStand(spawnPosition->transform().position(), {90, 110, 55, 90},
                                               {150, 250, 150, 500});

    const auto& owned = PS::AircraftList;
    // This checks ownership, while ShowAircraft() checks only that the type is a known one; both
    // fall back to "PUP_TRN".
    if (std::find(owned.begin(), owned.end(), PS::CurrentAircraft) == owned.end())
        PS::CurrentAircraft = "PUP_TRN";
    ShowAircraft();

    const std::string level = engine::Prefs::getString("MenuLevel");
    // The stored string is run as a menu command, so only these three values are let through; any
    // other text could otherwise trigger an action. In the other case the main bar is shown with a
    // null level, which leaves the preference alone.
    if (level == "level_1" || level == "offline_play" || level == "online_play")
        OnMessage(level);
    else
        showBar(bottomBarMain, nullptr);

    // A service initialised on an earlier visit reports nothing new: ask for an advert now.
    if (advertService && advertService->isInitialized() && !ad_loaded)
        advertService->Load(VkAdvertService::PLACEMENT_ANDROID, this);
}

void VkHangarSceneController::onDestroy() {
    engine::debugLog("HangarScene destroyed");
    // The service outlives a visit to the hangar and was given this object as its listener, so it
    // has to drop it before the object goes.
    if (advertService) advertService->forget(this);
    // Objects already waiting for destruction are left alone here and in the loop below. The
    // practice aircraft are held through references that may have become empty, hence the
    // additional null test there.
    if (currentAircraft && !currentAircraft->destroyPending()) scene().destroy(*currentAircraft);
    for (TargetDrone& d : targetDrones)
        if (engine::GameObject* o = d.gameObject.get(); o && !o->destroyPending()) scene().destroy(*o);
    targetDrones.clear();
    vkTcpClientAccountServer->Close();
    if (settling_)
        engine::debugLog("HangarScene: left before the server confirmed the report of the " +
                         settling_->log->scene + " flight; the settings are read again on the next visit");
}

// --- the account connection ---

void VkHangarSceneController::registerHandlers() {
    using net::Command;
    // The lambdas hold this, so handlers_ must not be copied to anything that outlives the
    // controller.
    handlers_.on(Command::PL_RES, [this](const net::Incoming& in) { onHandshake(in); });
    handlers_.on(Command::AUT_RES, [this](const net::Incoming& in) { onAuthRefused(in); });
    handlers_.on(Command::GAME_TIME, [this](const net::Incoming& in) { onGameTime(in); });
    handlers_.on(Command::PLAYER_LOG_RES, [this](const net::Incoming& in) { onPlayerLog(in); });
    handlers_.on(Command::GAME_SETTINGS_RES, [this](const net::Incoming& in) { onGameSettings(in); });
    handlers_.on(Command::ONLINE_MAP_INFO, [this](const net::Incoming& in) { onOnlineMap(in); });
    handlers_.on(Command::PLAYER_SETTINGS_RES, [this](const net::Incoming& in) { onSettings(in); });
    handlers_.on(Command::PLAYER_SETTINGS_UPDATE_RES,
                 [this](const net::Incoming& in) { onUpdateAnswer(in); });
}

void VkHangarSceneController::send(const std::string& msg) {
    vkTcpClientAccountServer->SendMessageTcp(msg);
}

// Both parts are needed, as a connection can be up while its handshake is still unanswered. The
// values are those of the last updateStatusLine(), not a fresh query.
bool VkHangarSceneController::connectedAndAuthenticated() const {
    return connectionStatusAccountServer == net::VkTcpClient::CONNECTED &&
           autenticationStatusAccountServer == net::VkTcpClient::AUT_STATE_OK;
}

// Joins one word for the connection and one for the log-in: connected with the handshake sent
// gives "CON PEND", connected and accepted "CON OK". Any authentication value other than OK or
// SENT reads as "NOK".
std::string VkHangarSceneController::statusFor(int connection, int authentication) {
    std::string s;
    switch (connection) {
    case net::VkTcpClient::CONNECTING:
        s = "CONNECTING";
        break;
    case net::VkTcpClient::FAILED:
        s = "FAILED CONNECTION";
        break;
    case net::VkTcpClient::CONNECTED:
        s = "CON";
        break;
    default:
        s = " UNKNOWN STATE";
        break;
    }
    if (authentication == net::VkTcpClient::AUT_STATE_OK) return s + " OK";
    if (authentication == net::VkTcpClient::AUT_STATE_SENT) return s + " PEND";
    return s + " NOK";
}

void VkHangarSceneController::updateStatusLine() {
    // Runs first in update(), so that the rest of the frame works with one consistent connection
    // state.
    connectionStatusAccountServer = vkTcpClientAccountServer->GetStatus();
    // The client reconnects by itself, possibly within one frame: a new attempt means a new handshake.
    const std::int64_t attempts = vkTcpClientAccountServer->connectAttempts();
    // Comparing the attempt counter catches what the status can't show: if it went from 3 to 4
    // between two frames that both read CONNECTED, this is still a new connection and the old
    // authentication doesn't count.
    const bool renewed = attempts != seenConnectAttempts_;
    seenConnectAttempts_ = attempts;
    if (renewed || connectionStatusAccountServer != net::VkTcpClient::CONNECTED) {
        // Going back to AUT_STATE_NOT is what makes update() send PL_REQ again on the new
        // connection.
        autenticationStatusAccountServer = net::VkTcpClient::AUT_STATE_NOT;
        // An answer asked on the lost connection never comes: ask again once authenticated.
        if (settingsReadPending_ && settingsAskedOnAttempt_ != attempts) {
            settingsReadPending_ = false;
            // Picked up by update() once the new handshake is accepted and no other read is
            // pending.
            needsReread_ = true;
        }
    }
    tcpClientAccountServerStatus = statusFor(connectionStatusAccountServer, autenticationStatusAccountServer);
    if (loginExpired_) tcpClientAccountServerStatus += " LOGIN EXPIRED";
    setText(statusText, tcpClientAccountServerStatus);
}

// Parses one received text and passes it to its handler. Either step can reject it: parse() leaves
// its reason in why, and after a successful parse the result of dispatch() takes its place.
// Rejected messages are counted and otherwise have no effect.
void VkHangarSceneController::handleAccountMessage(std::string_view text) {
    net::Drop why = net::Drop::None;
    const auto in = net::Incoming::parse(text, net::Side::ToClient, &why);
    if (in) why = handlers_.dispatch(in->command(), *in);
    if (why == net::Drop::None) return;
    ++droppedMessages_;
    // Logs the first dropped message and then every thousandth, so that a stream of bad messages
    // can't fill the log; the running total shows how many went by in between.
    if (droppedMessages_ == 1 || droppedMessages_ % 1000 == 0)
        engine::debugLog("HangarScene: message dropped (" + std::string(net::describe(why)) + ", " +
                         std::to_string(droppedMessages_) + " so far): " + shown(text));
}

void VkHangarSceneController::onHandshake(const net::Incoming& in) {
    // Anything other than a well-formed answer with the OK status counts as a refusal and leads to
    // the expired log-in below.
    if (in.exact() && in.textOr(net::toClient(net::Command::PL_RES, "status")) == net::STATUS_OK) {
        autenticationStatusAccountServer = net::VkTcpClient::AUT_STATE_OK;
        loginExpired_ = false;
        return;
    }
    showLoginExpired("the server refused the log-in of " + PS::PlayerName);
}

void VkHangarSceneController::onAuthRefused(const net::Incoming& in) {
    // A request that overtook the handshake is refused too; only a session the server had taken
    // and now refuses has ended. What was refused is read back once the handshake is through.
    if (autenticationStatusAccountServer != net::VkTcpClient::AUT_STATE_OK) {
        engine::debugLog("HangarScene: a request before the handshake was refused");
        needsReread_ = true;
        return;
    }
    showLoginExpired("the server asks for a log-in again (" + shown(in.payload()) + ")");
}

void VkHangarSceneController::showLoginExpired(const std::string& why) {
    // No handshake follows on this connection: a refused token stays refused.
    autenticationStatusAccountServer = net::VkTcpClient::AUT_STATE_NOT;
    // The flag gives one dialog however many refusals arrive. It also holds back PL_REQ in
    // update(); without that, AUT_STATE_NOT would make it send the refused token again and again.
    if (loginExpired_) return;
    loginExpired_ = true;
    engine::debugLog("HangarScene: " + why);
    engine::debugLog("HangarScene dialog: Login Expired");
    // An offline visit has no log-in to lose.
    if (PS::PlayerToken == "UnknownToken") return;
    show(dialogBack, true);
    if (!vkDialogController) return;
    // Another dialog may be open at this moment; this one takes its place, as the player can't be
    // paid until the log-in is renewed.
    vkDialogController->Hide();
    vkDialogController->Show(
        "Login Expired",
        "Your log-in has expired. Log in again to fly online and to be paid for your flights.", "STAY",
        [this] { OnModalClosed(); }, "LOG IN", [this] { OnLoginAgain(); }, nullptr);
}

void VkHangarSceneController::OnLoginAgain() {
    OnModalClosed();
    load("LoginScene");
}

void VkHangarSceneController::onGameTime(const net::Incoming& in) {
    auto minutes = vknum::parseInt(in.textOr(net::toClient(net::Command::GAME_TIME, "minutesSinceMidnight")));
    // An answer that is no number leaves the session's clock and the scenery's time as they were.
    if (!minutes) return;
    VkSessionState::currentTimeMinutes = *minutes;
    if (vkEnvironmentController) vkEnvironmentController->SetCurrentTimeMinutes(*minutes);
}

// Expects the fields without the leading status, in the order start time, missions, minutes,
// score, rank, air kills, ground kills. Minutes of "150" are shown as 2:30, and text that is no
// number counts as 0. Fewer than seven fields give an empty text.
std::string VkHangarSceneController::flightLogText(const std::vector<std::string>& f) {
    if (f.size() < 7) return "";
    const int minutes = vknum::parseInt(f[2]).value_or(0);
    return "Start time: " + f[0] + "\n" + "Missions:   " + f[1] + "\n" +
           "Time:       " + std::to_string(minutes / 60) + ":" + std::to_string(minutes % 60) + "\n" +
           "Score:      " + f[3] + "\n" + "Rank:       " + f[4] + "\n" + "AA Kills:   " + f[5] + "\n" +
           "AG Kills:   " + f[6] + "\n";
}

void VkHangarSceneController::onPlayerLog(const net::Incoming& in) {
    // Field 0 is the status and seven values must follow, hence more than 7 fields. The test also
    // keeps flightLogText() from returning an empty text, which update() would take as a log not
    // yet asked for.
    if (in.fieldCount() <= 7 || in.at(0).value_or("") != net::STATUS_OK) return;
    std::vector<std::string> f;
    // Copying from field 1 shifts the numbering by one: the rank, field 5 of the message, is f[4]
    // here.
    for (std::size_t i = 1; i < in.fieldCount(); ++i) f.emplace_back(in.at(i).value_or(""));
    VkSessionState::playerFlightLog = flightLogText(f);
    if (auto rank = vknum::parseInt(f[4])) PS::Rank = *rank;
}

void VkHangarSceneController::onGameSettings(const net::Incoming& in) {
    if (!VkSessionState::updateGameSettings(in.payload()))
        engine::debugLog("HangarScene: game settings refused: " + shown(in.payload()));
}

void VkHangarSceneController::onOnlineMap(const net::Incoming& in) {
    if (!VkSessionState::updateOnlineArenaMap(in.payload())) return;
    const std::string_view arena = in.textOr(net::toClient(net::Command::ONLINE_MAP_INFO, "arena"));
    // News of an arena arms its automatic start again, so a start that was drawn but led to no
    // flight can be drawn once more.
    if (arena == "Furball") autoStartFurball = true;
    if (arena == "TeamFurball") autoStartTeamFurball = true;
}

// --- every frame ---

void VkHangarSceneController::update() {
    // The order of the steps matters: the status decides whether messages are read and requests
    // sent, and messages are handled before the requests, so that a handshake accepted in this
    // frame is used at once.
    updateStatusLine();
    updateFade();
    updateLabels();
    offerAdvertWhenOutOfFuel();
    std::string arenas = "Online Arenas:\n";
    for (const auto& [name, count] : VkSessionState::onlineArenaMap) arenas += name + " " + count + "\n";
    setText(onlineArenas, arenas);

    const bool connected = connectionStatusAccountServer == net::VkTcpClient::CONNECTED;
    if (connected) {
        // Limits the work of one frame; whatever is left in the queue is read in the following
        // frames.
        constexpr int kMaxMessagesPerFrame = 1000;
        for (int i = 0; i < kMaxMessagesPerFrame; ++i) {
            auto m = vkTcpClientAccountServer->NextMessage();
            if (!m) break;
            handleAccountMessage(*m);
        }
    }
    // Sent once per connection: the state moves on to AUT_STATE_SENT and returns to AUT_STATE_NOT
    // only through a new connection or a refusal, and after a refusal loginExpired_ blocks it.
    if (connected && autenticationStatusAccountServer == net::VkTcpClient::AUT_STATE_NOT && !loginExpired_) {
        send(net::message(net::Command::PL_REQ, {PS::PlayerId, PS::PlayerToken}));
        autenticationStatusAccountServer = net::VkTcpClient::AUT_STATE_SENT;
    }
    if (connectedAndAuthenticated()) {
        if (VkSessionState::playerFlightLog.empty()) {
            // The request's own name serves as a placeholder. The text is no longer empty, so
            // later frames don't ask again while the answer is on its way; onPlayerLog() replaces
            // it.
            VkSessionState::playerFlightLog = std::string(net::cmd::PLAYER_LOG_REQ);
            send(net::message(net::Command::PLAYER_LOG_REQ, {PS::PlayerId, PS::PlayerToken}));
        }
        if (VkSessionState::fetchGameSettings) {
            VkSessionState::fetchGameSettings = false;
            send(net::message(net::Command::GAME_SETTINGS_REQ, {PS::PlayerId, PS::PlayerToken}));
        }
        // A settings read lost with its connection (a report, a purchase, a refusal) is asked again.
        if (needsReread_ && !settingsReadPending_) rereadSettings();
    }
    // These run after the message loop, so they already see the answers that arrived in this
    // frame.
    missionReportStep();
    checkSettingsTimeout();
}

// Fades the image out by about one percent a frame, counted in whole steps of 0 to 255. Cutting
// off the fraction takes away at least one step each time: 255 becomes 252, 50 becomes 49 and 1
// becomes 0. Without the cut the alpha would approach zero but the fade would drag on. The flag is
// cleared on reaching zero, so the next visit starts without a fade.
void VkHangarSceneController::updateFade() {
    if (!VkSessionState::showHangarFade || !fadeImage) return;
    const int alpha = static_cast<int>(std::lround(fadeImage->color.a * 255.0f));
    const int next = static_cast<int>(alpha * 0.99);
    fadeImage->color.a = next / 255.0f;
    if (alpha * 0.99 < 1.0) VkSessionState::showHangarFade = false;
}

void VkHangarSceneController::updateLabels() {
    setText(hangarTime, VkHangarTime::format(engine::Time::wallMillis()));
    setText(playerInfo, PS::PlayerName);
    setText(playerStats, "Funds: " + std::to_string(PS::Funds) + " Gold: " + std::to_string(PS::Gold) +
                             " Rank: " + std::to_string(PS::Rank));
    setText(fuelText, "Fuel: " + std::to_string(PS::Fuel));
    VkAircraft* ac = currentAircraft ? currentAircraft->getComponent<VkAircraft>() : nullptr;
    if (!ac) return;
    setText(currentAircraftInfo, ac->aircraftNameLong);
    setText(currentAircraftDescription, ac->aircraftDescription);
    // Repeated every frame because ShowAircraft() can put a new instance on the stand at any time,
    // and because it keeps damage from building up on the aircraft on display.
    ac->resetDamage();
    ac->hangarSoundMode = true;
}

void VkHangarSceneController::lateUpdate() {
    closeHandedOverConnection();
    keepAlive();
    autoStartStep();
    releaseNotesStep();
    flightSchoolStep();
    droneStep();
}

void VkHangarSceneController::closeHandedOverConnection() {
    auto& queue = VkSessionState::vkTcpClientsToClose;
    if (queue.empty()) return;
    // Takes one client a frame and removes it from the queue before closing it. An empty entry is
    // simply dropped.
    std::shared_ptr<net::VkTcpClient> client = std::move(queue.front());
    queue.pop_front();
    if (client) client->Close();
}

void VkHangarSceneController::keepAlive() {
    // Counts frames, not time. The old value is compared, so 0 to 500 pass and every 502nd call
    // sends a ping, roughly every 8 seconds at 60 frames a second. The count also restarts while
    // there is no connection, but then nothing is sent.
    if (pingCounterAccountServer++ > 500) {
        pingCounterAccountServer = 0;
        if (connectionStatusAccountServer == net::VkTcpClient::CONNECTED)
            send(net::message(net::Command::PING_REQ, net::KEEP_ALIVE));
    }
}

bool VkHangarSceneController::isAutoFurballName(const std::string& name) {
    const auto& n = VkSessionState::autoStartFurballNames;
    return std::find(n.begin(), n.end(), name) != n.end();
}

bool VkHangarSceneController::isAutoTeamFurballName(const std::string& name) {
    const auto& n = VkSessionState::autoStartTeamFurballNames;
    return std::find(n.begin(), n.end(), name) != n.end();
}

// Sends players on the automatic name lists into an arena after a random wait. Nothing happens
// until the server has reported the arena, because its name must be in onlineArenaMap; a player
// count that is no number is taken as 0.
void VkHangarSceneController::autoStartStep() {
    const auto& arenas = VkSessionState::onlineArenaMap;
    auto players = [&](const char* arena) {
        auto it = arenas.find(arena);
        return it == arenas.end() ? 0 : vknum::parseInt(it->second).value_or(0);
    };
    if (arenas.count("Furball") && autoStartFurball && isAutoFurballName(PS::PlayerName)) {
        // Drawn every frame, so a start comes on average after some 16000 frames, about 4.5
        // minutes at 60 frames a second. If the arena has fewer players than a small random
        // threshold, the second draw shortens that to some 3000 frames, about 50 seconds.
        int draw = engine::Random::range(0, 16000);
        if (players("Furball") < engine::Random::range(2, 5)) draw = engine::Random::range(0, 3000);
        if (draw == 0) {
            // Cleared before the command is sent: the scene load takes several frames, in which
            // this step keeps running and could draw a second start.
            autoStartFurball = false;
            OnMessage("online_furball");
        }
    }
    if (arenas.count("TeamFurball") && autoStartTeamFurball && isAutoTeamFurballName(PS::PlayerName)) {
        int draw = engine::Random::range(0, 16000);
        // Same draw as for the other arena, but with a higher threshold, so the quicker odds apply
        // up to a larger number of players.
        if (players("TeamFurball") < engine::Random::range(3, 7)) draw = engine::Random::range(0, 3000);
        if (draw == 0) {
            autoStartTeamFurball = false;
            OnMessage("online_team_furball");
        }
    }
}

void VkHangarSceneController::releaseNotesStep() {
    const std::string& notes = VkSessionState::versionInfo;
    // Only a text the server actually sent: not the request still waiting, not nothing (offline).
    if (notes.empty() || notes == VkAccountRequests::versionInfo()) return;
    // The version is remembered when its notes are shown, so they appear once for each version.
    if (engine::Prefs::getString("LastVersionInfo") == VkSessionState::version) return;
    // Leaves before the version is remembered. Notes that find another dialog or an advert on
    // screen are therefore put off to a later frame rather than lost.
    if (advertOnScreen_ || active(dialogBack) || (vkDialogController && vkDialogController->isOpen())) return;
    engine::Prefs::setString("LastVersionInfo", VkSessionState::version);
    engine::Prefs::save();
    engine::debugLog("HangarScene dialog: Version Info");
    show(dialogBack, true);
    if (vkDialogController)
        vkDialogController->Show(
            "Version Info", notes, "OK", [this] { OnModalClosed(); }, nullptr);
}

void VkHangarSceneController::flightSchoolStep() {
    if (PS::flightSchool.find("1|") != std::string::npos || !showFlightSchoolNag) return;
    // Runs after releaseNotesStep(), whose raised backdrop makes this step wait, so the two
    // dialogs follow one another. The flag is cleared only below, when the reminder's turn has
    // come.
    if (advertOnScreen_ || active(dialogBack) || (vkDialogController && vkDialogController->isOpen())) return;
    showFlightSchoolNag = false;
    engine::debugLog("HangarScene dialog: Flight School");
    show(dialogBack, true);
    if (vkDialogController)
        vkDialogController->Show(
            "Flight School", "You have yet to visit the flight school in Online Friendly Arena!", "OK",
            [this] { OnModalClosed(); }, nullptr);
}

// --- the aircraft on the stand and the circling practice aircraft ---

const engine::Template* VkHangarSceneController::templateFor(const std::string& type) const {
    using Slot = const engine::Template* VkHangarSceneController::*;
    // Pairs each type name with the member that holds its template. A new type must also be added
    // to kFighters in ShowAircraft(), which otherwise turns it into "PUP_TRN" before this table is
    // asked. Names not listed get the PUP_TRN template.
    static constexpr std::pair<std::string_view, Slot> kByType[] = {
        {"FOKDR1", &VkHangarSceneController::FOKDR1}, {"CAMEL", &VkHangarSceneController::CAMEL},
        {"FOKD7", &VkHangarSceneController::FOKD7},   {"SE5A", &VkHangarSceneController::SE5A},
        {"PUP", &VkHangarSceneController::PUP},       {"ALBD3", &VkHangarSceneController::ALBD3},
        {"FOKE", &VkHangarSceneController::FOKE},     {"DH2", &VkHangarSceneController::DH2},
    };
    for (const auto& [tag, slot] : kByType)
        if (type == tag) return this->*slot;
    return PUP_TRN;
}

// Replaces the aircraft on the stand with one of the current type and points the camera at it.
// Called by start() and again whenever the player steps to another aircraft.
void VkHangarSceneController::ShowAircraft() {
    if (currentAircraft && !currentAircraft->destroyPending()) scene().destroy(*currentAircraft);
    // Cleared at once because the function may return early when the type has no template;
    // updateLabels() then finds null instead of the destroyed object.
    currentAircraft = nullptr;
    static constexpr std::array<std::string_view, 8> kFighters{"FOKDR1", "CAMEL", "FOKD7", "SE5A",
                                                               "PUP",    "ALBD3", "FOKE",  "DH2"};
    if (std::find(kFighters.begin(), kFighters.end(), PS::CurrentAircraft) == kFighters.end())
        PS::CurrentAircraft = "PUP_TRN";
    const engine::Template* tmpl = templateFor(PS::CurrentAircraft);
    if (!tmpl) return;
    const Vec3 at = spawnPosition ? spawnPosition->transform().position() : Vec3(0.0f);
    engine::GameObject& o = scene().instantiate(*tmpl, at, engine::Quat(1, 0, 0, 0));
    currentAircraft = &o;
    // It stands on the stand; the hangar's floor is no runway.
    if (auto* body = o.getComponent<engine::RigidBody>()) body->setKinematic(true);
    if (auto* ac = o.getComponent<VkAircraft>()) {
        ac->vkName = PS::PlayerName;
        ac->commands.push_back("engine 1");
        ac->throttleInput = 0.0f;
        ac->currentAirState = VkAircraft::STATE_AIR_ONGROUND;
        // This object receives the aircraft's events, as it does for the practice aircraft made in
        // createDrone().
        ac->eventListeners.push_back(this);
    }
    if (engine::Camera* cam = engine::Camera::main(scene()))
        vkCamera = cam->gameObject().getComponent<VkCamera>();
    if (vkCamera) {
        vkCamera->SetCameraModeOrbit(at, 10.0f, 1.0f);
        vkCamera->setObjectSource(&o);
    }
}

// Removes worn-out practice aircraft and brings in new ones up to numberOfDrones.
void VkHangarSceneController::droneStep() {
    for (auto it = targetDrones.begin(); it != targetDrones.end();) {
        VkAircraft* ac = it->vkAircraft.get();
        engine::GameObject* o = it->gameObject.get();
        // An aircraft stays with damage up to 24 and at least 25 percent fuel. The references give
        // null once their object is gone, and such an entry is removed as well.
        if (ac && ac->getDamage() <= 24 && ac->getFuelPercent() >= 25.0f) {
            ++it;
            continue;
        }
        if (o && !o->destroyPending()) scene().destroy(*o);
        // erase() returns the following entry, so the iterator is advanced by hand only for
        // aircraft that stay.
        it = targetDrones.erase(it);
    }
    if (static_cast<int>(targetDrones.size()) >= numberOfDrones) return;
    // Counts only frames in which a place is free, and the old value is compared, so at least 102
    // such frames lie between two arrivals. The aircraft appear one by one instead of all
    // together.
    if (createDroneCounter++ > 100) {
        createDroneCounter = 0;
        createDrone();
    }
}

void VkHangarSceneController::createDrone() {
    if (!PUP_TRN) return;
    const Vec3 centre =
        droneSpawnPositionObject ? droneSpawnPositionObject->transform().position() : Vec3(0.0f);
    // Up to 10 units to each side of the centre and 5 to 10 above it, so that the aircraft don't
    // all appear at one point.
    const Vec3 at =
        centre + Vec3(static_cast<float>(engine::Random::range(-10, 10)), engine::Random::range(5.0f, 10.0f),
                      static_cast<float>(engine::Random::range(-10, 10)));
    const float heading = static_cast<float>(engine::Random::range(0, 360));
    const engine::Quat rotation = engine::angleAxis(heading, Vec3(0, 1, 0));
    engine::GameObject& o = scene().instantiate(*PUP_TRN, at, rotation);
    auto* ac = o.getComponent<VkAircraft>();
    if (!ac) {
        // Without a VkAircraft the object would never enter targetDrones, and droneStep() could
        // not remove it later.
        scene().destroy(o);
        return;
    }
    ac->eventListeners.push_back(this);
    ac->staticDisplay = false;
    o.tag = "aircraft";
    ac->vkName = "SYSTEM.DRONE";
    ac->vkTeam = "BETA";
    ac->commands.push_back("engine 1");
    ac->commands.push_back("autopilot_boost1");
    ac->throttleInput = 0.85f;
    ac->currentAirState = VkAircraft::STATE_AIR_AIRBORNE;
    // Starts already flying, at 15 units a second along its own nose: the forward vector is turned
    // by the same rotation as the aircraft, so the speed matches the heading.
    if (ac->rigidBody) ac->rigidBody->setVelocity(rotation * Vec3(0, 0, 15.0f));
    ac->setInputType(VkAircraft::INPUT_TYPE_AUTO);
    ac->setAutoPilot(VkAircraft::AUTO_LOITER);
    // Each aircraft circles the point where it appeared, which keeps the group spread out around
    // the centre.
    ac->desiredAutoLoiterPosition = at;
    targetDrones.push_back(TargetDrone{engine::Ref<engine::GameObject>(&o), engine::Ref<VkAircraft>(ac)});
}
