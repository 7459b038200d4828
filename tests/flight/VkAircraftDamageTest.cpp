/*
 * Checks how an aircraft turns hits on its parts into damage sums, smoke, fire, engine stops,
 * attacker records and sound or message flags. A fixture holds the damage object, the part map and
 * the context, and its helper sends hits into setDamage. What the caller must act on comes back in
 * the returned effects, while lasting state is read from the damage object and the map. Damage
 * adds up across hits, so each table row starts with a new fixture.
 */
#include "flight/VkAircraftDamage.hpp"
#include "flight/model/VkDamageRules.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace VkDamageRules;

namespace {

struct Hit {
    const char* from;
    int part;
    int amount;
};

// The map starts with keys 0 to 4, which the key count in the destroyed-aircraft test relies on.
struct Fixture {
    VkAircraftDamage damage;
    std::map<int, int> damageMap{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
    VkAircraftDamage::Context ctx;
    // 60 s is past the 10 s spawn protection, so hits count unless a test sets an earlier time.
    Fixture() { ctx.secondsSinceStart = 60.0f; }

    // Only the exact name "SYSTEM" gets SYSTEM_ID. Other attackers share id 3, so "anna" and
    // "bert" differ by name alone.
    VkAircraftDamage::Effects hit(const Hit& h) {
        return damage.setDamage(ctx, damageMap, std::string(h.from) == "SYSTEM" ? SYSTEM_ID : 3, h.from,
                                "BRAVO", "", h.part, h.amount);
    }
};

} // namespace

TEST(VkAircraftDamage, IgnoredHitsChangeNothing) {
    struct Case {
        const char* name;
        float secondsSinceStart;
        int amount;
    };
    const std::vector<Case> cases = {
        {"zero damage", 60.0f, 0},
        {"negative damage", 60.0f, -20},
        {"spawn protection", 0.0f, 30},
        {"spawn protection just before 10 s", 9.99f, 30},
    };
    for (const Case& c : cases) {
        Fixture fx;
        fx.ctx.secondsSinceStart = c.secondsSinceStart;
        const auto effects = fx.hit({"anna", ACPART_ENGINE, c.amount});
        EXPECT_FALSE(effects.accepted) << c.name;
        EXPECT_EQ(fx.damage.totalDamage, 0) << c.name;
        EXPECT_EQ(fx.damageMap[ACPART_ENGINE], 0) << c.name;
        EXPECT_TRUE(fx.damage.damageItems.empty()) << c.name;
        EXPECT_EQ(fx.damage.currentDmgState, VkAircraftDamage::STATE_DMG_NONE) << c.name;
    }
    // The other side of the limit: 9.99 s is refused above, exactly 10 s is accepted.
    Fixture fx;
    fx.ctx.secondsSinceStart = 10.0f;
    EXPECT_TRUE(fx.hit({"anna", ACPART_TAIL, 3}).accepted) << "protection ends at 10 s";
}

TEST(VkAircraftDamage, PartCutOffs) {
    struct Case {
        const char* name;
        std::vector<Hit> hits;
        bool smoking, onFire, engineStops;
    };
    // Values sit on both sides of each cut-off: body 8/9 and 16/17, engine 3/4 and 7/8, and the
    // total at 34/35.
    const std::vector<Case> cases = {
        {"body 8: nothing", {{"anna", ACPART_BODY, 8}}, false, false, false},
        {"body 9: smoke", {{"anna", ACPART_BODY, 9}}, true, false, false},
        {"body 16: smoke", {{"anna", ACPART_BODY, 16}}, true, false, false},
        {"body 17: fire", {{"anna", ACPART_BODY, 17}}, true, true, false},
        {"engine 3: nothing", {{"anna", ACPART_ENGINE, 3}}, false, false, false},
        {"engine 4: smoke", {{"anna", ACPART_ENGINE, 4}}, true, false, false},
        {"engine 7: smoke", {{"anna", ACPART_ENGINE, 7}}, true, false, false},
        {"engine 8: fire and stop", {{"anna", ACPART_ENGINE, 8}}, true, true, true},
        {"engine 3+5 adds up", {{"anna", ACPART_ENGINE, 3}, {"bert", ACPART_ENGINE, 5}}, true, true, true},
        {"wings 34 total: flies on",
         {{"anna", ACPART_PORT_WING, 17}, {"anna", ACPART_STARB_WING, 17}},
         false,
         false,
         false},
        {"total 35 on wings and tail stops the engine",
         {{"anna", ACPART_PORT_WING, 15}, {"anna", ACPART_STARB_WING, 15}, {"anna", ACPART_TAIL, 5}},
         false,
         false,
         true},
        {"SYSTEM body damage burns too", {{"SYSTEM", ACPART_BODY, 20}}, true, true, false},
    };
    for (const Case& c : cases) {
        Fixture fx;
        bool stop = false;
        // stopEngine belongs to a single hit, so it is gathered here. The call must stand left of
        // the ||, otherwise a true stop would skip the remaining hits.
        for (const Hit& h : c.hits) stop = fx.hit(h).stopEngine || stop;
        EXPECT_EQ(fx.damage.isSmoking, c.smoking) << c.name;
        EXPECT_EQ(fx.damage.isOnFire, c.onFire) << c.name;
        EXPECT_EQ(stop, c.engineStops) << c.name;
        // One accepted hit is enough for this state, even below the smoke cut-off, as with body 8.
        EXPECT_EQ(fx.damage.currentDmgState, VkAircraftDamage::STATE_DMG_DAMAGED) << c.name;
    }
}

TEST(VkAircraftDamage, RecordsPerPartAndPerAttacker) {
    Fixture fx;
    fx.ctx.playerid = 12;
    const auto first = fx.hit({"anna", ACPART_TAIL, 3});
    fx.hit({"anna", ACPART_TAIL, 3});
    fx.hit({"SYSTEM", ACPART_BODY, 1});
    EXPECT_EQ(first.item.to_id, 12);
    EXPECT_EQ(first.item.type, VkDamageItem::AIRCRAFT);
    EXPECT_EQ(first.item.from_team, "BRAVO");
    // Two tail hits of 3 give 6, and the body hit of 1 brings the total to 7.
    EXPECT_EQ(fx.damageMap[ACPART_TAIL], 6);
    EXPECT_EQ(fx.damageMap[ACPART_BODY], 1);
    EXPECT_EQ(fx.damage.totalDamage, 7);
    EXPECT_EQ(fx.damage.damageItems.at("anna").amount, 6);
    // The result can be empty, so it is checked before it is dereferenced. SYSTEM hit last, yet
    // anna is named, so the latest attacker does not simply win.
    ASSERT_TRUE(fx.damage.getKiller());
    EXPECT_EQ(fx.damage.getKiller()->from_name, "anna");
}

TEST(VkAircraftDamage, ProxyOnlyForwardsTheHit) {
    Fixture fx;
    fx.ctx.proxy = true;
    const auto effects = fx.hit({"anna", ACPART_ENGINE, 10});
    EXPECT_TRUE(effects.forwardToListeners);
    EXPECT_EQ(effects.item.amount, 10);
    EXPECT_EQ(fx.damage.totalDamageProxy, 10);
    EXPECT_EQ(fx.damage.totalDamage, 0);
    EXPECT_EQ(fx.damageMap[ACPART_ENGINE], 0);
    // 10 on the engine is past the stop cut-off of 8, but a proxy leaves that decision alone.
    EXPECT_FALSE(effects.stopEngine);
    // The given total replaces the proxy's own count: 10 becomes 40, not 50.
    fx.damage.updateDamageSecondaryProxy(40);
    EXPECT_EQ(fx.damage.totalDamageProxy, 40);
}

TEST(VkAircraftDamage, SoundsAndPlayerMessages) {
    Fixture fx;
    fx.ctx.ownAircraft = true;
    std::vector<bool> fabric;
    for (int i = 0; i < 6; ++i) fabric.push_back(fx.hit({"anna", ACPART_PORT_WING, 1}).fabricHitSound);
    // The counter runs 0, 1, 2: every third canvas hit is heard.
    EXPECT_EQ(fabric, (std::vector<bool>{false, false, true, false, false, true}));
    EXPECT_TRUE(fx.hit({"anna", ACPART_ENGINE, 1}).metalHitSound);
    EXPECT_FALSE(fx.hit({"SYSTEM", ACPART_ENGINE, 1}).metalHitSound);

    Fixture shooter;
    shooter.ctx.attackerIsLocalPlayer = true;
    shooter.hit({"me", ACPART_TAIL, 3});
    // The message carries the sum of both hits, 3 + 3, not the size of the last one.
    EXPECT_EQ(shooter.hit({"me", ACPART_TAIL, 3}).acMessage, "TAIL 6");
    EXPECT_FALSE(shooter.hit({"SYSTEM", ACPART_TAIL, 3}).acMessage);
}

TEST(VkAircraftDamage, DestroyedAircraftTakesFurtherHitsSafely) {
    Fixture fx;
    fx.hit({"anna", ACPART_ENGINE, 100});
    fx.damage.currentDmgState = VkAircraftDamage::STATE_DMG_KILLED;
    // Ten hits of 30 on parts -2 to 7, of which only 0 to 4 exist. All ten still count in the
    // total: 100 + 10 * 30 = 400.
    for (int part = -2; part < 8; ++part) fx.hit({"bert", part, 30});
    EXPECT_EQ(fx.damage.currentDmgState, VkAircraftDamage::STATE_DMG_KILLED);
    EXPECT_EQ(fx.damageMap.size(), 5u) << "unknown parts never add keys";
    EXPECT_EQ(fx.damage.totalDamage, 400);
    EXPECT_EQ(fx.damage.getKiller()->from_name, "bert");
}

TEST(VkAircraftDamage, ResetKeepsTheAttackerRecord) {
    Fixture fx;
    // 20 is above the body's fire cut-off, so smoke and fire are both set before the reset has to
    // clear them.
    fx.hit({"anna", ACPART_BODY, 20});
    fx.damage.resetDamage();
    EXPECT_EQ(fx.damage.totalDamage, 0);
    EXPECT_FALSE(fx.damage.isSmoking);
    EXPECT_FALSE(fx.damage.isOnFire);
    EXPECT_EQ(fx.damage.currentDmgState, VkAircraftDamage::STATE_DMG_NONE);
    EXPECT_EQ(fx.damage.damageItems.at("anna").amount, 20);
}
