/*
 * Keeps each tower listed in its scene's two registries for as long as it lives, and passes
 * ownership from tower to defenders. The static functions walk the world scene's list: one deals
 * out teams for a game mode, the other changes a single airfield. In both, a tower's own team is
 * set first, because the component methods copy it from there. The label is refreshed separately
 * on each late update.
 */
#include "world/VkTowerControllerBase.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/TextLabel.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkFlightContext.hpp"
#include "session/VkPlayerSettings.hpp"
#include "world/VkAAAGunController.hpp"
#include "world/VkARTYGunController.hpp"
#include "world/VkObsBallonController.hpp"
#include "world/VkWorldScene.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

engine::Vec3 VkTowerControllerBase::airfieldPosition() const {
    return transform().position();
}

void VkTowerControllerBase::registerTower() {
    // Both registries are remembered, so that unregistering needs no lookup through the scene.
    listedInWorld_ = &VkWorldScene::of(scene());
    auto& towers = listedInWorld_->towers;
    // A repeated registration must not list the tower twice, or the team pass would prefix its
    // defenders' names twice.
    if (std::find(towers.begin(), towers.end(), this) == towers.end()) towers.push_back(this);
    listedInFlight_ = &VkFlightContext::of(scene());
    listedInFlight_->addAirfield(*this);
}

void VkTowerControllerBase::unregisterTower() {
    // The scene deletes its objects before its services, so both lists are still there.
    if (listedInWorld_) std::erase(listedInWorld_->towers, this);
    if (listedInFlight_) listedInFlight_->removeAirfield(*this);
    // Cleared so that a second call does nothing: the destructor runs this again after onDestroy.
    listedInWorld_ = nullptr;
    listedInFlight_ = nullptr;
}

void VkTowerControllerBase::onDestroy() {
    unregisterTower();
}

// Also covers a tower deleted without onDestroy, which would otherwise leave dangling pointers in
// both lists.
VkTowerControllerBase::~VkTowerControllerBase() {
    unregisterTower();
}

void VkTowerControllerBase::updateTowerControllers(engine::Scene& scene, int gameMode) {
    auto& byId = VkFlightContext::of(scene).airfieldsById;
    byId.clear();
    VkARTYGunController::controllers.clear();
    for (VkTowerControllerBase* t : VkWorldScene::of(scene).towers) {
        // In these modes the defenders are not touched: they keep their own names and teams, and
        // the artillery list stays empty.
        if (gameMode == VkFlightContext::GAME_MODE_FURBALL ||
            gameMode == VkFlightContext::GAME_MODE_FRIENDLY) {
            t->vkTeam = VkPlayerSettings::CurrentTeam;
        } else {
            // Replaces any team set earlier, including the one airfield 1 starts with. Id 5 goes
            // to ALPHA, id 8 to BRAVO.
            t->vkTeam =
                t->id >= 3 && t->id <= 7 ? VkPlayerSettings::TEAM_ALPHA : VkPlayerSettings::TEAM_BRAVO;
            t->initiateComponents();
        }
        // If two towers share an id, the one listed last stays in the map.
        byId[t->id] = t;
    }
}

void VkTowerControllerBase::updateTowerController(engine::Scene& scene, const std::string& name,
                                                  const std::string& team) {
    for (VkTowerControllerBase* t : VkWorldScene::of(scene).towers) {
        if (t->vkName != name) continue;
        t->vkTeam = team;
        t->updateComponents(team);
        return;
    }
}

// vkTeam must be final before this runs. Artillery pieces are appended without a check for
// duplicates, so the caller empties the list first.
void VkTowerControllerBase::initiateComponents() {
    for (engine::GameObject* g : {aaa_01, aaa_02, aaa_03}) {
        if (!g) continue;
        if (auto* gun = g->getComponent<VkAAAGunController>()) {
            gun->vkName = vkName + "." + gun->vkName;
            gun->vkTeam = vkTeam;
        }
    }
    for (engine::GameObject* g : {arty_01, arty_02, arty_03}) {
        if (!g) continue;
        if (auto* gun = g->getComponent<VkARTYGunController>()) {
            gun->vkName = vkName + "." + gun->vkName;
            gun->vkTeam = vkTeam;
            VkARTYGunController::controllers.push_back(gun);
        }
    }
    if (obb_01) {
        if (auto* b = obb_01->getComponent<VkObsBallonController>()) {
            b->vkName = vkName + "." + b->vkName;
            b->vkTeam = vkTeam;
        }
    }
}

// Reads the vkTeam member, which updateTowerController has just set. Names are left alone, so
// unlike initiateComponents this may run on every change of hands.
void VkTowerControllerBase::updateComponents(const std::string&) {
    for (engine::GameObject* g : {aaa_01, aaa_02, aaa_03})
        if (g)
            if (auto* gun = g->getComponent<VkAAAGunController>()) gun->vkTeam = vkTeam;
    for (engine::GameObject* g : {arty_01, arty_02, arty_03})
        if (g)
            if (auto* gun = g->getComponent<VkARTYGunController>()) gun->vkTeam = vkTeam;
    if (obb_01)
        if (auto* b = obb_01->getComponent<VkObsBallonController>()) b->vkTeam = vkTeam;
}

void VkTowerControllerBase::lateUpdate() {
    // Searched again on each late update until a label exists; true is passed as in the other
    // child searches.
    if (!text) text = gameObject().getComponentInChildren<engine::TextLabel>(true);
    if (!text) return;
    VkAircraft* player = VkWorldScene::player(scene());
    text->color = player && player->vkTeam == vkTeam ? c_white : c_black;
    std::string label = vkName;
    if (!player) {
        label.clear();
    } else {
        const float d = glm::distance(player->transform().position(), transform().position());
        // The name shows only from 300 to 1000 units, both included: at 250 or 1200 it is blank,
        // as it is without a player.
        if (d < 300.0f || d > 1000.0f) label.clear();
    }
    text->text = label;
}
