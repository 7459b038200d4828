/*
 * Runs the offline practice flight: it puts the player's aircraft in the air, keeps the sky
 * stocked with autopilot drones and counts who shoots down whom. start() builds the aircraft, the
 * mission log and the fight candidates. After that lateUpdate() removes finished drones, credits
 * their kills and lets creationStep() add new ones, while update() raises the dialogs. The fight
 * candidates, the drone limit and getCloseEnemyAircrafts() all read the shared targetDrones list.
 * onDestroy() closes the mission log first, while the player's aircraft can still be read, and
 * then clears the drones.
 */
#include "scenes/flight/VkTargetDronesSceneController.hpp"

#include "engine/core/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiText.hpp"
#include "flight/VkAircraftAutoPilot.hpp"
#include "flight/VkFlightContext.hpp"
#include "maps/VkFlightMap.hpp"
#include "maps/VkMissionAreaProvider.hpp"
#include "net/Message.hpp"
#include "scenes/flight/VkControlsHelp.hpp"
#include "scenes/flight/VkDeviceRotation.hpp"
#include "scenes/flight/VkFlightCamera.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "scenes/flight/VkStartTrim.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkTowerControllerBase.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

namespace {

using engine::Vec3;
using PS = VkPlayerSettings;

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Splits on runs of white space, so leading, trailing and doubled blanks give no empty words. The
// casts are needed because std::isspace is undefined for negative char values.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

/// The forward vector of a heading about the world up axis.
Vec3 headingForward(float degrees) {
    return engine::angleAxis(degrees, Vec3(0, 1, 0)) * Vec3(0, 0, 1);
}

} // namespace

std::string VkTargetDronesSceneController::practiseLevel() {
    return engine::Prefs::getString("PractiseLevel", "easy");
}

// The rivals mirror each other: SE5A meets FOKD7 and FOKD7 meets SE5A. The trainer meets itself,
// unless experimental gives it ALBD3. A type outside the table yields an empty string, which
// createDrone() turns down because it is not among its known types.
std::string VkTargetDronesSceneController::opponentType(const std::string& playerType, bool experimental) {
    static const std::map<std::string, std::string> table = {
        {"PUP_TRN", "PUP_TRN"}, {"FOKE", "DH2"},
        {"DH2", "FOKE"},        {"PUP", "ALBD3"},
        {"ALBD3", "PUP"},       {"SE5A", "FOKD7"},
        {"FOKD7", "SE5A"},      {"CAMEL", "FOKDR1"},
        {"FOKDR1", "CAMEL"},    {"UnknownAircraft", "PUP_TRN"}};
    if (experimental && playerType == "PUP_TRN") return "ALBD3";
    auto it = table.find(playerType);
    return it == table.end() ? std::string() : it->second;
}

// The duel levels hold one or two drones and easy holds nine; other names fall through to 15. With
// experimental set the duel checks are skipped, so duel11 also gives 15.
int VkTargetDronesSceneController::dronesForLevel(const std::string& level, bool experimental) {
    if (!experimental && level == "duel11") return 1;
    if (!experimental && level == "duel12") return 2;
    return level == "easy" ? 9 : 15;
}

// --- start ---

VkTargetDronesSceneController::VkTargetDronesSceneController() {
    onAccountMessage(net::Command::ONLINE_MAP_INFO, [this](const net::Incoming& in) { onArenaCount(in); });
    onAccountMessage(net::Command::OFFLINE_SCENE_CHAT,
                     [this](const net::Incoming& in) { onOfflineChat(in); });
    using Args = std::vector<std::string>;
    setDotCommandAction(".HELP", [this](const Args&, const std::string&) {
        // After the commands, a second page teaches the controls.
        showDialog("Help", GetHelp(), [this] { showDialog("Controls", vkControlsHelpText()); });
        return true;
    });
    addDotCommand({".MSGA", "", DotCommand::ANY_ARGUMENTS, ".MSGA  'Offline chat'",
                   [this](const Args&, const std::string& line) { return sendOfflineChat(line); }});
}

bool VkTargetDronesSceneController::sendOfflineChat(const std::string& line) {
    // Word 0 is the command itself, so the text starts at word 1 and is joined with single spaces:
    // ".MSGA  good   day" sends "good day". A command without text sends nothing and still returns
    // true.
    const std::vector<std::string> w = words(line);
    std::string text;
    for (std::size_t i = 1; i < w.size(); ++i) text += (i > 1 ? " " : "") + w[i];
    if (text.empty()) return true;
    Log(PS::PlayerName + ": " + text);
    enqueueAccountServerMessage(
        net::message(net::Command::OFFLINE_SCENE_CHAT, {PS::PlayerId, PS::PlayerName, text}));
    return true;
}

void VkTargetDronesSceneController::placeSpawnPoint() {
    if (playerSpawnPosition) playerSpawnPosition->transform().setPosition(Vec3(100, 120, -600));
}

// The order matters: placeSpawnPoint() must come before createPlayerAircraft(), which reads the
// spawn position, and the aircraft must exist before the mission log takes its type name and the
// map its pointer.
void VkTargetDronesSceneController::start() {
    StartBase();
    setCurrentTimeBlocked = false;
    // A head start for the draw in creationStep(): with 200 already counted, the first drone is
    // likelier to come early than after a reset to 0.
    createDroneCounter = 200;
    scoreMessageCount = 0;
    accountServerMessagesCount = 0;
    friendliesCount = 0;
    score_ALPHA = 0;
    score_BRAVO = 0;
    placeSpawnPoint();
    showStartInfoDialog = !experimental;
    engine::debugLog("practice flight started: level " + practiseLevel());
    createPlayerAircraft();

    auto mission = std::make_shared<VkMissionLogg>();
    mission->scene = MISSION_SCENE;
    mission->startTime = engine::Time::wallMillis();
    mission->endTime = mission->startTime;
    // Without a stored choice the trainer flies, and the log says so.
    mission->aircraft = isAircraftType(PS::CurrentAircraft) || !_playerVkAircraft
                            ? PS::CurrentAircraft
                            : _playerVkAircraft->aircraftName;
    VkSessionState::vkMissionLogg = mission;

    if (_mapController && !_vkMapController) _vkMapController = _mapController->getComponent<VkFlightMap>();
    if (_vkMapController) {
        _vkMapController->setSceneULLR(kMapUL, kMapLR);
        _vkMapController->setPlayerVkAircraft(_playerVkAircraft);
    }
    if (!experimental && _mapController && !_vkMissionAreaProvider)
        _vkMissionAreaProvider = _mapController->getComponent<VkMissionAreaProvider>();

    cloudheight1 = engine::Random::range(85, 95);
    cloudCover1 = engine::Random::range(25, 150);
    cloudheight2 = engine::Random::range(200, 250);
    cloudCover2 = engine::Random::range(5, 50);

    // The drones fight the player and each other.
    VkFlightContext::of(scene()).fightCandidates = [this](const VkAircraft&) {
        // Built afresh at each call, so drones removed since the last one are not handed out. The
        // argument is ignored and teams are not filtered, so the list can hold the asking aircraft
        // itself and its team mates.
        std::vector<VkAircraft*> out;
        if (_playerVkAircraft) out.push_back(_playerVkAircraft);
        for (const TargetDrone& d : targetDrones)
            if (VkAircraft* ac = d.vkAircraft.get()) out.push_back(ac);
        return out;
    };
}

// Without a template or an aircraft component this returns early and the scene runs on without a
// player aircraft, so code that uses _playerVkAircraft must test it for null.
void VkTargetDronesSceneController::createPlayerAircraft() {
    const engine::Template* tmpl = templateFor(PS::CurrentAircraft);
    if (!tmpl) {
        engine::debugError("no aircraft template for " + PS::CurrentAircraft);
        return;
    }
    Vec3 at(0.0f);
    engine::Quat rot(1, 0, 0, 0);
    if (playerSpawnPosition) {
        at = playerSpawnPosition->transform().position();
        rot = playerSpawnPosition->transform().rotation();
    }
    engine::GameObject& player = scene().instantiate(*tmpl, at, rot);
    setPlayerAircraft(&player);
    if (VkFlightCamera* cam = getVkCamera()) cam->setObjectSource(&player);
    if (mainCamera)
        mainCamera->transform().setPosition(at + Vec3(0, 0, -10));
    else if (engine::GameObject* camObj = scene().find("Main Camera"))
        camObj->transform().setPosition(at + Vec3(0, 0, -10));

    player.tag = "aircraft";
    auto* ac = player.getComponent<VkAircraft>();
    setPlayerVkAircraft(ac);
    if (!ac) return;
    ac->vkName = PS::PlayerName;
    ac->vkTeam = PS::TEAM_ALPHA;
    ac->commands.push_back("engine 1");
    ac->currentAirState = VkAircraft::STATE_AIR_AIRBORNE;
    if (ac->rigidBody) ac->rigidBody->setVelocity(Vec3(0, 0, 15));
    ac->throttleInput = 0.75f;
    // The slider must agree with throttleInput: VkPlayerPilot moves the throttle 2% of the way
    // toward the hands' throttle in each step, so a slider left at 0 would slowly close it from
    // 0.75.
    if (throttleSlider) throttleSlider->setValueWithoutNotify(0.75f);
    // Hands off, the start trim holds the start height, level with the drones.
    if (trimSlider) trimSlider->setValueWithoutNotify(vkStartTrim(ac->aircraftName));
    ac->eventListeners.push_back(this);
    ac->staticDisplay = false;
    ac->useUpgrades = PS::useUppgrades;
    PS::CurrentTeam = PS::TEAM_ALPHA;

    // Testing: the player's own aircraft on an autopilot mode ("level", "loiter" or "fight").
    if (auto mode = engine::Application::option("player-autopilot")) {
        const int ap = *mode == "fight"    ? VkAircraft::AUTO_FIGHT
                       : *mode == "loiter" ? VkAircraft::AUTO_LOITER
                                           : VkAircraft::AUTO_LEVEL;
        ac->setInputType(VkAircraft::INPUT_TYPE_AUTO);
        ac->setAutoPilot(ap);
        ac->desiredAutoLoiterPosition = at;
        // Hands off the stick and trim, as a drone's pilot is: the autopilot alone flies.
        if (trimSlider) trimSlider->setValueWithoutNotify(0.0f);
        engine::debugLog("player autopilot " + *mode);
    }
}

// --- frame ---

void VkTargetDronesSceneController::showDialog(const std::string& title, const std::string& text,
                                               std::function<void()> then) {
    if (dialogBack) dialogBack->setActive(true);
    if (vkDialogController) {
        vkDialogController->Show(
            title, text, "Ok",
            [this, then = std::move(then)] {
                // Closing comes before `then`, because `then` may open the next dialog, as .HELP
                // does with its controls page; the other way round, OnDialogClose() would hide the
                // page just opened.
                OnDialogClose();
                if (then) then();
            },
            nullptr);
        messageShowing_ = true;
    }
}

void VkTargetDronesSceneController::update() {
    UpdateBase();
    const bool dialogOpen = vkDialogController && vkDialogController->isOpen();
    // Nobody answers a dialog in a headless run, so only a window run waits for the player.
    setDialogPause(dialogOpen && !engine::Application::option("headless"));
    if (engine::Prefs::getString("ShowControlDialog", "YES") == "YES") {
        // Stored before the dialog is shown, so the next frame does not raise it again. The
        // briefing is left for a later frame and waits until this dialog is no longer open.
        engine::Prefs::setString("ShowControlDialog", "NO");
        if (dialogBack) dialogBack->setActive(true);
        if (vkDialogController)
            vkDialogController->Show(
                "Select control type",
                "Hi and welcome to Velkor!\n What kind of control do you prefer?\n"
                " Tilt or Pad, you can set this later in the in flight settings menu.\n"
                " You can also set the sensitivity for this control setup in the in flight settings menu.\n"
                " This message will only be shown once.",
                "Pad", [this] { OnDialogClosePad(); }, "Tilt", [this] { OnDialogCloseTilt(); }, nullptr);
    } else if (showStartInfoDialog && !dialogOpen) {
        showStartInfoDialog = false;
        showDialog("Briefing", "Pratise your flying and shooting skills!\n"
                               " Enemy aircrafts have red symbols, friendlies yellow.\n"
                               " You will get hit and damage indication in the log.\n"
                               " Land at any airport to repair and refuel.\n"
                               " Kills will be rewarded at debriefing.\n");
    }
}

void VkTargetDronesSceneController::OnDialogClose() {
    messageShowing_ = false;
    if (dialogBack) dialogBack->setActive(false);
    if (dialogPanel)
        dialogPanel->setActive(false);
    else if (vkDialogController)
        vkDialogController->Hide();
}

// The mode is set before the store call and before setGuiState(), since neither is handed the new
// value. VkPlayerPilot reads the same currentControlMode whenever it writes the controls, so it
// needs no separate notice.
void VkTargetDronesSceneController::OnDialogClosePad() {
    OnDialogClose();
    PS::currentControlMode = PS::CONTROL_MODE_PAD;
    if (calibrateButton) calibrateButton->setActive(false);
    if (vkTcpClientAccount) PS::storeControlModeSetting(*vkTcpClientAccount);
    setGuiState();
}

void VkTargetDronesSceneController::OnDialogCloseTilt() {
    OnDialogClose();
    PS::currentControlMode = PS::CONTROL_MODE_TILT;
    VkDeviceRotation::calibrate();
    if (calibrateButton) calibrateButton->setActive(true);
    if (vkTcpClientAccount) PS::storeControlModeSetting(*vkTcpClientAccount);
    setGuiState();
}

// --- after-update ---

void VkTargetDronesSceneController::scoreLine() {
    Log("Scores: ALPHA " + std::to_string(score_ALPHA) + " BRAVO " + std::to_string(score_BRAVO));
}

void VkTargetDronesSceneController::lateUpdate() {
    LateUpdateBase();
    // 0 means no banner is up. The end is a wall-clock time set by showKillBanner(), so it does
    // not depend on the game's time scale.
    if (killBannerUntil_ != 0 && engine::Time::wallMillis() > killBannerUntil_) {
        killBannerUntil_ = 0;
        if (gamePlayInfoText) gamePlayInfoText->setText("");
    }
    if (!experimental && !hasInitiatedTowerControllers) {
        hasInitiatedTowerControllers = true;
        VkTowerControllerBase::updateTowerControllers(scene(), GAME_MODE_FURBALL);
    }
    // The test uses the count before the increment, so the line appears on the 2002nd frame after
    // a reset, when the old count is 2001. The message below follows the same pattern and goes out
    // on the 102nd frame; both rates follow the frame rate, not a clock.
    if (scoreMessageCount++ > 2000) {
        scoreMessageCount = 0;
        scoreLine();
    }
    if (accountServerMessagesCount++ > 100) {
        accountServerMessagesCount = 0;
        enqueueAccountServerMessage(
            net::message(net::Command::OFFLINE_SCENE_MSG, {PS::PlayerId, PS::PlayerToken, MISSION_SCENE,
                                                           net::PLAYER_NAME_KEY, PS::PlayerName}));
    }
    if (_playerVkAircraft && _playerVkAircraft->currentAirState == VkAircraft::STATE_AIR_ONGROUND)
        friendliesCount = 0;
    // Finished drones go first, so a freed place can be filled in the same frame. The level is
    // read again each frame, so a changed PractiseLevel takes effect in flight; a lower limit
    // removes no drones, it only holds back new ones.
    removeFinishedDrones();
    numberOfDrones = dronesForLevel(practiseLevel(), experimental);
    creationStep();
}

// Rebuilds the list instead of erasing from it while it is walked. An entry whose aircraft or
// object is already gone is dropped without credit, score or map call, as there is nothing left to
// read.
void VkTargetDronesSceneController::removeFinishedDrones() {
    std::vector<TargetDrone> keep;
    keep.reserve(targetDrones.size());
    for (TargetDrone& d : targetDrones) {
        VkAircraft* ac = d.vkAircraft.get();
        engine::GameObject* o = d.gameObject.get();
        if (!ac || !o) continue;
        // A drone on the ground is finished too, not only a killed one. If it has a killer
        // recorded, bringing it down counts as a kill.
        const bool finished = ac->currentDmgState == VkAircraft::STATE_DMG_KILLED ||
                              ac->currentAirState == VkAircraft::STATE_AIR_ONGROUND;
        if (!finished) {
            keep.push_back(d);
            continue;
        }
        engine::debugLog("drone removed " + ac->vkTeam + " dmg " + std::to_string(ac->totalDamage) + " air " +
                         std::to_string(ac->currentAirState) + " height " +
                         std::to_string(static_cast<int>(o->transform().position().y)));
        // Credit and map removal come before destroy(): creditKill() reads the drone's name, tag
        // and team, and the map is handed the raw pointer, which must not be used once the object
        // is gone.
        if (auto killer = ac->getKiller()) creditKill(*ac, *killer);
        if (_vkMapController) _vkMapController->removeAircraft(ac);
        scene().destroy(*o);
    }
    targetDrones = std::move(keep);
}

// The banner and the mission log need the player's name and an amount above 14; at 14 or less the
// kill gets only a plain log line. Team scores ignore the killer and go by the drone's team: a
// lost BRAVO drone gives ALPHA a point whoever shot it down.
void VkTargetDronesSceneController::creditKill(const VkAircraft& drone, const VkDamageItem& killer) {
    if (killer.from_name == PS::PlayerName && killer.amount > 14) {
        Log(killer.from_name + " killed " + drone.vkName);
        showKillBanner(drone);
        // VkMissionLogg::finish() scores by the number of these entries, so one more is worth 10
        // points to an undamaged player, 7 to a damaged one and 2 to a killed one.
        if (auto& mission = VkSessionState::vkMissionLogg)
            mission->airKills.push_back(VkKillInfo{drone.vkName, killer.from_team, killer.from_squadron});
    } else if (!killer.from_team.empty()) {
        Log(killer.from_name + " " + killer.from_team + " killed " + drone.vkName + " " + drone.vkTeam);
    } else {
        Log(killer.from_name + " killed " + drone.vkName + " " + drone.vkTeam);
    }
    if (drone.vkTeam == PS::TEAM_ALPHA)
        ++score_BRAVO;
    else if (drone.vkTeam == PS::TEAM_BRAVO)
        ++score_ALPHA;
    scoreLine();
}

void VkTargetDronesSceneController::creationStep() {
    if (static_cast<int>(targetDrones.size()) >= numberOfDrones) return;
    // The counter grows by one per frame while there is room, so a drone gets likelier the longer
    // none has come: a draw of 150 creates one when the counter is already above 150. The reset
    // happens even when createDrone() returns null, so a failed attempt has to build up its chance
    // again.
    const int before = createDroneCounter++;
    if (engine::Random::range(droneDrawMin(), droneDrawMax()) < before) {
        createDrone();
        createDroneCounter = 0;
    }
}

Vec3 VkTargetDronesSceneController::dronePosition() {
    const int x = engine::Random::range(-200, 200);
    const int y = 120 + engine::Random::range(-30, -20);
    const int z = engine::Random::range(-200, 200);
    return Vec3(x, y, z);
}

std::string VkTargetDronesSceneController::droneTeam(const std::string& level) {
    std::string team = PS::TEAM_BRAVO;
    // Only normal and demo mix the teams; on the other levels the drones are BRAVO, enemies of the
    // ALPHA player.
    if (level == "normal" || level == "demo") {
        const int it = engine::Random::range(0, 16);
        team = it < 8 ? PS::TEAM_ALPHA : PS::TEAM_BRAVO;
        engine::debugLog("practise_level " + level + " it " + std::to_string(it) + " team " + team + " fc " +
                         std::to_string(friendliesCount));
    }
    if (team == PS::TEAM_ALPHA) ++friendliesCount;
    return team;
}

VkAircraft* VkTargetDronesSceneController::createDrone() {
    const std::string level = practiseLevel();
    const Vec3 position = dronePosition();
    // One heading feeds both the rotation and the start velocity, so the drone begins flying along
    // its nose and not sideways.
    const float heading = static_cast<float>(engine::Random::range(0, 360));
    const engine::Quat rotation = engine::angleAxis(heading, Vec3(0, 1, 0));
    const Vec3 direction = headingForward(heading);
    const std::string team = droneTeam(level);

    // Easy drones fly the trainer whatever the player flies. On other levels an ALPHA drone gets
    // the player's type and a BRAVO drone its rival: with SE5A stored, friends fly SE5A and
    // enemies FOKD7.
    std::string type = "PUP_TRN";
    if (level != "easy")
        type = team == PS::TEAM_ALPHA ? PS::CurrentAircraft : opponentType(PS::CurrentAircraft, experimental);
    // The opponent table's rows: the nine types and the unknown type (flown as the trainer).
    static const std::vector<std::string> known = {"ALBD3", "PUP",   "FOKE",  "DH2",    "PUP_TRN",
                                                   "SE5A",  "FOKD7", "CAMEL", "FOKDR1", "UnknownAircraft"};
    if (std::find(known.begin(), known.end(), type) == known.end()) {
        engine::debugLog("no drone of type " + type);
        return nullptr;
    }
    const engine::Template* tmpl = templateFor(type);
    if (!tmpl) return nullptr;

    engine::GameObject& o = scene().instantiate(*tmpl, position, rotation);
    auto* ac = o.getComponent<VkAircraft>();
    if (!ac) {
        scene().destroy(o);
        return nullptr;
    }
    ac->eventListeners.push_back(this);
    ac->staticDisplay = false;
    o.tag = "aircraft";
    ac->vkName = DRONE_NAME;
    ac->vkTeam = team;
    ac->commands.push_back("engine 1");
    if (!experimental && level != "easy") ac->commands.push_back("autopilot_boost1");
    ac->throttleInput = 0.85f;
    ac->currentAirState = VkAircraft::STATE_AIR_AIRBORNE;
    if (ac->rigidBody) ac->rigidBody->setVelocity(direction * 15.0f);
    ac->setInputType(VkAircraft::INPUT_TYPE_AUTO);
    // droneTeam() gives BRAVO on easy, so easy drones loiter, with their start position as the
    // loiter position; on the other levels they fight.
    const bool loiter = level == "easy" && team != PS::TEAM_ALPHA;
    ac->setAutoPilot(loiter ? VkAircraft::AUTO_LOITER : VkAircraft::AUTO_FIGHT);
    ac->desiredAutoLoiterPosition = position;
    ac->desiredAutoSpeed = 75.0f;
    // An enemy of the player's own type carries the red enemy mark, so the roundels alone do not
    // decide who is who.
    if (team != PS::TEAM_ALPHA && _playerVkAircraft && ac->aircraftName == _playerVkAircraft->aircraftName)
        if (engine::GameObject* mark = o.findChild("EnemyMark")) mark->setActive(true);
    targetDrones.push_back(TargetDrone{engine::Ref<engine::GameObject>(&o), engine::Ref<VkAircraft>(ac)});
    if (_vkMapController) _vkMapController->addAircraft(ac);
    return ac;
}

// --- events, account messages, commands ---

void VkTargetDronesSceneController::OnMessage(engine::GameObject& sender, const std::string& type,
                                              const std::string& msg) {
    // This object listens to the player's aircraft and to the drones, so the sender decides the
    // meaning: damage to a drone is logged as a hit, while an AC damage message from the player's
    // own aircraft is not logged here. A drone's KILLED is passed over, because
    // removeFinishedDrones() handles its end; the player's KILLED starts the return to the hangar
    // unless the scene is already exiting.
    const bool fromPlayer = &sender == _playerAircraft;
    if (type == "LOG") {
        if (fromPlayer && !exiting) Log(msg);
    } else if (type == "AC") {
        if (msg != "KILLED") {
            // The part and its total, after the name of the aircraft the player hit.
            if (!fromPlayer) Log("hit " + hitTargetName(sender) + " " + msg);
        } else if (fromPlayer && !exiting) {
            waitForHangarScene = 5;
            startHangarReturn(true);
        }
    }
}

std::string VkTargetDronesSceneController::hitTargetName(engine::GameObject& sender) {
    const VkAircraft* ac = sender.getComponent<VkAircraft>();
    if (!ac) return sender.name;
    return VkAircraft::shooterDisplayName(ac->vkName) + " " + ac->aircraftTag;
}

// Narrower than the list in createDrone(): UnknownAircraft is not a type here, so start() logs the
// type of the aircraft really flown in its place.
bool VkTargetDronesSceneController::isAircraftType(const std::string& type) {
    for (const char* t : {"PUP_TRN", "PUP", "FOKE", "DH2", "ALBD3", "SE5A", "FOKD7", "CAMEL", "FOKDR1"})
        if (type == t) return true;
    return false;
}

void VkTargetDronesSceneController::showKillBanner(const VkAircraft& drone) {
    if (!gamePlayInfoText) return;
    gamePlayInfoText->setText("<b>KILL</b>  " + VkAircraft::shooterDisplayName(drone.vkName) + " " +
                              drone.aircraftTag + " shot down");
    killBannerUntil_ = engine::Time::wallMillis() + 4000;
}

void VkTargetDronesSceneController::onArenaCount(const net::Incoming& in) {
    const auto arena = in.text(net::toClient(net::Command::ONLINE_MAP_INFO, "arena"));
    const auto count = in.text(net::toClient(net::Command::ONLINE_MAP_INFO, "playerCount"));
    if (!arena || !count) {
        noteDroppedMessage(std::string(in.name()) + " without a count", in.payload().size());
        return;
    }
    int* counter = *arena == "Furball"       ? &onlineFurballCount
                   : *arena == "TeamFurball" ? &onlineTeamFurballCount
                                             : nullptr;
    if (!counter || *count == "0") return;
    // Each arena has its own counter, and counts of "0" never get here. Of the rest, each fifth
    // message is logged: the old value is 0 to 3 on the first four and 4 on the fifth, when 4 > 3
    // resets it.
    if ((*counter)++ > 3) {
        *counter = 0;
        Log("Play Online in " + std::string(*arena) + ", " + std::string(*count) + " players");
    }
}

void VkTargetDronesSceneController::onOfflineChat(const net::Incoming& in) {
    const auto sender = in.text(net::toClient(net::Command::OFFLINE_SCENE_CHAT, "senderName"));
    const auto text = in.text(net::toClient(net::Command::OFFLINE_SCENE_CHAT, "text"));
    if (sender && text) Log(std::string(*sender) + ": " + std::string(*text));
}

// The order comes from cameraDistance, and the stable sort keeps equal distances in list order.
// Aircraft of the player's team and those with more than 74 damage are skipped (74 still counts,
// 75 does not), so the result may hold fewer than n or be empty; the indicator arrow asks for one
// and hides when none comes back.
std::vector<VkAircraft*> VkTargetDronesSceneController::getCloseEnemyAircrafts(int n) {
    std::vector<VkAircraft*> sorted;
    for (const TargetDrone& d : targetDrones)
        if (VkAircraft* ac = d.vkAircraft.get()) sorted.push_back(ac);
    std::stable_sort(sorted.begin(), sorted.end(), [](const VkAircraft* a, const VkAircraft* b) {
        return a->cameraDistance < b->cameraDistance;
    });
    const std::string playerTeam = _playerVkAircraft ? _playerVkAircraft->vkTeam : PS::CurrentTeam;
    std::vector<VkAircraft*> out;
    for (VkAircraft* ac : sorted) {
        if (static_cast<int>(out.size()) >= n) break;
        if (ac->vkTeam == playerTeam || ac->totalDamage > 74) continue;
        out.push_back(ac);
    }
    return out;
}

// --- end ---

void VkTargetDronesSceneController::onDestroy() {
    // The log must be finished while the player's aircraft still exists, since its three states
    // are copied here. Without an aircraft the log keeps its start values for end time and score.
    if (auto& mission = VkSessionState::vkMissionLogg; mission && _playerVkAircraft) {
        mission->finish(_playerVkAircraft->currentAirState, _playerVkAircraft->currentDmgState,
                        _playerVkAircraft->currentLandedState);
        engine::debugLog("mission log " + mission->scene + " " + mission->aircraft + ": " +
                         std::to_string(mission->airKills.size()) + " air kills, " +
                         mission->dmgStateString() + ", score " + std::to_string(mission->score) + ", " +
                         std::to_string(mission->duration) + " min");
    }
    OnDestroyBase();
    // The callback captures this controller, so it is cleared before the controller goes away; a
    // later call would otherwise reach into a destroyed object.
    VkFlightContext::of(scene()).fightCandidates = nullptr;
    for (TargetDrone& d : targetDrones)
        if (engine::GameObject* o = d.gameObject.get()) scene().destroy(*o);
    targetDrones.clear();
}
