#pragma once

#include "scenes/online/VkAdvancedMapFeed.hpp"
#include "scenes/online/VkArenaGamePlayController.hpp"

#include <array>
#include <memory>

class VkAdvancedMapController;

/// The advanced arena: two teams take airfields by destroying their AAA guns and landing, under
/// artillery fire and the watch of balloons. The player starts on the ground at the airfield picked
/// in the briefing, shifted a little along and across the spawn so that two pilots do not stand on
/// one spot, with the arena's upgrades; the arena map shows the war in flight and is the mission
/// area.
class VkAdvancedGamePlayController : public VkArenaGamePlayController {
public:
    /// The arena map (author), in flight mode from the start.
    VkAdvancedMapController* advancedMapController = nullptr;
    /// One spawn object per airfield, AF01 first (author).
    std::array<engine::GameObject*, 10> afSpawns{};

    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

    /// The spawn of an airfield name: AF02 ... AF10 their own, anything else AF01's.
    static int spawnIndex(const std::string& airfield);

protected:
    int gameMode() const override;
    int defaultPort() const override;
    std::string missionScene() const override { return "Advanced"; }
    void setIdentity(VkAircraft& ac) override;
    bool isBotAccount(const std::string&) const override { return false; }
    vkspawn::Spawn spawn() const override;
    void arenaRules() override;
    bool startsInTheAir() const override { return false; }
    bool arenaUpgrades() const override { return true; }

private:
    /// What the online flight tells the arena map.
    class MapFeed : public VkAdvancedMapFeed {
    public:
        explicit MapFeed(VkAdvancedMapController& map) : map_(map) {}
        void playerUpdate(int id, const std::string& name, const std::string& team,
                          const std::string& squadTag, const std::string& squadName, engine::Vec3 position,
                          engine::Quat rotation, std::int64_t nowMs) override;
        void playerLeft(int id) override;
        void airfieldTeam(const std::string& name, const std::string& team) override;
        void balloonTeam(const std::string& airfield, const std::string& team) override;
        void balloonDamage(const std::string& balloon, int damage) override;
        void aaaDamage(const std::string& gun, int damage) override;

    private:
        VkAdvancedMapController& map_;
    };
    std::unique_ptr<MapFeed> feed_;
};
