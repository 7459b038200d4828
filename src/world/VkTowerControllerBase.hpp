#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "flight/VkAirfield.hpp"

#include <map>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Scene;
class TextLabel;
} // namespace engine
class VkFlightContext;
class VkWorldScene;

/// An airfield's control tower: its number, name and owning team. Towers list themselves in their
/// scene before their first frame (VkWorldScene's towers, VkFlightContext's airfields, where
/// landings find the nearest one). The tower hands its team and a qualified name ("AF03.AAA01") to
/// the guns and the balloon that defend it, and shows a label.
class VkTowerControllerBase : public engine::Component, public VkAirfield {
public:
    /// Assigns the teams for a game mode, once the towers of `scene` exist: in furball and
    /// friendly every airfield takes the local player's team; otherwise airfields 3-7 are ALPHA's
    /// and 1, 2, 8-10 BRAVO's, and each tower names and teams its defenders. Rebuilds the number
    /// map (VkFlightContext::airfieldsById) and the artillery list. Scenes call it once (a second
    /// call would prefix the names again).
    static void updateTowerControllers(engine::Scene& scene, int gameMode);
    /// The airfield `vkName` changed hands: the first tower of that name takes `vkTeam` and passes
    /// it on to its defenders.
    static void updateTowerController(engine::Scene& scene, const std::string& vkName,
                                      const std::string& vkTeam);

    engine::Vec3 airfieldPosition() const override;

    /// Names the defenders after the tower ("AF03" + "." + own name), gives them its team and lists
    /// the artillery pieces.
    void initiateComponents();
    /// Copies the tower's team to every defender (the argument is not used).
    void updateComponents(const std::string& team);

    ~VkTowerControllerBase() override;
    void onDestroy() override;
    void lateUpdate() override;

    /// Name label, found among the children on first use.
    engine::TextLabel* text = nullptr;

    /// The defending objects (any may be absent), set by the scene's author.
    engine::GameObject* aaa_01 = nullptr;
    engine::GameObject* aaa_02 = nullptr;
    engine::GameObject* aaa_03 = nullptr;
    engine::GameObject* arty_01 = nullptr;
    engine::GameObject* arty_02 = nullptr;
    engine::GameObject* arty_03 = nullptr;
    engine::GameObject* obb_01 = nullptr;
    /// Label colours for the local player's team and for others.
    engine::Vec4 c_white{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Vec4 c_black{0.0f, 0.0f, 0.0f, 1.0f};

protected:
    void registerTower();
    void unregisterTower();

private:
    VkWorldScene* listedInWorld_ = nullptr;
    VkFlightContext* listedInFlight_ = nullptr;
};
