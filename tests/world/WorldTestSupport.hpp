#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Template.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkEventHandler.hpp"
#include "flight/VkFlightContext.hpp"
#include "world/VkTowerControllerBase.hpp"
#include "world/VkWorldScene.hpp"

#include <string>
#include <vector>

/// Records what the world's objects report to the flight scene.
struct RecordingScene : VkEventHandler {
    std::vector<std::pair<std::string, std::string>> messages;
    std::vector<VkDamageItem> damage;
    std::vector<std::string> log;
    int clears = 0;
    void OnMessage(engine::GameObject&, const std::string& type, const std::string& msg) override {
        messages.emplace_back(type, msg);
    }
    void OnDamage(const VkDamageItem& item) override { damage.push_back(item); }
    int count(const std::string& type) const {
        int n = 0;
        for (const auto& m : messages) n += m.first == type;
        return n;
    }
};

/// An empty scene whose flight context reports to a recording flight scene, with a player aircraft.
struct WorldFixture {
    // Members are built in this order: the engine has to exist before the scene reference is taken
    // from it.
    engine::Engine engine;
    engine::Scene& scene = engine.loadEmptyScene("WorldTest");
    RecordingScene events;
    VkAircraft* player = nullptr;
    int projectiles = 0;
    engine::Template projectile{"Projectile", [this](engine::GameObject&) { ++projectiles; }};

    WorldFixture() {
        engine::Random::seed(1);
        VkFlightContext& flight = VkFlightContext::of(scene);
        flight.eventScene = &events;
        flight.log = [this](const std::string& t) { events.log.push_back(t); };
        flight.clearLog = [this] { ++events.clears; };
    }
    VkFlightContext& flight() { return VkFlightContext::of(scene); }
    /// The towers of the scene by airfield number, as the last team assignment numbered them.
    VkTowerControllerBase* tower(int id) {
        // Gives null when the airfield under that number is not a VkTowerControllerBase.
        return dynamic_cast<VkTowerControllerBase*>(flight().airfieldsById.at(id));
    }

    VkAircraft& makePlayer(engine::Vec3 pos, const std::string& team) {
        engine::GameObject& root = scene.createObject("Player");
        root.transform().setPosition(pos);
        root.addComponent<engine::RigidBody>().setKinematic(true);
        player = &root.addComponent<VkAircraft>();
        player->vkTeam = team;
        flight().playerAircraft = player;
        return *player;
    }

    void run(float seconds, float dt = 0.02f) {
        // Adding 0.5 rounds to the nearest whole number of ticks: 1 second at 0.02 makes 50 ticks
        // even if the float quotient falls just under 50.
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) engine.tick(dt);
    }
};
