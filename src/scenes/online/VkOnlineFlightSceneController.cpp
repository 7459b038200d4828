// The online flight's life cycle: start, the after-update steps in their order (bots leave, the
// arena status and handshake, the received messages, the keep-alive, the player's state at its
// rate, stale proxies, the trigger), the aircraft's events, hits, commands and the end step.
#include "scenes/online/VkOnlineFlightSceneController.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkFlightContext.hpp"
#include "maps/VkFlightMap.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "scenes/online/VkAdvancedMapFeed.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <algorithm>

namespace {

using PS = VkPlayerSettings;
using net::VkTcpClient;

// An exact, case-sensitive match against both auto-start lists; one hit in either is enough.
// lateUpdate asks this to decide whether a flight has a time limit.
bool isBotAccount(const std::string& name) {
    for (const auto& n : VkSessionState::autoStartFurballNames)
        if (n == name) return true;
    for (const auto& n : VkSessionState::autoStartTeamFurballNames)
        if (n == name) return true;
    return false;
}

} // namespace

// The handlers and commands are in place before start() and openArena(), so the first arena
// message already finds its handler. The lambdas capture this controller.
VkOnlineFlightSceneController::VkOnlineFlightSceneController() {
    registerArenaHandlers();
    addOnlineDotCommands();
    // The account server tells every flight how full the arenas are (the spawn rule reads it).
    onAccountMessage(net::Command::ONLINE_MAP_INFO, [this](const net::Incoming& in) {
        if (!VkSessionState::updateOnlineArenaMap(in.payload()))
            noteDroppedMessage(std::string(in.name()) + " without a count", in.payload().size());
    });
}

// This covers a controller that goes away without endFlight(). Once ended_ is set, the client sits
// in VkSessionState::vkTcpClientsToClose and is closed from there, so it must not be closed here
// as well.
VkOnlineFlightSceneController::~VkOnlineFlightSceneController() {
    if (vkTcpClientGameServer && !ended_) vkTcpClientGameServer->Close();
}

// Replaces the arena client and clears what was known about the old one: the handshake state, the
// attempt count and a refusal. Without clearing arenaRefused_, a refusal by the earlier arena
// would keep lateUpdate from sending PL_REQ to the new one.
void VkOnlineFlightSceneController::openArena(const std::string& host, int port) {
    if (vkTcpClientGameServer) vkTcpClientGameServer->Close();
    vkTcpClientGameServer = std::make_shared<VkTcpClient>(host, port);
    vkTcpClientGameServer->Start();
    autenticationStatusGameServer = VkTcpClient::AUT_STATE_NOT;
    // The count is compared with the new client's own connectAttempts(), so the old client's
    // number must not carry over.
    seenArenaAttempts_ = 0;
    arenaRefused_ = false;
    engine::debugLog("arena connection to " + host + ":" + std::to_string(port));
}

void VkOnlineFlightSceneController::start() {
    StartBase();
    aaaMap.clear();
    // The AI pilots of this scene (a bot's own autopilot) look for live aircraft only: the player
    // and the proxies whose owners have not reported them shot down.
    VkFlightContext::of(scene()).fightCandidates = [this](const VkAircraft& searching) {
        // The list is built anew on each call, so proxies that joined or left since the last
        // search are accounted for. The pointers are meant for immediate use, as removeProxy can
        // drop an aircraft later.
        std::vector<VkAircraft*> out;
        if (_playerVkAircraft && _playerVkAircraft != &searching) out.push_back(_playerVkAircraft);
        for (auto& [id, data] : playerDataMap)
            if (VkAircraft* ac = data.vkAircraft.get(); ac && ac->totalDamageProxy < 100) out.push_back(ac);
        return out;
    };
}

// Both halves are needed: the socket can be up while PL_REQ is still unanswered, and state,
// trigger and hits must wait for the answer.
bool VkOnlineFlightSceneController::arenaReady() const {
    return connectionStatusGameServer == VkTcpClient::CONNECTED &&
           autenticationStatusGameServer == VkTcpClient::AUT_STATE_OK;
}

// Checks only that a client exists, not that it is connected or accepted. Callers whose message
// needs an accepted handshake ask arenaReady() first.
void VkOnlineFlightSceneController::sendArena(const std::string& msg) {
    if (vkTcpClientGameServer) vkTcpClientGameServer->SendMessageTcp(msg);
}

// The clamp keeps the rate within bounds whatever the interpolator returns: a distance of 9999
// gives 2000 ms, one of 50 gives 200 ms.
int VkOnlineFlightSceneController::updateInterval(float closeDistance) const {
    return std::clamp(static_cast<int>(updateTimeInterpolator.calculate(closeDistance)), 200, 2000);
}

// The order matters. The status is read first because every later step relies on it, and
// arenaReady() is asked only after the drain, so a handshake accepted among this frame's messages
// lets the player's state go out in the same frame.
void VkOnlineFlightSceneController::lateUpdate() {
    LateUpdateBase();
    if (!vkTcpClientGameServer) return;

    // Bots fly ten minutes per flight.
    if (const auto& mission = VkSessionState::vkMissionLogg;
        mission && !exiting && engine::Time::wallMillis() - mission->startTime > BOT_FLIGHT_MS &&
        isBotAccount(PS::PlayerName))
        OnMessage("exit");

    // One clock reading serves both the send rate and the age of the proxies.
    const std::int64_t now = engine::Time::wallMillis();
    readArenaStatus();
    const bool connected = connectionStatusGameServer == VkTcpClient::CONNECTED;
    // The state moves to SENT before the request goes out, so one connection gets one PL_REQ and
    // not one per frame. readArenaStatus puts it back to NOT after a reconnection, which repeats
    // the request here.
    if (connected && autenticationStatusGameServer == VkTcpClient::AUT_STATE_NOT && !arenaRefused_) {
        autenticationStatusGameServer = VkTcpClient::AUT_STATE_SENT;
        sendArena(net::message(net::Command::PL_REQ, {PS::PlayerId, PS::PlayerToken}));
    }
    if (connected) drainArena();
    keepAlive();
    if (arenaReady()) {
        // The post-increment lets values 0 to 5 pass by and acts on 6, so the search runs on every
        // seventh ready frame. It runs only with an advanced map; otherwise closeAircraftDistance
        // is not touched here.
        if (advancedMapController && findCoseAircraftCounter++ > 5) {
            findCoseAircraftCounter = 0;
            const VkAircraft* nearest = nullptr;
            for (auto& [id, data] : playerDataMap)
                if (VkAircraft* ac = data.vkAircraft.get();
                    ac && (!nearest || ac->cameraDistance < nearest->cameraDistance))
                    nearest = ac;
            // The nearest proxy is picked by its distance to the camera, but the stored distance
            // is measured between the two bodies. If a body or the player's aircraft is missing,
            // the previous distance stays; with no proxy at all, 9999 selects the slowest rate.
            if (nearest && nearest->rigidBody && _playerVkAircraft && _playerVkAircraft->rigidBody)
                VkSessionState::closeAircraftDistance =
                    glm::length(nearest->rigidBody->position() - _playerVkAircraft->rigidBody->position());
            else if (!nearest)
                VkSessionState::closeAircraftDistance = 9999.0f;
        }
        sendPlayerUpdate(now);
    }
    // Runs even while the arena is not ready, so proxies also time out during a lost connection.
    removeStaleProxies(now);
    if (arenaReady()) sendTrigger();
}

// Refreshes the connection state, drops a handshake that no longer counts, and builds the status
// text, for example " CON PEND" while PL_REQ is unanswered.
void VkOnlineFlightSceneController::readArenaStatus() {
    connectionStatusGameServer = vkTcpClientGameServer->GetStatus();
    // A reconnection between two frames also needs the handshake again.
    const std::int64_t attempts = vkTcpClientGameServer->connectAttempts();
    // The status can read CONNECTED on two frames in a row although the link dropped in between.
    // The attempt count gives that away: if it went from 1 to 2, the old OK belongs to a dead
    // connection and lateUpdate must ask again.
    if (attempts != seenArenaAttempts_) autenticationStatusGameServer = VkTcpClient::AUT_STATE_NOT;
    seenArenaAttempts_ = attempts;
    std::string status;
    switch (connectionStatusGameServer) {
    case VkTcpClient::CONNECTING:
        autenticationStatusGameServer = VkTcpClient::AUT_STATE_NOT;
        status = " CONNECTING";
        break;
    case VkTcpClient::FAILED:
        autenticationStatusGameServer = VkTcpClient::AUT_STATE_NOT;
        status = " FAILED CONNECTION";
        break;
    case VkTcpClient::CONNECTED:
        status = " CON";
        break;
    // An unknown state leaves the handshake state as it was, but arenaReady() is still false
    // because the status is not CONNECTED.
    default:
        status = " UNKNOWN STATE";
        break;
    }
    status += autenticationStatusGameServer == VkTcpClient::AUT_STATE_OK     ? " OK"
              : autenticationStatusGameServer == VkTcpClient::AUT_STATE_SENT ? " PEND"
                                                                             : " NOK";
    tcpClientGameServerStatus = status;
    const bool connected = connectionStatusGameServer == VkTcpClient::CONNECTED;
    // Only the change from connected to not connected is reported, so a first attempt that fails
    // logs nothing here, and a long outage gives one line rather than one per frame.
    if (wasConnected_ && !connected && !linkLostLogged_) {
        linkLostLogged_ = true;
        Log("Arena connection lost, rejoining...");
    }
    if (connected) linkLostLogged_ = false;
    wasConnected_ = connected;
}

// Stops at the first empty answer or at the cap, so a burst of messages cannot hold up the frame
// without limit. What is left stays in the client's queue in its order.
void VkOnlineFlightSceneController::drainArena() {
    for (int handled = 0; handled < MAX_MESSAGES_PER_FRAME; ++handled) {
        auto msg = vkTcpClientGameServer->NextMessage();
        if (!msg) break;
        handleArenaMessage(*msg);
    }
}

// Counts frames, not time: values 0 to 10000 pass by, so a ping falls due on every 10002nd call.
// The counter restarts even when the link is down, and that ping is then skipped, not postponed.
void VkOnlineFlightSceneController::keepAlive() {
    if (pingCounterGameServer++ > 10000) {
        pingCounterGameServer = 0;
        if (connectionStatusGameServer == VkTcpClient::CONNECTED)
            sendArena(net::message(net::Command::PING_REQ, net::KEEP_ALIVE));
    }
}

std::string VkOnlineFlightSceneController::playerUpdateMessage() const {
    const VkAircraft* ac = _playerVkAircraft;
    // Without an aircraft the text is empty. sendPlayerUpdate checks for the aircraft beforehand,
    // so other callers must expect the empty result themselves.
    if (!ac) return {};
    vkarena::AircraftState s;
    s.name = PS::PlayerName;
    s.type = ac->aircraftName;
    s.team = PS::CurrentTeam;
    s.squadTag = PS::CurrentSquadronTag;
    s.squadName = PS::CurrentSquadronName;
    // The body is the preferred source because it also has the velocity and spin. Without one, the
    // transform gives position and rotation, and the two velocities keep the defaults of
    // AircraftState.
    if (ac->rigidBody) {
        s.position = ac->rigidBody->position();
        s.rotation = ac->rigidBody->rotation();
        s.velocity = ac->rigidBody->velocity();
        s.angularVelocity = ac->rigidBody->angularVelocity();
    } else {
        s.position = ac->transform().position();
        s.rotation = ac->transform().rotation();
    }
    s.rudder = ac->rudderInput;
    // Elevator and aileron come from the final inputs, while rudder and throttle are the plain
    // inputs. The receiver's VkProxyPilot feeds all four into the proxy's controls.
    s.elevator = ac->finalElevatorInput;
    s.aileron = ac->finalAileronInput;
    s.throttle = ac->throttleInput;
    s.engineOn = ac->vkAircraftModel && ac->vkAircraftModel->engineStarted;
    s.totalDamage = ac->totalDamage;
    return vkarena::updateMessage(PS::PlayerId, s);
}

void VkOnlineFlightSceneController::sendPlayerUpdate(std::int64_t now) {
    if (!_playerVkAircraft) return;
    const int interval = updateInterval(VkSessionState::closeAircraftDistance);
    // Zero means nothing was sent yet, so the first update goes out at once. After that the gap
    // must exceed the interval: at 200 ms, a frame 200 ms later still waits and one at 201 ms
    // sends.
    if (lastUpdateTime != 0 && now - lastUpdateTime <= interval) return;
    // A state that cannot be written as numbers (a body that blew up) is not sent.
    const std::string msg = playerUpdateMessage();
    if (msg.find("nan") != std::string::npos || msg.find("inf") != std::string::npos) {
        engine::debugLog("the player's state is not finite: not sent");
        return;
    }
    // Stamped only when a message goes out, so a skipped state is tried again on the next frame
    // instead of waiting a whole interval.
    lastUpdateTime = now;
    sendArena(msg);
}

void VkOnlineFlightSceneController::removeStaleProxies(std::int64_t now) {
    // The ids are collected first because removeProxy erases from playerDataMap, which would
    // invalidate the iterator of a loop over it. A proxy whose lastUpdateTime is still -1 is not
    // counted as stale.
    std::vector<int> stale;
    for (const auto& [id, data] : playerDataMap)
        if (data.lastUpdateTime >= 0 && now - data.lastUpdateTime >= STALE_PROXY_MS) stale.push_back(id);
    // Every arena removes them: a proxy without updates would otherwise hang in the sky.
    for (int id : stale) removeProxy(id, "");
}

// The whole message is compared with the last one sent, so only a change goes out: holding the
// trigger for 100 frames sends one message, and letting go sends the next.
void VkOnlineFlightSceneController::sendTrigger() {
    if (!_playerVkAircraft) return;
    const std::string msg = vkarena::gunMessage(PS::PlayerId, _playerVkAircraft->gunsFire == 1);
    if (msg == lastAC_GUN) return;
    lastAC_GUN = msg;
    sendArena(msg);
}

// Takes a proxy out of everything that refers to it before its entry is erased; an unknown id is
// ignored. An empty logLine removes it silently.
void VkOnlineFlightSceneController::removeProxy(int id, const std::string& logLine) {
    auto it = playerDataMap.find(id);
    if (it == playerDataMap.end()) return;
    if (VkAircraft* ac = it->second.vkAircraft.get()) {
        if (_vkMapController) _vkMapController->removeAircraft(ac);
        ac->removeEventListener(this);
        // The pilot is owned by the map entry and dies with the erase below, so the aircraft must
        // not keep pointing to it. A writer that someone else installed is left alone.
        if (ac->controlsWriter == it->second.pilot.get()) ac->controlsWriter = nullptr;
    }
    // The object may already be waiting for destruction, for example after its own scene logic
    // ended it, and must not be destroyed twice.
    if (engine::GameObject* o = it->second.aircraft.get(); o && !o->destroyPending()) scene().destroy(*o);
    if (advancedMapController) advancedMapController->playerLeft(id);
    playerDataMap.erase(it);
    if (!logLine.empty()) Log(logLine);
}

VkAircraft* VkOnlineFlightSceneController::proxyOf(int id) const {
    auto it = playerDataMap.find(id);
    return it == playerDataMap.end() ? nullptr : it->second.vkAircraft.get();
}

std::vector<VkAircraft*> VkOnlineFlightSceneController::getCloseEnemyAircrafts(int n) {
    std::vector<VkAircraft*> sorted;
    for (auto& [id, data] : playerDataMap)
        if (VkAircraft* ac = data.vkAircraft.get()) sorted.push_back(ac);
    // Nearest to the camera first; the stable sort keeps proxies at equal distance in id order,
    // the order of the map.
    std::stable_sort(sorted.begin(), sorted.end(), [](const VkAircraft* a, const VkAircraft* b) {
        return a->cameraDistance < b->cameraDistance;
    });
    const std::string ownTeam = _playerVkAircraft ? _playerVkAircraft->vkTeam : PS::CurrentTeam;
    std::vector<VkAircraft*> out;
    for (VkAircraft* ac : sorted) {
        // The limit is tested before each candidate, so an n of zero or less gives an empty list,
        // and fewer than n come back when there are not enough enemies.
        if (static_cast<int>(out.size()) >= n) break;
        // A proxy's damage is what its owner reported.
        if (ac->vkTeam == ownTeam || ac->totalDamageProxy > 74) continue;
        out.push_back(ac);
    }
    return out;
}

// --- events of aircraft and ground guns ---

void VkOnlineFlightSceneController::OnMessage(engine::GameObject& sender, const std::string& type,
                                              const std::string& msg) {
    // The sender is recognised by address, as the player's own aircraft and the proxies report
    // through this same method.
    const bool fromPlayer = &sender == _playerAircraft;
    if (type == "LOG") {
        if (fromPlayer && !exiting) Log(msg);
    } else if (type == "AC") {
        if (!fromPlayer) {
            Log(msg);
        } else if (msg == "KILLED" && !exiting) {
            // Only the player's own KILLED starts the return to the hangar, and not when an exit
            // is already under way. Other AC messages from the player's aircraft are ignored here,
            // while those of other senders are logged.
            waitForHangarScene = 5;
            startHangarReturn(true);
        }
    } else if (type == "PL_LANDED") {
        // name;;team;;airfield;;airfield team, after the sender's id.
        sendArena(net::message(net::Command::PL_LANDED_REQ, PS::PlayerId + ";;" + msg));
    } else if (type == net::cmd::AAA_FIRE || type == net::cmd::ARTY_FIRE) {
        // A ground gun of this flight fired: the others see the burst.
        sendArena(net::message(type == net::cmd::AAA_FIRE ? net::Command::AAA_FIRE : net::Command::ARTY_FIRE,
                               PS::PlayerId + ";;" + msg));
    }
}

void VkOnlineFlightSceneController::OnDamage(const VkDamageItem& damageItem) {
    if (!arenaReady()) return;
    // The argument is const, so a missing victim name is filled in on a copy.
    VkDamageItem item = damageItem;
    // The arena matches the victim by id; the name is the proxy's, so the report is complete.
    if (item.type == VkDamageItem::AIRCRAFT && item.to_name.empty())
        if (const VkAircraft* victim = proxyOf(item.to_id)) item.to_name = victim->vkName;
    // damageMessage may give no message for an item, and then nothing is sent.
    if (auto msg = vkarena::damageMessage(PS::PlayerId, item)) sendArena(*msg);
}

void VkOnlineFlightSceneController::OnDialogClose() {
    if (dialogBack) dialogBack->setActive(false);
    if (dialogPanel)
        dialogPanel->setActive(false);
    else if (vkDialogController)
        vkDialogController->Hide();
}

void VkOnlineFlightSceneController::showInfoDialog(const std::string& title, const std::string& text) {
    if (dialogBack) dialogBack->setActive(true);
    if (vkDialogController)
        vkDialogController->Show(
            title, text, "Ok", [this] { OnDialogClose(); }, nullptr);
}

// --- commands ---

void VkOnlineFlightSceneController::addOnlineDotCommands() {
    using Args = std::vector<std::string>;
    // Puts the online help in place of the command's action; GetHelp() runs when the command is
    // typed, so it can list commands added later.
    setDotCommandAction(".HELP", [this](const Args&, const std::string&) {
        showInfoDialog("Help", GetHelp());
        return true;
    });
    // The command is named after the message it shows.
    static const std::string showUpdates = "." + std::string(net::cmd::AC_UPD);
    static const std::string showUpdatesHelp = showUpdates + " 'ac update'";
    addDotCommand({showUpdates, "", 0, showUpdatesHelp, [this](const Args&, const std::string& line) {
                       VkSessionState::showAC_UPD = !VkSessionState::showAC_UPD;
                       Log(line + (VkSessionState::showAC_UPD ? " ON" : " OFF"));
                       return true;
                   }});
    // The three chat commands pass on the whole typed line, not the split arguments; sendChat
    // takes the text out of it. They differ only in the message kind.
    addDotCommand(
        {".MSGA", "", DotCommand::ANY_ARGUMENTS, ".MSGA 'Chat all'",
         [this](const Args&, const std::string& line) { return sendChat(net::Command::PL_MSGA_REQ, line); }});
    addDotCommand(
        {".MSGT", "", DotCommand::ANY_ARGUMENTS, ".MSGT 'Chat team'",
         [this](const Args&, const std::string& line) { return sendChat(net::Command::PL_MSGT_REQ, line); }});
    addDotCommand(
        {".MSGS", "", DotCommand::ANY_ARGUMENTS, ".MSGS 'Chat squad'",
         [this](const Args&, const std::string& line) { return sendChat(net::Command::PL_MSGS_REQ, line); }});
}

// Builds id;;name;;text;; for everyone; team chat adds the team and squad chat the squadron name
// before the text. A line without text sends nothing but still returns true, as every command here
// does.
bool VkOnlineFlightSceneController::sendChat(net::Command c, const std::string& line) {
    const std::string text = vkarena::chatText(line);
    if (text.empty()) return true;
    // The names go through fieldSafe because ;; separates the fields, and a name holding it would
    // shift those after it.
    const std::string name = vkarena::fieldSafe(PS::PlayerName);
    std::string payload = PS::PlayerId + ";;" + name + ";;";
    if (c == net::Command::PL_MSGT_REQ) payload += vkarena::fieldSafe(PS::CurrentTeam) + ";;";
    if (c == net::Command::PL_MSGS_REQ) payload += vkarena::fieldSafe(PS::CurrentSquadronName) + ";;";
    // The server's echo is what the log shows.
    sendArena(net::message(c, payload + text + ";;"));
    return true;
}

// --- the end ---

void VkOnlineFlightSceneController::onDestroy() {
    // Comes before the base's teardown because it still reads the player's aircraft and may send
    // on the account connection.
    endFlight();
    OnDestroyBase();
    VkFlightContext::of(scene()).fightCandidates = nullptr;
    for (auto& [id, data] : playerDataMap)
        if (engine::GameObject* o = data.aircraft.get(); o && !o->destroyPending()) scene().destroy(*o);
    playerDataMap.clear();
}

void VkOnlineFlightSceneController::endFlight() {
    // Makes a second call harmless: without it the result would be sent twice and the client
    // queued twice for closing.
    if (ended_) return;
    ended_ = true;
    const std::int64_t now = engine::Time::wallMillis();
    auto& mission = VkSessionState::vkMissionLogg;
    if (mission && _playerVkAircraft)
        mission->finish(_playerVkAircraft->currentAirState, _playerVkAircraft->currentDmgState,
                        _playerVkAircraft->currentLandedState);
    // Only a flight the briefing charged gets its unit back, and only when the account server can
    // hear it: the local value changes with the message that tells the server.
    const bool charged = VkSessionState::fuelChargedForFlight;
    // Cleared whether or not a refund follows, so one charge can give back at most one unit and
    // cannot carry over to the next flight.
    VkSessionState::fuelChargedForFlight = false;
    // The limit is exclusive: a flight of 9999 ms gets its unit back, one of 10000 ms does not.
    if (mission && charged && now - mission->startTime < REFUND_FLIGHT_MS) {
        if (vkTcpClientAccount && connectionStatusAccount == VkTcpClient::CONNECTED &&
            autenticationStatusAccount == VkTcpClient::AUT_STATE_OK) {
            PS::Fuel += 1;
            PS::storeFuelSetting(*vkTcpClientAccount);
        } else {
            engine::debugLog("fuel refund not sent: the account connection is down");
        }
    }
    if (vkTcpClientGameServer) {
        if (_playerVkAircraft && mission) {
            const int airKills = static_cast<int>(mission->airKills.size());
            const int groundKills = static_cast<int>(mission->groundKills.size());
            sendArena(net::message(net::Command::AC_RES,
                                   {PS::PlayerId, vkarena::fieldSafe(PS::PlayerName),
                                    std::to_string(mission->duration),
                                    std::to_string(_playerVkAircraft->currentAirState),
                                    std::to_string(_playerVkAircraft->currentDmgState),
                                    std::to_string(airKills), std::to_string(groundKills), ""}));
        }
        // The list shares ownership, so the client outlives this controller. It is queued after
        // AC_RES has been handed to it, and ended_ keeps the destructor from closing it.
        VkSessionState::vkTcpClientsToClose.push_back(vkTcpClientGameServer);
    }
}
