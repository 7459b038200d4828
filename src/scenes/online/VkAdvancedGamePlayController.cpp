/*
 * Joins the advanced arena's map to the online flight and supplies the arena's own rules to the
 * shared arena start. The base start comes first, since it finds the scene controller and creates
 * the aircraft; the map then gets the player's identity, and a feed owned here is lent to the
 * scene controller. From there data takes two ways to the map: update copies the player's own
 * position into it, while the scene controller passes on news of other players, airfields,
 * balloons and guns through the feed.
 */
#include "scenes/online/VkAdvancedGamePlayController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Transform.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkBullitControl.hpp"
#include "maps/VkAdvancedMapController.hpp"
#include "maps/VkArenaMapFeed.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/online/VkOnlineFlightSceneController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

namespace {
using PS = VkPlayerSettings;
} // namespace

// The digits are read by hand and checked together with the range, so a odd name ends at index 0
// instead of outside the ten spawns. "AF07" gives n = 7 and index 6; "AF01" fails n >= 2 and
// "AF11" fails n <= 10, and both give 0.
int VkAdvancedGamePlayController::spawnIndex(const std::string& airfield) {
    if (airfield.size() == 4 && airfield.rfind("AF", 0) == 0) {
        const int n = (airfield[2] - '0') * 10 + (airfield[3] - '0');
        if (airfield[2] >= '0' && airfield[2] <= '1' && airfield[3] >= '0' && airfield[3] <= '9' && n >= 2 &&
            n <= 10)
            return n - 1;
    }
    return 0;
}

void VkAdvancedGamePlayController::start() {
    VkArenaGamePlayController::start();
    VkOnlineFlightSceneController* c = vkOnlineFlightSceneController;
    // The scene controller pointer is filled in by the base start, so it cannot be tested before
    // that call.
    if (!advancedMapController || !c) return;
    VkAdvancedMapController& map = *advancedMapController;
    map.mapMode = VkAdvancedMapController::MAP_MODE::INGAME;
    map.trackMode = VkAdvancedMapController::MODE::ON;
    map.flightLog = [c](const std::string& line) { c->Log(line); };
    feed_ = std::make_unique<MapFeed>(map);
    c->advancedMapController = feed_.get();
    // The team is copied after the base start because arenaRules, called in there, may have
    // replaced an invalid team with ALPHA.
    map.playerData.vkName = PS::PlayerName;
    map.playerData.vkTeam = PS::CurrentTeam;
    map.playerData.vkSquadronName = PS::CurrentSquadronName;
    map.playerData.vkSquadronTag = PS::CurrentSquadronTag;
    // Gives the map the aircraft's position at once, so it need not wait for the first regular
    // update.
    update();
}

void VkAdvancedGamePlayController::onDestroy() {
    // The scene controller holds a plain pointer to a feed that is freed with this object, so it
    // has to be cleared here. The comparison leaves a different feed in place.
    if (vkOnlineFlightSceneController && vkOnlineFlightSceneController->advancedMapController == feed_.get())
        vkOnlineFlightSceneController->advancedMapController = nullptr;
}

void VkAdvancedGamePlayController::update() {
    if (!advancedMapController) return;
    if (VkAircraft* ac = playerAircraft()) {
        advancedMapController->playerData.position = ac->transform().position();
        advancedMapController->playerData.rotation = ac->transform().rotation();
    }
}

void VkAdvancedGamePlayController::lateUpdate() {
    VkOnlineFlightSceneController* c = vkOnlineFlightSceneController;
    // The arena map is the mission area here; the base then gives the airfields their teams.
    if (c && advancedMapController && !initiatedMapController)
        c->_vkMissionAreaProvider = advancedMapController;
    VkArenaGamePlayController::lateUpdate();
}

int VkAdvancedGamePlayController::gameMode() const {
    return VkFlightSceneControllerBase::GAME_MODE_ADVANCED;
}

int VkAdvancedGamePlayController::defaultPort() const {
    return net::VkTcpClient::ADVANCED_SERVER_PORT;
}

void VkAdvancedGamePlayController::setIdentity(VkAircraft& ac) {
    ac.vkTeam = PS::CurrentTeam;
    ac.vkSquadronName = PS::CurrentSquadronName;
    ac.vkSquadronTag = PS::CurrentSquadronTag;
}

// Runs in the base start before the aircraft is created, so setIdentity already sees a team that
// is either ALPHA or BRAVO.
void VkAdvancedGamePlayController::arenaRules() {
    VkBullitControl::useAirblast = true;
    if (PS::CurrentTeam != PS::TEAM_ALPHA && PS::CurrentTeam != PS::TEAM_BRAVO)
        PS::CurrentTeam = PS::TEAM_ALPHA;
}

vkspawn::Spawn VkAdvancedGamePlayController::spawn() const {
    engine::GameObject* at =
        afSpawns[static_cast<std::size_t>(spawnIndex(VkSessionState::selected_friendly_af))];
    // An airfield without a spawn object falls back to AF01's. If that is unset too, the default
    // Spawn places the aircraft at the origin, unrotated.
    if (!at) at = afSpawns[0];
    if (!at) {
        engine::debugError("advanced arena: no spawn objects");
        return {};
    }
    // The shift stays with the spawn object: a second start there moves on from it.
    engine::Transform& t = at->transform();
    // The upper bound is left out for whole numbers, so the shift is 0 to 19 forward and -5 to 4
    // to the right; 12 and -3 mean 12 units ahead and 3 to the left.
    const float along = static_cast<float>(engine::Random::range(0, 20));
    const float across = static_cast<float>(engine::Random::range(-5, 5));
    t.setPosition(t.position() + t.forward() * along + t.right() * across);
    return {t.position(), t.rotation()};
}

void VkAdvancedGamePlayController::MapFeed::playerUpdate(int id, const std::string& name,
                                                         const std::string& team, const std::string& squadTag,
                                                         const std::string& squadName, engine::Vec3 position,
                                                         engine::Quat rotation, std::int64_t nowMs) {
    auto it = map_.playerDataMap.find(id);
    if (it == map_.playerDataMap.end()) {
        // A full map turns away new ids only; players already listed keep being updated.
        if (map_.playerDataMap.size() >= vkarenafeed::MAX_PLAYERS) return;
        vkarenamap::PlayerData pd;
        pd.id = id;
        pd.vkName = name;
        pd.vkTeam = team;
        pd.vkSquadronTag = squadTag;
        pd.vkSquadronName = squadName;
        it = map_.playerDataMap.emplace(id, std::move(pd)).first;
    }
    it->second.position = position;
    it->second.rotation = rotation;
    it->second.lastUpdateTime = nowMs;
}

void VkAdvancedGamePlayController::MapFeed::playerLeft(int id) {
    // Erasing an id that is not listed does nothing. It also frees a place under MAX_PLAYERS, and
    // if the id comes back its identity is read afresh.
    map_.playerDataMap.erase(id);
}

void VkAdvancedGamePlayController::MapFeed::airfieldTeam(const std::string& name, const std::string& team) {
    map_.setAirfieldTeam(name, team);
}

void VkAdvancedGamePlayController::MapFeed::balloonTeam(const std::string& airfield,
                                                        const std::string& team) {
    // Looked up with find so that an unknown airfield name is ignored and adds no entry to the
    // map.
    auto it = map_.airfieldfDataMap.find(airfield);
    if (it != map_.airfieldfDataMap.end()) it->second.ballon.vkTeam = team;
}

void VkAdvancedGamePlayController::MapFeed::balloonDamage(const std::string& balloon, int damage) {
    map_.setBalloonState(balloon, damage);
}

void VkAdvancedGamePlayController::MapFeed::aaaDamage(const std::string& gun, int damage) {
    map_.setAaaState(gun, damage);
}
