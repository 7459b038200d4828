/*
 * Shared core of a flight scene: it ties the player's aircraft, camera, control widgets, text log
 * and account-server connection together. StartBase must run first, since it publishes the scene
 * through VkSessionState and VkFlightContext, opens the connection and looks up the camera and
 * map. UpdateBase then runs the network handshake and queue, ages the log and reads the keyboard,
 * while LateUpdateBase refreshes the displays and hands the collected control input to the pilot
 * object. Server text travels from the client's queue through processMessage to handlers
 * registered by command. OnDestroyBase undoes the global and shared state, which would otherwise
 * point at a dead controller.
 */
#include "scenes/flight/VkFlightSceneControllerBase.hpp"

#include "session/VkServerAddress.hpp"

#include "engine/core/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/InstrumentPanel.hpp"
#include "engine/ui/UiInputField.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiText.hpp"
#include "engine/ui/VirtualStick.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkFlightContext.hpp"
#include "maps/VkFlightMap.hpp"
#include "maps/VkMissionAreaProvider.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/flight/VkDeviceRotation.hpp"
#include "scenes/flight/VkFlightCamera.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "session/VkNumberText.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkTimeOfDay.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace {

/// The cockpit's engine-speed dial: a running engine idles at 450 rpm and turns 1350 at full throttle
/// (the rotaries of the day); a stopped one reads 0.
float cockpitEngineRpm(const VkAircraft& ac) {
    if (!ac.vkAircraftModel || !ac.vkAircraftModel->engineStarted) return 0.0f;
    // The clamp keeps the dial between 450 and 1350 whatever the throttle input holds; half
    // throttle gives 450 + 450 = 900.
    return 450.0f + 900.0f * std::clamp(ac.throttleInput, 0.0f, 1.0f);
}

// Scene widgets are optional: a null object is skipped, so callers can pass unassigned fields
// without checking them first.
void show(engine::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

// Tolerates a missing text widget in the same way as show.
void setText(engine::UiText* t, std::string s) {
    if (t) t->setText(std::move(s));
}

} // namespace

VkFlightSceneControllerBase::VkFlightSceneControllerBase()
    : lastMenuTouch(engine::Time::wallMillis()),
      vkTcpClientAccount(std::make_shared<net::VkTcpClient>(accountHost(), accountPort())) {
    chaseBackDelay.duration = 8000;
    // The handlers capture this, and the table that holds them is a member, so they live no longer
    // than the controller. They are in place before StartBase starts the client, so the first
    // answer already finds its handler.
    onAccountMessage(net::Command::PL_RES, [this](const net::Incoming& in) { onHandshakeAnswer(in); });
    onAccountMessage(net::Command::GAME_TIME, [this](const net::Incoming& in) { onGameTime(in); });
    addBaseDotCommands();
}

VkFlightSceneControllerBase::~VkFlightSceneControllerBase() {
    releaseScene();
}

// Gives up the current-scene slot only if this controller still holds it. When the next scene has
// already registered itself, a late destructor must not wipe out its entry. A second call does
// nothing, so both OnDestroyBase and the destructor can use it.
void VkFlightSceneControllerBase::releaseScene() {
    if (VkSessionState::currentScene != this) return;
    VkSessionState::currentScene = nullptr;
}

std::string VkFlightSceneControllerBase::accountHost() {
    return VkServerAddress::host();
}

int VkFlightSceneControllerBase::accountPort() {
    return VkServerAddress::accountPort();
}

void VkFlightSceneControllerBase::awake() {
    scene().setController(this);
}

// Looks the camera component up on first use and caches it. A failed lookup is retried on the next
// call, so the result can be null and callers have to check it. StartBase clears the cache to
// force a fresh lookup.
VkFlightCamera* VkFlightSceneControllerBase::getVkCamera() {
    if (!vkCamera) {
        if (!mainCamera) mainCamera = engine::Camera::main(scene());
        if (mainCamera) vkCamera = mainCamera->gameObject().getComponent<VkFlightCamera>();
    }
    return vkCamera;
}

// Maps an aircraft type code to the template assigned to this scene. The match is exact and
// case-sensitive; an unknown or empty code falls back to PUP_TRN. The result is null if the chosen
// slot was not filled.
const engine::Template* VkFlightSceneControllerBase::templateFor(const std::string& type) const {
    using Slot = const engine::Template* VkFlightSceneControllerBase::*;
    // The table stores pointers to members, not templates, so one static copy serves every
    // instance and this->*slot reads the current value of the field.
    static constexpr std::pair<std::string_view, Slot> kByType[] = {
        {"FOKDR1", &VkFlightSceneControllerBase::FOKDR1}, {"CAMEL", &VkFlightSceneControllerBase::CAMEL},
        {"FOKD7", &VkFlightSceneControllerBase::FOKD7},   {"SE5A", &VkFlightSceneControllerBase::SE5A},
        {"PUP", &VkFlightSceneControllerBase::PUP},       {"ALBD3", &VkFlightSceneControllerBase::ALBD3},
        {"FOKE", &VkFlightSceneControllerBase::FOKE},     {"DH2", &VkFlightSceneControllerBase::DH2},
    };
    for (const auto& [tag, slot] : kByType)
        if (type == tag) return this->*slot;
    return PUP_TRN;
}

// Messages queued here wait until the server has accepted the handshake; UpdateBase then sends
// them in the order they were added. They stay queued across a reconnect.
void VkFlightSceneControllerBase::enqueueAccountServerMessage(const std::string& msg) {
    outgoingAccountMessages.push_back(msg);
}

// Hands the text to the client at once, past the queue. The handshake request has to go this way,
// because the queue is held back until that request is answered.
void VkFlightSceneControllerBase::sendAccount(const std::string& msg) {
    if (vkTcpClientAccount) vkTcpClientAccount->SendMessageTcp(msg);
}

// --- the log ---

void VkFlightSceneControllerBase::Log(const std::string& text) {
    // A row equal to the newest one is not added again, though it still restarts the ageing
    // counter below, so a repeated message stays on screen. The size limit is floored at 0: a
    // negative setting would keep the loop popping from an empty list.
    if (logRows.empty() || logRows.back() != text) {
        logRows.push_back(text);
        engine::debugLog(text);
    }
    while (static_cast<int>(logRows.size()) > std::max(VkSessionState::logRows, 0)) logRows.pop_front();
    logRowsCounter = 0;
}

void VkFlightSceneControllerBase::ClearLog() {
    logRows.clear();
    logRowsCounter = 0;
}

// Builds the whole log as rich text, one coloured line per row. The colours are read from the
// preferences on every call, so a changed setting shows at the next refresh.
std::string VkFlightSceneControllerBase::renderLog() const {
    const std::string all = engine::Prefs::getString("ChatAllColor", "#FFFF00");
    const std::string team = engine::Prefs::getString("ChatTeamColor", "#0000FF");
    const std::string squad = engine::Prefs::getString("ChatSquadColor", "#FFFFFF");
    // Erases every occurrence of the marker, not just the leading one. The search resumes at the
    // erased position, so "((((" disappears completely.
    auto removeAll = [](std::string row, const std::string& marker) {
        for (auto at = row.find(marker); at != std::string::npos; at = row.find(marker, at))
            row.erase(at, marker.size());
        return row;
    };
    std::string out;
    for (const std::string& row : logRows) {
        std::string colour = all;
        std::string shown = row;
        // The prefix picks the channel: "((" is team, "[[" is squad, anything else is for all. For
        // example "((Break left" is shown as "Break left" in the team colour.
        if (row.rfind("((", 0) == 0) {
            shown = removeAll(row, "((");
            colour = team;
        } else if (row.rfind("[[", 0) == 0) {
            shown = removeAll(row, "[[");
            colour = squad;
        }
        out += "<color=" + colour + ">" + shown + "</color>\n";
    }
    return out;
}

// --- control layouts ---

void VkFlightSceneControllerBase::setGuiState() {
    // Any control mode other than tilt counts as stick, and any GUI mode other than advanced as
    // standard, so exactly one of the four panels ends up visible.
    const bool tilt = VkPlayerSettings::currentControlMode == VkPlayerSettings::CONTROL_MODE_TILT;
    const bool adv = VkPlayerSettings::currentGuiMode == VkPlayerSettings::GUI_MODE_ADV;
    show(padStdGui, !tilt && !adv);
    show(padAdvGui, !tilt && adv);
    show(tiltStdGui, tilt && !adv);
    show(tiltAdvGui, tilt && adv);
    if (!tilt && !adv) Log("STICK STD CONTROL");
    if (!tilt && adv) Log("STICK ADV CONTROL");
    if (tilt && !adv) Log("TILT STD CONTROL");
    if (tilt && adv) Log("TILT ADV CONTROL");
}

// --- the shared steps ---

void VkFlightSceneControllerBase::StartBase() {
    // Re-arms startHangarReturn, which ignores calls while this flag is set.
    exiting = false;
    VkSessionState::currentScene = this;
    // The world's guns, balloons and race course find the player and report through the scene's
    // flight context.
    VkFlightContext& flight = VkFlightContext::of(scene());
    // If setPlayerVkAircraft ran before this point, it could not publish the aircraft because the
    // context did not yet name this scene; this line makes up for it.
    flight.playerAircraft = _playerVkAircraft;
    flight.eventScene = this;
    flight.gameMode = _gameMode;
    flight.missionAirKills = [] {
        const auto& mission = VkSessionState::vkMissionLogg;
        return mission ? static_cast<int>(mission->airKills.size()) : 0;
    };
    // This callback captures this, so OnDestroyBase has to clear it from the context before the
    // controller goes away. It empties both the visible rows and the session's pending lines;
    // otherwise the pending ones would reappear at the next UpdateBase.
    flight.clearLog = [this] {
        logRows.clear();
        VkSessionState::log.clear();
    };
    setText(gamePlayInfoText, "");
    setText(gamePlayInfoTextRows, "");
    setCurrentTimeBlocked = true;
    hasSetCurrentTime = false;
    if (vkTcpClientAccount) vkTcpClientAccount->Start();
    // A run started with a fixed seed stays reproducible; otherwise the clock seeds the generator.
    if (!engine::Application::option("seed"))
        engine::Random::seed(static_cast<std::uint64_t>(engine::Time::wallMillis()) * 10000u);
    show(settingsButton, true);
    show(backButtom, true);
    show(topMenu, false);
    show(trottleTrimObject, true);
    mainCamera = engine::Camera::main(scene());
    // Dropping the cached component makes the next call search the main camera found just above,
    // not keep one from an earlier start.
    vkCamera = nullptr;
    getVkCamera();
    if (mainCamera) mainCamera->fieldOfView = VkPlayerSettings::cameraFov;
    _mapController = scene().find("MapImageController");
    _vkMapController = _mapController ? _mapController->getComponent<VkFlightMap>() : nullptr;
    if (_vkMapController) _vkMapController->clearAircraftList();
    if (environmentController && !vkEnvironmentController)
        vkEnvironmentController = environmentController->getComponent<VkTimeOfDay>();
    setText(rightInfo, "");
    if (instrumentsGui)
        analogAdvancedScript = instrumentsGui->getComponentInChildren<engine::InstrumentPanel>(true);
    setGuiState();
    textTimeAccumulator = 0;
    OnMessage("calibrate");
}

void VkFlightSceneControllerBase::onAccountMessage(net::Command c,
                                                   std::function<void(const net::Incoming&)> handler) {
    accountHandlers_.on(c, std::move(handler));
}

// Finds the handler registered for the message's command and runs it. A text that cannot be
// dispatched is counted and otherwise ignored, so bad input does not stop the frame.
void VkFlightSceneControllerBase::processMessage(std::string_view text) {
    const net::Drop d = net::dispatchText(accountHandlers_, text, net::Side::ToClient);
    if (d != net::Drop::None) noteDroppedMessage(net::describe(d), text.size());
}

void VkFlightSceneControllerBase::noteDroppedMessage(std::string_view what, std::size_t bytes) {
    // Logs the first drop and then every thousandth, so a stream of bad messages cannot flood the
    // debug log: 2500 drops give three lines, at 1, 1000 and 2000.
    ++droppedMessages_;
    if (droppedMessages_ == 1 || droppedMessages_ % 1000 == 0)
        engine::debugLog("account message dropped: " + std::string(what) + " (" + std::to_string(bytes) +
                         " bytes; " + std::to_string(droppedMessages_) + " dropped so far)");
}

// Only an OK status opens the outgoing queue. Any other answer leaves the state at "sent", so the
// request is not repeated until a new connection attempt or a lost connection resets it.
void VkFlightSceneControllerBase::onHandshakeAnswer(const net::Incoming& in) {
    if (in.textOr(net::toClient(net::Command::PL_RES, "status")) == net::STATUS_OK)
        autenticationStatusAccount = net::VkTcpClient::AUT_STATE_OK;
}

void VkFlightSceneControllerBase::onGameTime(const net::Incoming& in) {
    // StartBase sets both flags to the values that let the server's time through.
    if (!setCurrentTimeBlocked || hasSetCurrentTime) return;
    const std::string_view text = in.textOr(net::toClient(net::Command::GAME_TIME, "minutesSinceMidnight"));
    // Text that does not parse leaves the world clock untouched and is counted with the dropped
    // messages.
    if (auto minutes = vknum::parseInt(text)) {
        if (vkEnvironmentController) vkEnvironmentController->SetCurrentTimeMinutes(*minutes);
    } else {
        noteDroppedMessage(std::string(in.name()) + " that is not a number", in.payload().size());
    }
}

void VkFlightSceneControllerBase::drainAccountMessages() {
    // A server that sends faster than a frame handles cannot keep the frame from ending: the rest waits
    // (the connection's queue is bounded) for the next one.
    constexpr int kMaxMessagesPerFrame = 1000;
    for (int handled = 0; handled < kMaxMessagesPerFrame; ++handled) {
        // The client is used without a null check. That holds because UpdateBase calls this only
        // in the CONNECTED state, and a missing client is reported as FAILED.
        auto msg = vkTcpClientAccount->NextMessage();
        if (!msg) break;
        processMessage(*msg);
    }
}

// Returns true when the open menu owns the navigation keys this frame, even if none was pressed;
// readKeyboard then keeps them from the stick, trim and guns.
bool VkFlightSceneControllerBase::readMenuKeys() {
    using engine::Input;
    using Move = VkMenuKeyboard::Move;
    if (!topMenu || !topMenu->activeInHierarchy()) return false;
    // A command being typed keeps its keys.
    if (inputField && inputField->isFocused()) return false;
    // Only one move is taken per frame, the first match in this order, so Left wins when several
    // keys go down together.
    const Move move = Input::getKeyDown("Left")                             ? Move::Left
                      : Input::getKeyDown("Right")                          ? Move::Right
                      : Input::getKeyDown("Up") || Input::getKeyDown("S")   ? Move::Up
                      : Input::getKeyDown("Down") || Input::getKeyDown("X") ? Move::Down
                                                                            : Move::None;
    const bool press =
        Input::getKeyDown("Return") || Input::getKeyDown("Keypad Enter") || Input::getKeyDown("Space");
    if (menuKeys_.step(*topMenu, move, press)) touchMenu();
    if (Input::getKeyDown("Backspace")) OnMessage("main_menu_back");
    return true;
}

void VkFlightSceneControllerBase::readKeyboard() {
    using engine::Input;
    // An open dialog answers Return, Space and Escape itself; the flight leaves them alone.
    const bool dialogKeys = VkDialogController::keyboardTaken();
    // While the menu is open it takes the arrows, Return and Space: the stick holds still and the
    // guns stay quiet.
    const bool menuKeys = !dialogKeys && readMenuKeys();
    for (engine::VirtualStick* stick : {joystickRightStd, joystickRightAdv})
        if (stick) stick->arrowKeys = !menuKeys;
    spaceTriggerDown = Input::getKey("Space") && !dialogKeys && !menuKeys;
    // Applied on every frame the key is held, so the lever travels with the frame rate: at 60
    // frames per second a held key adds about 0.6 each second.
    auto nudge = [](engine::UiSlider* s, float d) {
        if (s) s->setValue(s->value() + d);
    };
    if (Input::getKey("A")) nudge(throttleSlider, 0.01f);
    if (Input::getKey("Z")) nudge(throttleSlider, -0.01f);
    // S and X also move the menu focus up and down, so trim ignores them while the menu has the
    // keys.
    if (!menuKeys && Input::getKey("S")) nudge(trimSlider, 0.01f);
    if (!menuKeys && Input::getKey("X")) nudge(trimSlider, -0.01f);
    if (Input::getKeyDown("Q")) OnMessage("camera");
    if (Input::getKeyDown("W")) OnMessage("camera_view");
    if (Input::getKeyDown("P")) togglePause();
    // Desktop players without a touch screen step the map's zoom with M.
    if (Input::getKeyDown("M") && _vkMapController) _vkMapController->zoomStep();
    // The desktop opens and closes the cog-wheel menu with Escape (a gamepad's Start); opened from
    // the keys, its first tab wears the focus at once.
    if (Input::getKeyDown("Escape") && !dialogKeys) {
        // Read before the message is sent, since handling it may change the menu's state; the
        // focus step below must know whether the menu was closed beforehand.
        const bool open = topMenu && topMenu->activeSelf();
        OnMessage(open ? "main_menu_back" : "setting");
        if (!open && topMenu) {
            // The widgets are collected after the "setting" message, so that the search sees the
            // menu as that message left it.
            const std::vector<engine::UiWidget*> reachable = VkMenuKeyboard::reachable(*topMenu);
            menuKeys_.focus(reachable.empty() ? nullptr : reachable.front());
        }
    }
}

void VkFlightSceneControllerBase::UpdateBase() {
    chaseBackDelay.Tick();
    // When the delay has run out, the view stick's sideways deflection is forced back to zero and
    // the delay is reset, so this happens once per run.
    if (chaseBackDelay.GetState() == VkDelay::STATE::DONE) {
        if (VkFlightCamera* cam = getVkCamera())
            if (engine::VirtualStick* view = cam->getJoystickView()) view->setForcedHorizontal(0.0f);
        chaseBackDelay.Reset();
    }
    const bool menuOpen = topMenu && topMenu->activeSelf();
    show(trottleTrimObject, !menuOpen);
    // An open menu closes by itself after maxmMenuTime seconds without a touch. wallMillis counts
    // milliseconds, hence the factor: a limit of 10 means 10000 ms.
    if (menuOpen && static_cast<double>(engine::Time::wallMillis() - lastMenuTouch) > maxmMenuTime * 1000.0)
        OnMessage("main_menu_back");

    connectionStatusAccount = vkTcpClientAccount ? vkTcpClientAccount->GetStatus() : net::VkTcpClient::FAILED;
    // The client reconnects by itself and may pass through FAILED and CONNECTING within one frame:
    // a new connection attempt since the last frame also means the handshake must be repeated.
    if (vkTcpClientAccount) {
        const std::int64_t attempts = vkTcpClientAccount->connectAttempts();
        if (attempts != seenConnectAttempts_) autenticationStatusAccount = net::VkTcpClient::AUT_STATE_NOT;
        seenConnectAttempts_ = attempts;
    }
    switch (connectionStatusAccount) {
    case net::VkTcpClient::CONNECTING:
        autenticationStatusAccount = net::VkTcpClient::AUT_STATE_NOT;
        tcpClientAccountStatus = " CONNECTING";
        break;
    case net::VkTcpClient::FAILED:
        autenticationStatusAccount = net::VkTcpClient::AUT_STATE_NOT;
        tcpClientAccountStatus = " FAILED CONNECTION";
        break;
    case net::VkTcpClient::CONNECTED:
        tcpClientAccountStatus = " CONNECTED";
        break;
    default:
        tcpClientAccountStatus = " UNKNOWN STATE";
        break;
    }
    if (connectionStatusAccount == net::VkTcpClient::CONNECTED) {
        // The request is sent once per connection. The state changes to "sent" in the same step,
        // so the following frames do not repeat it while the answer is on its way.
        if (autenticationStatusAccount == net::VkTcpClient::AUT_STATE_NOT) {
            autenticationStatusAccount = net::VkTcpClient::AUT_STATE_SENT;
            sendAccount(net::message(net::Command::PL_REQ,
                                     {VkPlayerSettings::PlayerId, VkPlayerSettings::PlayerToken}));
        }
        // Draining comes before the check below: an OK that arrives in this frame releases the
        // queued messages in the same frame.
        drainAccountMessages();
        if (autenticationStatusAccount == net::VkTcpClient::AUT_STATE_OK) {
            while (!outgoingAccountMessages.empty()) {
                sendAccount(outgoingAccountMessages.front());
                outgoingAccountMessages.pop_front();
            }
        }
    }
    // Counts frames, not time: at 60 frames per second a ping goes out roughly every 83 seconds.
    // It does not depend on the handshake state.
    if (pingCounter++ > 5000) {
        pingCounter = 0;
        sendAccount(net::message(net::Command::PING_REQ, net::KEEP_ALIVE));
    }

    // Other code leaves lines in the session log, and this moves them into the visible rows. They
    // skip the repeat check in Log and do not restart the ageing counter.
    while (!VkSessionState::log.empty()) {
        logRows.push_back(std::move(VkSessionState::log.front()));
        engine::debugLog(logRows.back());
        VkSessionState::log.pop_front();
    }
    while (static_cast<int>(logRows.size()) > std::max(VkSessionState::logRows, 0)) logRows.pop_front();
    // After about 1000 frames without a call to Log the oldest row is dropped, then one more after
    // each further stretch, so a quiet log slowly empties.
    if (++logRowsCounter > 1000) {
        logRowsCounter = 0;
        if (!logRows.empty()) logRows.pop_front();
    }
    setText(leftInfo, renderLog());

    readKeyboard();
    applyPause();
    // A line typed while no entry field was on screen still counts as a submitted command line.
    while (auto line = engine::Input::takeTypedLine()) OnEndEdit(*line);
}

void VkFlightSceneControllerBase::updateTopTexts() {
    VkAircraft* ac = _playerVkAircraft;
    if (!ac) return;
    const std::shared_ptr<VkMissionLogg>& mission = VkSessionState::vkMissionLogg;
    if (topInfoTextMode == 1) {
        setText(topInfoText1, vknum::formatFixed(ac->getFuelPercent(), 0) + "% fuel");
        setText(topInfoText2, std::to_string(ac->getAmmo()) + " ammo");
        // The mission's start time is on the same millisecond clock, so 90000 ms elapsed gives 1.5
        // minutes. Without a mission the time reads 0.
        const double minutes =
            mission ? static_cast<double>(engine::Time::wallMillis() - mission->startTime) / 60000.0 : 0.0;
        setText(topInfoText3, vknum::F2(minutes) + " min");
        setText(topInfoText4, "");
    } else {
        setText(topInfoText1, vknum::F2(ac->speed) + " mph");
        setText(topInfoText2, vknum::formatFixed(ac->pos.y * VkAircraftModel::UNITS_2_FEET, 0) + " ft");
        setText(topInfoText3, std::to_string(ac->getDamage()) + " dmg");
        if (mission) {
            const std::string air = std::to_string(mission->airKills.size());
            // Ground kills appear only once there are some: three air kills read "3 kills", and
            // with two ground kills as well "3/2 kills".
            setText(topInfoText4, mission->groundKills.empty()
                                      ? air + " kills"
                                      : air + "/" + std::to_string(mission->groundKills.size()) + " kills");
        }
    }
}

void VkFlightSceneControllerBase::updateMissionAreaWarning() {
    if (_vkMissionAreaProvider && outsideText && mainCamera) {
        // The camera's position is tested, not the aircraft's. The area lies in the x/z plane,
        // with top as the larger z limit.
        const engine::Vec3 p = mainCamera->transform().position();
        VkMissionAreaProvider& area = *_vkMissionAreaProvider;
        const bool outside = p.x < area.getMissionAreaLeft() || p.x > area.getMissionAreaRight() ||
                             p.z > area.getMissionAreaTop() || p.z < area.getMissionAreaBottom();
        outsideText->setEnabled(outside);
    }
    if (outsideText && outsideText->enabled()) {
        // Blinks the warning by alpha, with the accumulator in milliseconds: visible up to 1300,
        // hidden up to 1800, then back to 0 for the next cycle. The phase carries over while the
        // text is disabled.
        textTimeAccumulator += static_cast<int>(engine::Time::deltaTime() * 1000.0f);
        float alpha = 0.0f;
        if (textTimeAccumulator <= 1800) {
            alpha = textTimeAccumulator > 0 && textTimeAccumulator <= 1300 ? 1.0f : 0.0f;
        } else {
            textTimeAccumulator = 0;
        }
        outsideText->color.a = alpha;
    }
}

// Holding both keys cancels out to 0. Callers add this to a stick value, so they have to clamp the
// sum.
float VkFlightSceneControllerBase::keyboardRudder() {
    float r = 0.0f;
    if (engine::Input::getKey(",")) r -= 1.0f;
    if (engine::Input::getKey(".")) r += 1.0f;
    return r;
}

void VkFlightSceneControllerBase::readPilotHands() {
    VkAircraft* ac = _playerVkAircraft;
    if (!ac) return;
    const bool adv = VkPlayerSettings::currentGuiMode == VkPlayerSettings::GUI_MODE_ADV;
    engine::VirtualStick* right = adv ? joystickRightAdv : joystickRightStd;
    VkPilotHands h;
    h.rightHorizontal = right ? right->horizontal() : 0.0f;
    h.rightVertical = right ? right->vertical() : 0.0f;
    // Stick and keys add up, so a stick at 0.6 with a key held makes 1.6 and is cut to 1.
    h.rudder = std::clamp((joystickLeft ? joystickLeft->horizontal() : 0.0f) + keyboardRudder(), -1.0f, 1.0f);
    h.throttle = throttleSlider ? throttleSlider->value() : 0.0f;
    h.trim = trimSlider ? trimSlider->value() : 0.0f;
    if (VkPlayerSettings::currentControlMode == VkPlayerSettings::CONTROL_MODE_TILT) {
        h.tiltX = VkDeviceRotation::axis_x;
        h.tiltY = VkDeviceRotation::axis_y;
        const float tiltStick = joystickRightTiltAdv ? joystickRightTiltAdv->horizontal() : 0.0f;
        h.tiltRudder = std::clamp(tiltStick + keyboardRudder(), -1.0f, 1.0f);
    }
    // A gamepad's right trigger (axis 5) fires as well.
    h.fire = fireButtonDown || spaceTriggerDown || (joystickLeft && joystickLeft->vertical() >= 0.15f) ||
             (joystickRightTiltAdv && joystickRightTiltAdv->vertical() >= 0.15f) ||
             engine::Input::axis(5) > 0.5f;
    pilot.setHands(h);
    // On the autopilot the throttle lever shows the autopilot's throttle.
    if (ac->inputType == VkAircraft::INPUT_TYPE_AUTO && throttleSlider)
        throttleSlider->setValueWithoutNotify(ac->throttleInputAuto);
}

void VkFlightSceneControllerBase::LateUpdateBase() {
    if (_vkMapController) _vkMapController->setGameMode(_gameMode);
    VkFlightContext::of(scene()).gameMode = _gameMode;
    // The panel is given its aircraft once, on the first frame when both exist, since the aircraft
    // may arrive after StartBase.
    if (analogAdvancedScript && !analogAdvancedScript->hasAircraft() && _playerAircraft)
        analogAdvancedScript->setAircraft(_playerAircraft);
    if (analogAdvancedScript && _playerVkAircraft)
        analogAdvancedScript->setEngine(cockpitEngineRpm(*_playerVkAircraft),
                                        _playerVkAircraft->getFuelPercent() / 100.0f);

    // A paused flight has no frame time to measure: the estimate waits until the smoothed frame
    // time has recovered from the pause.
    framesSincePause_ = isPaused() ? 0 : std::min(framesSincePause_ + 1, FRAMES_AFTER_PAUSE + 1);
    if (framesSincePause_ > FRAMES_AFTER_PAUSE) {
        const float smooth = engine::Time::smoothDeltaTime();
        const int sample = smooth > 0.0f ? static_cast<int>(1.0f / smooth) : 0;
        // Moving average with a tenth of weight on the new sample: at 60, one sample of 20 gives 2
        // + 54 = 56. One slow frame therefore hardly moves the value the watchdog tests.
        VkSessionState::currentFps = static_cast<int>(sample * 0.1 + VkSessionState::currentFps * 0.9);
    }
    if (hudTextInfo) {
        hudTextInfo->setText(VkSessionState::showFps
                                 ? "FPS " + std::to_string(VkSessionState::currentFps) + " " +
                                       (!tcpClientGameServerStatus.empty() ? tcpClientGameServerStatus
                                                                           : tcpClientAccountStatus)
                                 : std::string());
    }
    flightSeconds += engine::Time::deltaTime();
    // Ends the flight when the averaged rate is 9 or lower. The grace period keeps loading
    // hitches, or a value left from an earlier scene, from triggering it at the start.
    if (flightSeconds >= WATCHDOG_GRACE_SECONDS && VkSessionState::currentFps <= 9) OnMessage("exit");

    const bool menuOpen = topMenu && topMenu->activeSelf();
    VkFlightCamera* cam = getVkCamera();
    // Without a camera component the mode counts as chase, which keeps the cockpit instruments
    // hidden.
    const int mode = cam ? cam->GetCameraMode() : CAMERA_MODE_CHASE;
    show(instrumentsGui, (mode == CAMERA_MODE_COCKPIT || mode == CAMERA_MODE_PADLOCK) && !menuOpen);

    updateTopTexts();
    if (VkPlayerSettings::currentControlMode == VkPlayerSettings::CONTROL_MODE_TILT)
        VkDeviceRotation::update();
    readPilotHands();
    updateMissionAreaWarning();
}

void VkFlightSceneControllerBase::OnDestroyBase() {
    // The time scale belongs to the engine, not the scene, so a flight left while paused would
    // leave the next scene frozen.
    if (pausedApplied_) engine::Time::setTimeScale(1.0f);
    pausedApplied_ = false;
    if (vkTcpClientAccount) vkTcpClientAccount->Close();
    if (_playerVkAircraft) {
        _playerVkAircraft->removeEventListener(this);
        // The writer can be this controller's own pilot member, which dies with it. It is removed
        // only if it is still ours, so a writer installed by someone else stays.
        if (_playerVkAircraft->controlsWriter == playerWriter_) _playerVkAircraft->controlsWriter = nullptr;
    }
    // An aircraft already marked for destruction is left alone, so it is not destroyed twice.
    if (_playerAircraft && !_playerAircraft->destroyPending()) scene().destroy(*_playerAircraft);
    VkFlightContext& flight = VkFlightContext::of(scene());
    // The context is cleared only while this scene still owns it; a successor that has registered
    // keeps its entries.
    if (flight.eventScene == this) {
        flight.playerAircraft = nullptr;
        flight.eventScene = nullptr;
        flight.clearLog = nullptr;
        flight.missionAirKills = nullptr;
    }
    releaseScene();
}

void VkFlightSceneControllerBase::setPlayerVkAircraft(VkAircraft* aircraft) {
    // The previous aircraft must be released before playerWriter_ is replaced, because the
    // comparison needs the old writer. Passing null simply detaches the player.
    if (_playerVkAircraft && _playerVkAircraft->controlsWriter == playerWriter_)
        _playerVkAircraft->controlsWriter = nullptr;
    _playerVkAircraft = aircraft;
    VkFlightContext& flight = VkFlightContext::of(scene());
    // The player's hands fly it, unless the flight gives it to a replay (or taps the pilot).
    playerWriter_ = flight.playerControls ? flight.playerControls(pilot) : &pilot;
    if (aircraft) aircraft->controlsWriter = playerWriter_;
    if (flight.eventScene == this) flight.playerAircraft = aircraft;
}

// --- the return to the hangar ---

engine::Routine VkFlightSceneControllerBase::LoadHangarScene() {
    // Runs as a coroutine: it waits the configured seconds, then checks the load once per frame,
    // so the flight keeps running meanwhile.
    co_await engine::seconds(static_cast<float>(waitForHangarScene));
    engine::AsyncOperation load = engine::SceneManager::loadSceneAsync("HangarScene");
    while (!load.isDone()) co_await engine::nextFrame();
}

void VkFlightSceneControllerBase::startHangarReturn(bool logExit) {
    // Several triggers can ask for the return; only the first one starts the routine, so the
    // hangar is not loaded twice.
    if (exiting) return;
    exiting = true;
    if (logExit) Log("Exit...");
    startRoutine(LoadHangarScene());
}

// This overload acts on nothing: it writes sender, type and text to the debug log and shows only
// the text to the player.
void VkFlightSceneControllerBase::OnMessage(engine::GameObject& sender, const std::string& type,
                                            const std::string& msg) {
    engine::debugLog("OnMessage " + sender.name + " " + type + " " + msg);
    Log(msg);
}
