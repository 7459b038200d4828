/*
 * Checks that every scene has one flight context of its own, holding that scene's aircraft,
 * airfields and optional hooks. The tests fill plain scenes through two small helpers, ask
 * VkFlightContext::of for the context and compare what it lists. Aircraft are found without an
 * explicit registration here, while airfields are handed over with addAirfield and taken out with
 * removeAirfield. Unset hooks and an absent player have to give harmless defaults.
 */
#include "flight/VkFlightContext.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Vec3;

namespace {

// The body is kinematic, so physics does not move the aircraft during a tick. The name is set only
// after the component exists, so a check on it has to come after this returns.
VkAircraft& addAircraft(engine::Scene& scene, const std::string& name) {
    engine::GameObject& o = scene.createObject(name);
    o.addComponent<engine::RigidBody>().setKinematic(true);
    VkAircraft& a = o.addComponent<VkAircraft>();
    a.vkName = name;
    return a;
}

// An airfield without a scene object: it stays at the point given. The name pattern gives two
// digits only for numbers 1 to 9.
struct FixedAirfield : VkAirfield {
    Vec3 at;
    FixedAirfield(int n, Vec3 p) : at(p) {
        id = n;
        vkName = "AF0" + std::to_string(n);
    }
    Vec3 airfieldPosition() const override { return at; }
};

std::vector<std::string> names(const VkFlightContext& c) {
    std::vector<std::string> out;
    for (const VkAircraft* a : c.aircraft) out.push_back(a->vkName);
    return out;
}

} // namespace

TEST(VkFlightContext, EachSceneListsItsOwnAircraftInWakeOrder) {
    engine::Engine engine;
    engine::Scene& first = engine.loadEmptyScene("First");
    addAircraft(first, "a1");
    VkAircraft& a2 = addAircraft(first, "a2");
    addAircraft(first, "a3");
    engine::Scene second("Second");
    VkAircraft& b1 = addAircraft(second, "b1");

    EXPECT_EQ(names(VkFlightContext::of(first)), (std::vector<std::string>{"a1", "a2", "a3"}));
    EXPECT_EQ(names(VkFlightContext::of(second)), (std::vector<std::string>{"b1"}));
    EXPECT_EQ(a2.flightContext(), &VkFlightContext::of(first));
    EXPECT_EQ(b1.flightContext(), &VkFlightContext::of(second));

    EXPECT_TRUE(VkFlightContext::of(first).listsAircraft(&a2));
    EXPECT_FALSE(VkFlightContext::of(first).listsAircraft(&b1)) << "another scene's aircraft";
    EXPECT_FALSE(VkFlightContext::of(first).listsAircraft(nullptr));

    // After the tick a2 may refer to a destroyed component, so from here on only its address is
    // used, as a key for the lookup.
    first.destroy(a2.gameObject());
    engine.tick(0.02f);
    EXPECT_EQ(names(VkFlightContext::of(first)), (std::vector<std::string>{"a1", "a3"}));
    EXPECT_FALSE(VkFlightContext::of(first).listsAircraft(&a2)) << "gone with its object";
    EXPECT_TRUE(VkFlightContext::of(second).listsAircraft(&b1));
}

TEST(VkFlightContext, UnsetPartsMeanNoFlight) {
    engine::Scene scene("Empty");
    VkFlightContext& c = VkFlightContext::of(scene);
    EXPECT_EQ(&VkFlightContext::of(scene), &c) << "one context per scene";
    EXPECT_EQ(c.player(), nullptr);
    EXPECT_EQ(c.eventScene, nullptr);
    EXPECT_EQ(c.airKills(), 0);
    EXPECT_EQ(c.gameMode, VkFlightContext::GAME_MODE_FURBALL);
    EXPECT_EQ(c.nearestAirfield(Vec3(0.0f)), nullptr);
    // No log hook is set yet: the call must do nothing, and the text must not turn up once a hook
    // is set below.
    c.writeLog("nobody listens");

    std::vector<std::string> log;
    c.log = [&](const std::string& t) { log.push_back(t); };
    c.missionAirKills = [] { return 4; };
    c.writeLog("heard");
    EXPECT_EQ(log, (std::vector<std::string>{"heard"}));
    EXPECT_EQ(c.airKills(), 4);

    VkAircraft& player = addAircraft(scene, "player");
    c.playerAircraft = &player;
    EXPECT_EQ(c.player(), &player);
    scene.destroy(player.gameObject());
}

TEST(VkFlightContext, NearestAirfieldIgnoresHeightAndSortsTheList) {
    engine::Scene scene("Fields");
    VkFlightContext& c = VkFlightContext::of(scene);
    FixedAirfield f1(1, Vec3(0.0f, 0.0f, 0.0f)), f2(2, Vec3(1000.0f, 0.0f, 0.0f)),
        f3(3, Vec3(400.0f, 0.0f, 300.0f));
    for (VkAirfield* f :
         {static_cast<VkAirfield*>(&f1), static_cast<VkAirfield*>(&f2), static_cast<VkAirfield*>(&f3)})
        c.addAirfield(*f);
    // Adding f2 a second time must leave three entries, not four.
    c.addAirfield(f2);
    ASSERT_EQ(c.airfields.size(), 3u) << "an airfield is listed once";

    struct Case {
        Vec3 at;
        int nearest;
        float dist;
    };
    // Distances are horizontal. The third point is 40 m from f3 on the ground plane, although with
    // the 50 m of height it would be about 64 m.
    const Case cases[] = {
        {Vec3(10.0f, 900.0f, 0.0f), 1, 10.0f},
        {Vec3(990.0f, 0.0f, 0.0f), 2, 10.0f},
        {Vec3(400.0f, -50.0f, 260.0f), 3, 40.0f},
    };
    for (const Case& k : cases) {
        VkAirfield* n = c.nearestAirfield(k.at);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->id, k.nearest);
        EXPECT_NEAR(n->dist, k.dist, 1e-3f);
        // The lookup writes dist into the airfields and reorders the shared list, so the answer is
        // also its first entry and the order changes from case to case.
        EXPECT_EQ(c.airfields.front(), n);
        for (std::size_t i = 1; i < c.airfields.size(); ++i)
            EXPECT_LE(c.airfields[i - 1]->dist, c.airfields[i]->dist);
    }
    // The number map is filled by hand, so that the removal has an entry to clear in both
    // containers.
    c.airfieldsById[3] = &f3;
    c.removeAirfield(f3);
    EXPECT_EQ(c.airfields.size(), 2u);
    EXPECT_TRUE(c.airfieldsById.empty()) << "a removed airfield leaves the number map too";
}
