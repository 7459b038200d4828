/*
 * Checks when the two kinds of gun open fire, what they report and how damage silences one of
 * them. The helpers put a gun with the fixture's projectile prefab into the scene, the test adds a
 * player aircraft and runs time, and then w.projectiles holds the shots and w.events the messages
 * and damage reports. Artillery is also kept in a static list of raw pointers that go stale with
 * the fixture, so the tests that use it clear it before and after.
 */
#include "WorldTestSupport.hpp"

#include "flight/model/VkAircraftModel.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkAAAGunController.hpp"
#include "world/VkARTYGunController.hpp"

#include <gtest/gtest.h>

using engine::Vec3;
// Feet per world unit; heights are given in feet and divided by this to place the aircraft.
constexpr float F = VkAircraftModel::UNITS_2_FEET;

namespace {
// The gun belongs to w's scene, so the returned reference must not be used once the fixture is
// gone.
VkAAAGunController& makeAaa(WorldFixture& w, const std::string& team, Vec3 pos = Vec3(0.0f)) {
    engine::GameObject& g = w.scene.createObject("AAA01");
    g.transform().setPosition(pos);
    auto& gun = g.addComponent<VkAAAGunController>();
    gun.vkTeam = team;
    gun.bullitPrefab = w.projectile;
    return gun;
}
} // namespace

TEST(VkAAAGunController, FiresOnlyInsideTheHeightBandAndAtOtherTeams) {
    struct Case {
        const char* what;
        float feetAbove;
        const char* playerTeam;
        const char* gunTeam;
        bool fires;
    };
    const Case cases[] = {
        {"1000 ft enemy", 1000.0f, "ALPHA", "BRAVO", true},
        {"150 ft is below every lower gate", 150.0f, "ALPHA", "BRAVO", false},
        {"4000 ft is above every upper gate", 4000.0f, "ALPHA", "BRAVO", false},
        {"own team never engaged", 1000.0f, "BRAVO", "BRAVO", false},
        {"gun without a team does nothing", 1000.0f, "ALPHA", "", false},
    };
    for (const Case& c : cases) {
        WorldFixture w;
        makeAaa(w, c.gunTeam);
        w.makePlayer(Vec3(20.0f, c.feetAbove / F, 0.0f), c.playerTeam);
        // Forty seconds give a gun that may fire ample time to do so, so a count of zero means it
        // held back.
        w.run(40.0f);
        EXPECT_EQ(w.projectiles > 0, c.fires) << c.what << ": " << w.projectiles;
        if (!c.fires) EXPECT_EQ(w.events.count("AAA_FIRE"), 0) << c.what;
    }
}

TEST(VkAAAGunController, OneFireEventPerBurstOfTen) {
    WorldFixture w;
    auto& gun = makeAaa(w, "BRAVO");
    gun.vkName = "AF03.AAA01";
    w.makePlayer(Vec3(20.0f, 1000.0f / F, 0.0f), "ALPHA");
    w.run(90.0f);
    // Counts whole bursts: 34 bullets are 3 here but 4 events below, as (34 + 9) / 10 rounds up.
    const int bursts = w.projectiles / 10;
    ASSERT_GE(bursts, 3);
    // A burst still in progress has already reported its first bullet.
    EXPECT_EQ(w.events.count("AAA_FIRE"), (w.projectiles + 9) / 10);
    const std::string& msg = w.events.messages.front().second;
    // rfind with start 0 can match at the very beginning only, so this is a prefix test.
    EXPECT_EQ(msg.rfind("AF03.AAA01;;", 0), 0u) << msg;
    // name;;x|y|z;;qx|qy|qz|qw, four decimals each.
    EXPECT_NE(msg.find("|"), std::string::npos);
    // The name and its separator take 12 characters, so the search for the next separator starts
    // right behind them.
    const auto second = msg.find(";;", 12);
    ASSERT_NE(second, std::string::npos);
    const std::string pos = msg.substr(12, second - 12);
    // The five characters after the first decimal point must be four digits and the bar, as in
    // 0000|, which puts the bar at index 4.
    EXPECT_EQ(pos.substr(pos.find('.') + 1, 5).find('|'), 4u) << pos;
}

// Damage adds up and stops at 100: 30 gives smoke, 80 gives fire, and a further 50 ends at 100
// instead of 130.
TEST(VkAAAGunController, DamageStatesAndTheBurningGunIsSilent) {
    WorldFixture w;
    auto& gun = makeAaa(w, "BRAVO");
    gun.vkName = "AF03.AAA01";
    w.makePlayer(Vec3(20.0f, 1000.0f / F, 0.0f), "ALPHA");
    w.run(0.1f);
    gun.setDamage(7, "Pilot", "ALPHA", "SQ", VkAircraft::ACPART_ENGINE, 30);
    EXPECT_TRUE(gun.isSmoking);
    EXPECT_FALSE(gun.isOnFire);
    gun.setDamage(7, "Pilot", "ALPHA", "SQ", VkAircraft::ACPART_ENGINE, 50);
    EXPECT_EQ(gun.getDamage(), 80);
    EXPECT_TRUE(gun.isOnFire);
    ASSERT_EQ(w.events.damage.size(), 2u);
    EXPECT_EQ(w.events.damage[1].type, VkDamageItem::AAA);
    EXPECT_EQ(w.events.damage[1].to_name, "AF03.AAA01");
    // The report carries the single hit of 50, not the total of 80.
    EXPECT_EQ(w.events.damage[1].amount, 50);
    EXPECT_EQ(w.events.damage[1].to_id, 0);
    w.run(60.0f);
    // The count runs from the start of the fixture, so zero also covers the 0.1 s before the hits.
    EXPECT_EQ(w.projectiles, 0);
    gun.setDamage(7, "Pilot", "ALPHA", "SQ", 4, 50);
    EXPECT_EQ(gun.getDamage(), 100);
    gun.resetDamage();
    EXPECT_FALSE(gun.isSmoking || gun.isOnFire);
    w.run(30.0f);
    EXPECT_GT(w.projectiles, 0);
}

namespace {
// Puts the gun on the static list itself, since no tower update runs here to do it.
VkARTYGunController& makeArty(WorldFixture& w, const std::string& team, Vec3 pos) {
    engine::GameObject& g = w.scene.createObject("ARTY01");
    g.transform().setPosition(pos);
    auto& gun = g.addComponent<VkARTYGunController>();
    gun.vkTeam = team;
    gun.bullitPrefab = w.projectile;
    VkARTYGunController::controllers.push_back(&gun);
    return gun;
}
} // namespace

TEST(VkARTYGunController, BarrageIntervalsAndRange) {
    struct Case {
        const char* what;
        int fps;
        float enemyDistance;
        int minDelay, maxDelay;
        bool shells;
    };
    const Case cases[] = {
        {"slow device waits 20-100 s", 20, 500.0f, 20000, 99999, true},
        {"fast device, first half of the cycle", 60, 500.0f, 10000, 79999, true},
        {"enemy battery too far", 60, 1000.0f, 0, 0, false},
    };
    for (const Case& c : cases) {
        // Pointers from the previous round's fixture are dead by now, so the list is emptied
        // before new guns join.
        VkARTYGunController::controllers.clear();
        VkSessionState::currentFps = c.fps;
        WorldFixture w;
        auto& a = makeArty(w, "BRAVO", Vec3(0.0f));
        // The enemy battery gets an empty prefab, so the shells counted come from gun a.
        makeArty(w, "ALPHA", Vec3(c.enemyDistance, 0.0f, 0.0f)).bullitPrefab = {};
        // The player stays far out of range on the ground, so the guns only shell each other.
        w.makePlayer(Vec3(0.0f, 0.0f, 5000.0f), "ALPHA");
        // Six seconds are less than the shortest delay checked, 10000 ms, so the first barrage
        // cannot have waited one out.
        w.run(6.0f);
        EXPECT_EQ(w.projectiles > 0, c.shells) << c.what;
        if (c.shells) {
            EXPECT_GE(a.lastTimeArtelleriRoundDelay, c.minDelay) << c.what;
            EXPECT_LE(a.lastTimeArtelleriRoundDelay, c.maxDelay) << c.what;
        }
        // Batteries shelling one another send no event, unlike fire at the aircraft in the next
        // test.
        EXPECT_EQ(w.events.count("ARTY_FIRE"), 0) << c.what;
    }
    VkSessionState::currentFps = 60;
    VkARTYGunController::controllers.clear();
}

TEST(VkARTYGunController, ShellsTheAircraftInsideItsBandInBurstsOfThree) {
    VkARTYGunController::controllers.clear();
    WorldFixture w;
    auto& gun = makeArty(w, "BRAVO", Vec3(0.0f));
    gun.vkName = "AF08.ARTY01";
    w.makePlayer(Vec3(100.0f, 5500.0f / F, 0.0f), "ALPHA");
    w.run(60.0f);
    ASSERT_GE(w.projectiles, 6);
    // Rounds up: 7 shells are two full bursts and one begun, (7 + 2) / 3 = 3 events.
    EXPECT_EQ(w.events.count("ARTY_FIRE"), (w.projectiles + 2) / 3);
    const std::string& msg = w.events.messages.front().second;
    EXPECT_EQ(msg.rfind("AF08.ARTY01;;", 0), 0u);
    // Four fields: name, position, rotation, burst height.
    int fields = 1;
    // Separators number one less than the fields, so the count starts at 1; adding 2 steps over
    // the separator just found.
    for (std::size_t p = msg.find(";;"); p != std::string::npos; p = msg.find(";;", p + 2)) ++fields;
    EXPECT_EQ(fields, 4) << msg;
    VkARTYGunController::controllers.clear();
}
