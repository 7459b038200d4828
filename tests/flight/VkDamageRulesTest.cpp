/*
 * Checks the damage rules as plain functions on values, with no engine or scene. Hits are built
 * with item(), gathered into a map keyed by attacker name, and the killer is then chosen from that
 * map. The contact tests turn speed and vertical speed into damage, through two interpolation
 * curves for terrain and through fixed limits for water.
 */
#include "flight/model/VkDamageRules.hpp"
#include "flight/model/VkInterpolator.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace VkDamageRules;

namespace {

VkDamageItem item(const std::string& from, int amount, int part = ACPART_BODY) {
    VkDamageItem di;
    di.from_name = from;
    // rfind with position 0 is a prefix test, so "SYSTEM" and "SYSTEM.DRONE" both get SYSTEM_ID
    // and other names get 7.
    di.from_id = from.rfind("SYSTEM", 0) == 0 ? SYSTEM_ID : 7;
    di.part = part;
    di.amount = amount;
    return di;
}

} // namespace

// Tags must match exactly, including case. Anything else gives no part at all instead of a
// default, so callers have to handle the empty result.
TEST(VkDamageRules, HitZoneTagsMapToParts) {
    struct Case {
        const char* tag;
        std::optional<int> part;
    };
    const std::vector<Case> cases = {
        {"ac_pwing", ACPART_PORT_WING}, {"ac_swing", ACPART_STARB_WING}, {"ac_tail", ACPART_TAIL},
        {"ac_body", ACPART_BODY},       {"ac_engine", ACPART_ENGINE},    {"ac_gear", std::nullopt},
        {"aircraft", std::nullopt},     {"AC_BODY", std::nullopt},       {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(partFromTag(c.tag), c.part) << c.tag;
}

TEST(VkDamageRules, PartNames) {
    // Valid parts run from 0 to 4. The values on either side, -1 and 5, must give a name rather
    // than read outside a table.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "PORT_WING"}, {1, "STARB_WING"}, {2, "TAIL"},    {3, "BODY"},
        {4, "ENGINE"},    {5, "UNKNOWN"},    {-1, "UNKNOWN"}};
    for (const auto& [part, name] : cases) EXPECT_EQ(partName(part), name) << part;
}

TEST(VkDamageRules, WhichBulletsPassThroughAnAircraft) {
    struct Case {
        const char* fromName;
        const char* fromTeam;
        const char* victimName;
        const char* victimTeam;
        bool passes;
    };
    // A shared team always lets the bullet pass. A shared name does too, except between drones,
    // which have one name in common and are told apart by team.
    const std::vector<Case> cases = {
        {"anna", "ALPHA", "bert", "BRAVO", false},                    // enemy: hit
        {"anna", "ALPHA", "bert", "ALPHA", true},                     // teammate: passes
        {"anna", "ALPHA", "anna", "BRAVO", true},                     // own bullet: passes
        {"SYSTEM.DRONE", "ALPHA", "SYSTEM.DRONE", "BRAVO", false},    // drone vs drone of another team
        {"SYSTEM.DRONE", "BRAVO", "SYSTEM.DRONE", "BRAVO", true},     // drones of one team
        {"SYSTEM.Corvane", "ALPHA", "SYSTEM.Corvane", "BRAVO", true}, // only drones share a name
    };
    for (const Case& c : cases)
        EXPECT_EQ(bulletPassesAircraft(c.fromName, c.fromTeam, c.victimName, c.victimTeam), c.passes)
            << c.fromName << "/" << c.fromTeam << " -> " << c.victimName << "/" << c.victimTeam;
}

TEST(VkDamageRules, DamageItemsAccumulatePerAttacker) {
    std::map<std::string, VkDamageItem> items;
    addDamageItem(items, item("anna", 3, ACPART_TAIL));
    addDamageItem(items, item("anna", 4, ACPART_ENGINE));
    addDamageItem(items, item("SYSTEM", 1));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items["anna"].amount, 7);
    // The first hit's fields are kept; only the amount grows.
    EXPECT_EQ(items["anna"].part, ACPART_TAIL);
    EXPECT_EQ(items["SYSTEM"].amount, 1);
}

TEST(VkDamageRules, KillerSelection) {
    struct Case {
        const char* name;
        std::vector<VkDamageItem> hits;
        std::optional<std::string> killer;
        int amount;
    };
    // Players come before SYSTEM names whatever the amounts: bert's 30 beats SYSTEM's 40, and
    // anna's 3 beats a drone's 50. Amounts are summed per name first, so anna's 10 + 10 beats
    // bert's single 15. SYSTEM names are considered when no player has hit.
    const std::vector<Case> cases = {
        {"nobody", {}, std::nullopt, 0},
        {"largest player beats larger SYSTEM",
         {item("anna", 20), item("bert", 30), item("SYSTEM", 40)},
         "bert",
         30},
        {"only SYSTEM", {item("SYSTEM", 12), item("SYSTEM", 30)}, "SYSTEM", 42},
        {"AI pilots count as SYSTEM", {item("SYSTEM.DRONE", 50), item("anna", 3)}, "anna", 3},
        {"only SYSTEM-prefixed: largest", {item("SYSTEM.DRONE", 50), item("SYSTEM", 60)}, "SYSTEM", 60},
        {"hits add up", {item("anna", 10), item("bert", 15), item("anna", 10)}, "anna", 20},
    };
    for (const Case& c : cases) {
        std::map<std::string, VkDamageItem> items;
        for (const VkDamageItem& di : c.hits) addDamageItem(items, di);
        const std::optional<VkDamageItem> killer = getKiller(items);
        ASSERT_EQ(killer.has_value(), c.killer.has_value()) << c.name;
        // The "nobody" row ends here, as there is no killer to dereference.
        if (!killer) continue;
        EXPECT_EQ(killer->from_name, *c.killer) << c.name;
        EXPECT_EQ(killer->amount, c.amount) << c.name;
    }
}

TEST(VkDamageRules, TerrainContactDamageFigures) {
    VkInterpolator speedCurve(SPEED_DAMAGE_XS, SPEED_DAMAGE_YS);
    VkInterpolator vspeedCurve(VSPEED_DAMAGE_XS, VSPEED_DAMAGE_YS);
    struct Case {
        float speed, vspeed;
        int damage;
    };
    // Descent is negative. Speed damage rises from 0 at 65 to 100 at 100, so 80 gives 15/35 of
    // 100, or 42.86. Descent damage rises from 0 at -10 to 100 at -50, so -20 gives 25. Beyond the
    // ends both curves stay flat, which is why 150 still gives 100.
    const std::vector<Case> cases = {
        {80.0f, -20.0f, 67},   // int(42.86) + int(25)
        {60.0f, -5.0f, 0},     // a gentle touch-down
        {65.0f, -10.0f, 0},    // both curves still at 0
        {100.0f, -50.0f, 200}, // both at their top
        {150.0f, 0.0f, 100},   // clamped speed curve
        {30.0f, -30.0f, 50},   // a steep, slow arrival
        {0.0f, -80.0f, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terrainContactDamage(speedCurve.calculate(c.speed), vspeedCurve.calculate(c.vspeed)),
                  c.damage)
            << c.speed << " mph, vspeed " << c.vspeed;
}

TEST(VkDamageRules, WaterContactDamageFigures) {
    struct Case {
        float speed, vspeed;
        bool explode;
        int total;
    };
    // Either value alone can cause the explosion: speed above 20 or descent beyond -10. The row
    // with 20 and -10 sits on both limits and still gives 25, while 20.5 or -11 gives 75.
    const std::vector<Case> cases = {
        {10.0f, 0.0f, false, 25}, {30.0f, 0.0f, true, 75}, {20.0f, -10.0f, false, 25},
        {5.0f, -11.0f, true, 75}, {20.5f, 0.0f, true, 75},
    };
    for (const Case& c : cases) {
        const WaterContact w = waterContact(c.speed, c.vspeed);
        EXPECT_EQ(w.explode, c.explode) << c.speed;
        // Just the sum of the two amounts is checked, so the split between impact and soaking can
        // change without failing here.
        EXPECT_EQ(w.impactAmount + w.soakAmount, c.total) << c.speed;
    }
}
