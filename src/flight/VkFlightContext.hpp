#pragma once

#include "engine/core/Ref.hpp"
#include "engine/core/Scene.hpp"
#include "flight/VkAirfield.hpp"

#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

class VkAircraft;
class VkControlsWriter;
class VkEventHandler;

/// What the objects of one flight scene need of the flight they are in, kept by the scene itself
/// (`scene.service<VkFlightContext>()`), so nothing of one scene reaches another. The flight
/// scene's controller fills the upper-layer parts when its flight starts (a test fills its own);
/// aircraft and airfields list themselves. Left unset there is no flight: no player, no event
/// scene, the game mode counts as furball and the kill count as 0.
class VkFlightContext : public engine::SceneService {
public:
    static constexpr int GAME_MODE_FURBALL = 0;
    static constexpr int GAME_MODE_FRIENDLY = 2;

    /// The context of `scene`, created on first use.
    static VkFlightContext& of(engine::Scene& scene) { return scene.service<VkFlightContext>(); }

    /// The local player's aircraft, or null.
    engine::Ref<VkAircraft> playerAircraft;
    /// The arena's game mode (furball 0, team furball 1, friendly 2, advanced 3).
    int gameMode = GAME_MODE_FURBALL;
    /// Air kills of the running mission, for the landing report; unset counts as 0.
    std::function<int()> missionAirKills;
    /// The scene that takes the ground war's events ("AAA_FIRE", "ARTY_FIRE") and damage items
    /// (the online flight scene sends them to the arena server), or null.
    VkEventHandler* eventScene = nullptr;
    /// The flight scene's log.
    std::function<void(const std::string&)> log;
    std::function<void()> clearLog;
    /// Receives the distance of every cloud nearer than 150 units to the camera, each frame it is
    /// checked (the flight camera fogs the view with it).
    std::function<void(float)> cloudDistance;
    /// Where the AI pilots look for targets: the flight scene sets "the player, then the aircraft on
    /// its map"; unset, every other live aircraft of the scene is a candidate, in creation order.
    std::function<std::vector<VkAircraft*>(const VkAircraft& searching)> fightCandidates;

    /// Who writes the player aircraft's controls, given the flight scene's own pilot: a replay
    /// returns its feed, a recorder a tap that passes the pilot on and takes the record down.
    /// Unset, the pilot flies it.
    std::function<VkControlsWriter*(VkControlsWriter& pilot)> playerControls;

    /// Every aircraft of the scene that has woken, in that order.
    std::vector<VkAircraft*> aircraft;
    /// The scene's airfields in the order they were listed, reordered by every nearest query.
    std::vector<VkAirfield*> airfields;
    /// Airfield number -> airfield, as the last team assignment numbered them.
    std::map<int, VkAirfield*> airfieldsById;

    void addAircraft(VkAircraft& a);
    void removeAircraft(const VkAircraft& a);
    /// Whether `a` is one of `aircraft` (by identity alone: it is never dereferenced).
    bool listsAircraft(const void* a) const { return listed_.count(a) != 0; }
    void addAirfield(VkAirfield& a);
    void removeAirfield(const VkAirfield& a);

    /// The airfield nearest to `pos` horizontally (x and z), or null when there is none; leaves
    /// each airfield's distance in `dist` and sorts the list by it (stable).
    VkAirfield* nearestAirfield(engine::Vec3 pos);

    /// The player's aircraft, or null.
    VkAircraft* player() const { return playerAircraft.get(); }
    /// The kill count of the running mission (0 when unset).
    int airKills() const { return missionAirKills ? missionAirKills() : 0; }
    void writeLog(const std::string& text) const {
        if (log) log(text);
    }

private:
    /// The members of `aircraft`, for a lookup that does not walk the list.
    std::unordered_set<const void*> listed_;
};
