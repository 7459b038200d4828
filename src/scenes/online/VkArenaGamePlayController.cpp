/*
 * Brings a player into an online arena. The shared start finds the scene controller, opens the
 * connection, applies the arena's rules, creates the aircraft, and then sets up the mission log
 * and the environment. Work that touches the map and the towers waits for the first lateUpdate,
 * guarded by two flags. The derived controllers steer this sequence through virtual methods for
 * mode, port, identity, bot names and spawn, and they share the player settings, so the order of
 * the calls matters.
 */
#include "scenes/online/VkArenaGamePlayController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/UiSlider.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkBullitControl.hpp"
#include "maps/VkFlightMap.hpp"
#include "maps/VkMissionAreaProvider.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/flight/VkFlightCamera.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "scenes/flight/VkStartTrim.hpp"
#include "scenes/online/VkOnlineFlightSceneController.hpp"
#include "session/VkNumberText.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkServerAddress.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkEnvironmentController.hpp"
#include "world/VkTowerControllerBase.hpp"

#include <algorithm>

namespace {
using PS = VkPlayerSettings;
using engine::Vec3;
} // namespace

void VkArenaGamePlayController::start() {
    initiatedMapController = false;
    hasInitiatedTowerControllers = false;
    if (sceneController)
        vkOnlineFlightSceneController = sceneController->getComponent<VkOnlineFlightSceneController>();
    VkOnlineFlightSceneController* c = vkOnlineFlightSceneController;
    // Without a scene controller nothing is connected or created; lateUpdate makes the same test
    // and stays idle.
    if (!c) {
        engine::debugError("arena game play: no online flight scene controller");
        return;
    }
    c->setGameMode(gameMode());
    c->openArena(VkServerAddress::host(), VkServerAddress::arenaPort(defaultPort()));
    // The rules must come before the aircraft: they may correct CurrentTeam, which the team
    // furball's spawn and setIdentity read inside createPlayerAircraft.
    arenaRules();
    createPlayerAircraft();

    auto mission = std::make_shared<VkMissionLogg>();
    mission->scene = missionScene();
    mission->startTime = engine::Time::wallMillis();
    // The end equals the start, so a mission that has only just begun has a length of zero.
    mission->endTime = mission->startTime;
    mission->aircraft = PS::CurrentAircraft;
    // The session shares ownership of the log. It is stored even when no aircraft could be
    // created.
    VkSessionState::vkMissionLogg = mission;

    if (c->environmentController)
        if (auto* env = c->environmentController->getComponent<VkEnvironmentController>()) {
            // The corners are upper left and lower right, with the second component decreasing
            // downwards: a square of 5000 units centred on the origin.
            env->sceneUL = engine::Vec2(-2500.0f, 2500.0f);
            env->sceneLR = engine::Vec2(2500.0f, -2500.0f);
            env->cloudheight1 = static_cast<float>(engine::Random::range(85, 95));
            env->cloudCover1 = engine::Random::range(25, 150);
            env->cloudheight2 = static_cast<float>(engine::Random::range(200, 250));
            env->cloudCover2 = engine::Random::range(5, 50);
        }
}

// Requires a scene controller, which start has checked. The aircraft is made from the template at
// the arena's spawn, registered with the scene controller, and only then given its identity,
// commands and controls. A missing template leaves aircraft_ null, and playerAircraft then returns
// null.
void VkArenaGamePlayController::createPlayerAircraft() {
    VkOnlineFlightSceneController& c = *vkOnlineFlightSceneController;
    const engine::Template* tmpl = c.templateFor(PS::CurrentAircraft);
    if (!tmpl) {
        engine::debugError("no aircraft template for " + PS::CurrentAircraft);
        return;
    }
    // Drawn once and kept, because a spawn rule uses random numbers: the aircraft, its first
    // impulse and the camera must all use the same place and direction.
    const vkspawn::Spawn at = spawn();
    engine::GameObject& player = scene().instantiate(*tmpl, at.position, at.rotation);
    player.tag = "aircraft";
    c.setPlayerAircraft(&player);
    auto* ac = player.getComponent<VkAircraft>();
    c.setPlayerVkAircraft(ac);
    aircraft_ = ac;
    // An object without a VkAircraft stays registered as the player's object but gets no further
    // setup.
    if (!ac) return;
    // The placeholder id and any text that is not a number leave the aircraft's own playerid
    // unchanged.
    if (PS::PlayerId != "UnknownId")
        if (auto id = vknum::parseInt(PS::PlayerId)) ac->playerid = *id;
    ac->vkName = PS::PlayerName;
    setIdentity(*ac);
    ac->commands.push_back("engine 1");
    ac->currentAirState = VkAircraft::STATE_AIR_AIRBORNE;
    ac->useUpgrades = PS::useUppgrades;
    if (isBotAccount(PS::PlayerName)) {
        ac->setInputType(VkAircraft::INPUT_TYPE_AUTO);
        ac->setAutoPilot(VkAircraft::AUTO_FIGHT);
        ac->commands.push_back("autopilot_boost2");
        engine::debugLog("bot account " + PS::PlayerName + " flies itself");
    }
    // Already flying: the impulse along the nose gives it its speed.
    if (ac->rigidBody)
        ac->rigidBody->addForce(at.rotation * engine::kForward * 10000.0f, engine::ForceMode::Impulse);
    ac->throttleInput = 0.75f;
    // The slider starts at the same 0.75 as the throttle input, so what is shown agrees with what
    // the aircraft flies with.
    if (c.throttleSlider) c.throttleSlider->setValueWithoutNotify(0.75f);
    if (c.trimSlider) c.trimSlider->setValueWithoutNotify(vkStartTrim(ac->aircraftName));
    ac->eventListeners.push_back(&c);
    ac->staticDisplay = false;
    // Three units back along the nose direction, with no extra height. For an aircraft at (-500,
    // 80, -500) facing the centre, that is about (-502.1, 80, -502.1).
    const Vec3 behind = at.position - (at.rotation * engine::kForward) * 3.0f;
    if (c.mainCamera) c.mainCamera->transform().setPosition(behind);
    if (VkFlightCamera* cam = c.getVkCamera()) cam->setObjectSource(&player);
}

void VkArenaGamePlayController::lateUpdate() {
    VkOnlineFlightSceneController* c = vkOnlineFlightSceneController;
    if (!c) return;
    if (!initiatedMapController) {
        // The flag is set before the work, so this block runs once even when there is no map to
        // set up.
        initiatedMapController = true;
        if (VkFlightMap* map = c->getVkMapController()) {
            map->setSceneULLR(engine::Vec2(-3765.9f, 3765.9f), engine::Vec2(3765.9f, -3765.9f));
            map->setPlayerVkAircraft(c->getPlayerVkAircraft());
        }
        // A provider that is already set is kept, which lets a derived controller put in its own
        // before calling this method.
        if (c->_mapController && !c->_vkMissionAreaProvider)
            c->_vkMissionAreaProvider = c->_mapController->getComponent<VkMissionAreaProvider>();
    }
    if (!hasInitiatedTowerControllers) {
        hasInitiatedTowerControllers = true;
        VkTowerControllerBase::updateTowerControllers(scene(), gameMode());
    }
}

// --- furball ---

int VkFurballGamePlayController::gameMode() const {
    return VkFlightSceneControllerBase::GAME_MODE_FURBALL;
}
int VkFurballGamePlayController::defaultPort() const {
    return net::VkTcpClient::FURBALL_SERVER_PORT;
}
void VkFurballGamePlayController::setIdentity(VkAircraft& ac) {
    ac.vkTeam = PS::TEAM_ALPHA;
    // The setting is overwritten as well, so a BRAVO left from an earlier choice does not remain
    // in the session.
    PS::CurrentTeam = PS::TEAM_ALPHA;
    ac.vkSquadronName = PS::CurrentSquadronName;
}
bool VkFurballGamePlayController::isBotAccount(const std::string& name) const {
    // The whole name must match an entry exactly, including upper and lower case.
    const auto& bots = VkSessionState::autoStartFurballNames;
    return std::find(bots.begin(), bots.end(), name) != bots.end();
}
vkspawn::Spawn VkFurballGamePlayController::spawn() const {
    // The session's entry for "Furball" decides the distance: a count of 6 or more moves the
    // corners from 500 to 1000.
    return vkspawn::furball(vkspawn::cornerDistance(VkSessionState::onlineArenaMap, "Furball"));
}

// --- team furball ---

int VkTeamFurballGamePlayController::gameMode() const {
    return VkFlightSceneControllerBase::GAME_MODE_TEAM_FURBALL;
}
int VkTeamFurballGamePlayController::defaultPort() const {
    return net::VkTcpClient::TEAM_FURBALL_SERVER_PORT;
}
void VkTeamFurballGamePlayController::setIdentity(VkAircraft& ac) {
    ac.vkTeam = PS::CurrentTeam;
}
bool VkTeamFurballGamePlayController::isBotAccount(const std::string& name) const {
    const auto& bots = VkSessionState::autoStartTeamFurballNames;
    return std::find(bots.begin(), bots.end(), name) != bots.end();
}
vkspawn::Spawn VkTeamFurballGamePlayController::spawn() const {
    // Relies on arenaRules having run, since the corner is chosen from CurrentTeam.
    return vkspawn::teamFurball(vkspawn::cornerDistance(VkSessionState::onlineArenaMap, "TeamFurball"),
                                PS::CurrentTeam);
}
void VkTeamFurballGamePlayController::arenaRules() {
    VkBullitControl::useAirblast = false;
    // The briefing chose the team; a flight started without a valid one flies for ALPHA.
    if (PS::CurrentTeam != PS::TEAM_ALPHA && PS::CurrentTeam != PS::TEAM_BRAVO)
        PS::CurrentTeam = PS::TEAM_ALPHA;
}
