#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Ref.hpp"

#include <functional>
#include <map>
#include <string>

namespace engine {
class GameObject;
class Scene;
} // namespace engine
class VkAircraft;
class VkMapController;

/// The ground war of the ten airfields as the world layout places them: "TowerAF01" ... with their
/// tower controllers, three AAA guns, three artillery pieces and the balloon each, with their
/// behaviour and colliders, standing at `groundHeight` (0 where none is given).
void vkBuildGroundWar(engine::Scene& scene, const std::function<float(float, float)>& groundHeight);

/// The ground war of "WorldTestScene": once the towers exist it assigns the advanced arena's
/// teams, hands the player's aircraft to the map and keeps the aircraft on a circuit of `radius`
/// around `circuitCentre` at `heightFeet` above the ground (the aircraft's body is held kinematic, so
/// the run is the same on every machine); every hit the aircraft takes is written to the debug log
/// as "WORLD HIT <attacker> <amount> total <damage>".
class VkWorldTestCircuit : public engine::Component {
public:
    engine::Vec3 circuitCentre{0.0f};
    float radius = 60.0f;
    float heightFeet = 800.0f;
    /// Units per second along the circuit.
    float speed = 6.0f;
    VkMapController* map = nullptr;

    void update() override;
    void fixedUpdate() override;

private:
    bool teamsAssigned_ = false;
    int lastDamage_ = 0;
    float angle_ = 0.0f;
    std::map<std::string, int> seenDamage_;
};

/// Builds "WorldTestScene": the flight test scene's ground, camera, controls and HUD, with the ten
/// airfields (towers, three AAA guns, three artillery pieces and a balloon each), the environment
/// (clock at 07:00, sun, fog, two cloud layers) and the in-flight map; the player's aircraft
/// circles AF08's guns at 800 ft.
void buildWorldTestScene(engine::Scene& scene);
void registerWorldTestScene();
