/*
 * Builds small scenes of held aircraft, a ground gun, bullets and shells, ticks the engine in 0.02
 * s steps and checks the damage, killer, target or motion that results. Targets are created first,
 * then settle() starts them and backdates their spawn time, fire() launches a round and run() lets
 * it fly. The contact tests skip the flight and call VkAircraftContact::contact directly, with
 * speeds written into the aircraft. Tables of cases build a new World for each row, so no damage
 * carries over from one row to the next.
 */
#include "authoring/VkBulletTemplate.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkAircraftAutoPilot.hpp"
#include "flight/VkAircraftContact.hpp"
#include "flight/VkBullitControl.hpp"
#include "flight/VkFlightContext.hpp"
#include "flight/VkGroundTarget.hpp"
#include "flight/model/VkDamageRules.hpp"

#include <gtest/gtest.h>

#include <vector>

using engine::Vec3;

namespace {

/// A ground target that records the hits it takes.
class TestGun : public engine::Component, public VkGroundTarget {
public:
    // The gun's team decides the outcome below: a BRAVO shot must leave `hits` empty, while an
    // ALPHA shot must add one entry.
    std::string team = "BRAVO";
    std::vector<std::pair<int, int>> hits; // part, amount
    const std::string& groundTargetTeam() const override { return team; }
    // The attacker's id, name and team stay unnamed because the test compares just part and
    // amount. Every call is stored, so a hit counted twice would show up as a second entry.
    void setDamage(int, const std::string&, const std::string&, const std::string&, int part,
                   int amount) override {
        hits.emplace_back(part, amount);
    }
};

struct World {
    // Must be declared before `scene`: members are initialised in declaration order, and the scene
    // reference comes from this engine.
    engine::Engine engine;
    engine::Scene& scene = engine.loadEmptyScene("CombatTest");

    /// A held aircraft (kinematic body) with one thin hit zone across the z = `z` plane.
    VkAircraft& target(const char* name, const char* team, float z, const char* zoneTag = "ac_tail",
                       bool triggerZone = false) {
        engine::GameObject& root = scene.createObject(name);
        // Height 50 matches the default start of fire(), so a bullet leaving z = -20 along +z
        // meets the zone head on.
        root.transform().setPosition(Vec3(0.0f, 50.0f, z));
        root.addComponent<engine::RigidBody>().setKinematic(true);
        VkAircraft& ac = root.addComponent<VkAircraft>();
        ac.vkName = name;
        ac.vkTeam = team;
        // The zone hangs under the aircraft's transform and carries the tag that selects the
        // damaged part, while the aircraft component sits on the parent.
        engine::GameObject& zone = scene.createObject("zone", &root.transform());
        zone.tag = zoneTag;
        zone.addComponent<engine::BoxCollider>(Vec3(4.0f, 4.0f, 0.05f)).setTrigger(triggerZone);
        return ac;
    }

    /// Lets the targets start and ends their spawn protection.
    void settle() {
        // The tick comes before the loop so that startTime is written after the aircraft have
        // started. An aircraft created after settle() doesn't get its spawn time moved back.
        engine.tick(0.02f);
        // Spawn protection runs on the wall clock, which simulated ticks don't advance. Moving the
        // start back 20000 ms clears the 10 s window without waiting for it.
        for (VkAircraft* ac : VkFlightContext::of(scene).aircraft)
            ac->startTime = engine::Time::wallMillis() - 20000;
    }

    // An impulse divided by the mass gives the change of velocity, so the factor 0.1 makes `speed`
    // the launch speed for a body of mass 0.1. The shooter's id, name and team are filled in
    // before the next tick, so they are in place before the bullet can reach anything.
    VkBullitControl& fire(const char* from, const char* team, float speed,
                          Vec3 at = Vec3(0.0f, 50.0f, -20.0f)) {
        engine::GameObject& bullet = scene.instantiate(vkBulletTemplate(), at);
        VkBullitControl& b = *bullet.getComponent<VkBullitControl>();
        b.from_Id = 9;
        b.from_Name = from;
        b.from_Team = team;
        bullet.getComponent<engine::RigidBody>()->addForce(Vec3(0.0f, 0.0f, speed * 0.1f),
                                                           engine::ForceMode::Impulse);
        return b;
    }

    void run(float seconds) {
        // The cast drops a remainder shorter than one tick. The durations used here give whole
        // counts: 0.5 s is 25 ticks, 0.3 s is 15, 0.2 s is 10 and 0.1 s is 5.
        for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) engine.tick(0.02f);
    }
};

} // namespace

// In one 0.02 s tick a bullet covers 4 units at speed 200, 20 at 1000 and 60 at 3000, while the
// zone is 0.05 thin. At 3000 it goes from z = -20 to z = 40 in a single step, so looking for
// overlap at the end of each step would miss the zone.
TEST(VkCombatScene, BulletsHitThinZonesAtAnySpeed) {
    struct Case {
        float speed;
        bool triggerZone;
    };
    const std::vector<Case> cases = {
        {200.0f, false}, {1000.0f, false}, {3000.0f, false}, {200.0f, true}, {1000.0f, true}};
    for (const Case& c : cases) {
        World w;
        VkAircraft& victim = w.target("victim", "BRAVO", 0.0f, "ac_tail", c.triggerZone);
        w.settle();
        w.fire("shooter", "ALPHA", c.speed);
        w.run(0.5f);
        // Three is the damage of one bullet, so this also fails if a single pass through the zone
        // is counted twice.
        EXPECT_EQ(victim.totalDamage, 3) << c.speed << (c.triggerZone ? " trigger zone" : " solid zone");
        EXPECT_EQ(victim.vkAircraftModel->damageMap[VkDamageRules::ACPART_TAIL], 3);
        // Has to stop the test on failure, because at() in the next check throws when the shooter
        // has no entry.
        ASSERT_EQ(victim.damageItems.count("shooter"), 1u);
        EXPECT_EQ(victim.damageItems.at("shooter").from_id, 9);
    }
}

// One bullet flies at two aircraft in line, at z = 0 and z = 10. Damage on the far one proves that
// the bullet passed through the near one, and zero there proves that it was stopped. The "own
// aircraft" row gives shooter and victim different teams, so the shared name alone must let the
// bullet through; the drone row shares a name too and must still hit.
TEST(VkCombatScene, WhoseBulletsPassThrough) {
    struct Case {
        const char* what;
        const char* fromName;
        const char* fromTeam;
        const char* nearName;
        const char* nearTeam;
        int nearDamage, farDamage;
    };
    const std::vector<Case> cases = {
        {"teammate in front", "anna", "ALPHA", "bert", "ALPHA", 0, 3},
        {"own aircraft", "anna", "ALPHA", "anna", "BRAVO", 0, 3},
        {"drone hits a drone of the other team", "SYSTEM.DRONE", "ALPHA", "SYSTEM.DRONE", "BRAVO", 3, 0},
        {"enemy in front", "anna", "ALPHA", "bert", "BRAVO", 3, 0},
    };
    for (const Case& c : cases) {
        World w;
        VkAircraft& nearAc = w.target(c.nearName, c.nearTeam, 0.0f);
        VkAircraft& farAc = w.target("far", "BRAVO", 10.0f);
        w.settle();
        w.fire(c.fromName, c.fromTeam, 400.0f);
        w.run(0.5f);
        EXPECT_EQ(nearAc.totalDamage, c.nearDamage) << c.what;
        EXPECT_EQ(farAc.totalDamage, c.farDamage) << c.what;
    }
}

TEST(VkCombatScene, HitZoneTagsAndProxyBullets) {
    struct Case {
        const char* tag;
        bool proxy;
        int part;
        int damage;
    };
    // "ac_wheel" names no part, so its row expects zero total damage and its part is just an index
    // to read. The two "ac_engine" rows differ in `proxy` alone: the same hit from a proxy bullet
    // does no damage.
    const std::vector<Case> cases = {
        {"ac_pwing", false, VkDamageRules::ACPART_PORT_WING, 3},
        {"ac_swing", false, VkDamageRules::ACPART_STARB_WING, 3},
        {"ac_body", false, VkDamageRules::ACPART_BODY, 3},
        {"ac_engine", false, VkDamageRules::ACPART_ENGINE, 3},
        {"ac_engine", true, VkDamageRules::ACPART_ENGINE, 0},
        {"ac_wheel", false, VkDamageRules::ACPART_BODY, 0},
    };
    for (const Case& c : cases) {
        World w;
        VkAircraft& victim = w.target("victim", "BRAVO", 0.0f, c.tag);
        w.settle();
        VkBullitControl& b = w.fire("anna", "ALPHA", 400.0f);
        // Set after launch but before the first tick of run(), so the bullet is already a proxy
        // when it arrives.
        b.proxy = c.proxy;
        w.run(0.3f);
        EXPECT_EQ(victim.totalDamage, c.damage) << c.tag;
        EXPECT_EQ(victim.vkAircraftModel->damageMap[c.part], c.damage) << c.tag;
    }
}

TEST(VkCombatScene, SpawnProtectionAndGroundTargets) {
    World w;
    VkAircraft& fresh = w.target("fresh", "BRAVO", 0.0f);
    // A plain tick instead of settle(): the aircraft starts, but its spawn time stays recent, so
    // the hit falls inside the protected period.
    w.engine.tick(0.02f);
    w.fire("anna", "ALPHA", 400.0f);
    w.run(0.3f);
    EXPECT_EQ(fresh.totalDamage, 0) << "hits in the first 10 s are ignored";

    engine::GameObject& gun = w.scene.createObject("gun");
    // At x = 30 the gun is well clear of the aircraft at x = 0. The shots at it start from x = 30
    // as well.
    gun.transform().setPosition(Vec3(30.0f, 50.0f, 0.0f));
    TestGun& g = gun.addComponent<TestGun>();
    engine::GameObject& zone = w.scene.createObject("gunZone", &gun.transform());
    // The tag and collider are on the child while TestGun is on its parent, so the hit has to find
    // its way up from the zone to the target.
    zone.tag = "aaa_gun_zone";
    zone.addComponent<engine::BoxCollider>(Vec3(4.0f, 4.0f, 0.05f));
    w.engine.tick(0.02f);
    w.fire("anna", "BRAVO", 400.0f, Vec3(30.0f, 50.0f, -20.0f));
    w.run(0.3f);
    EXPECT_TRUE(g.hits.empty()) << "own team's gun";
    w.fire("anna", "ALPHA", 400.0f, Vec3(30.0f, 50.0f, -20.0f));
    w.run(0.3f);
    // Exactly one entry after two shots: the ALPHA bullet counted once, and the BRAVO bullet not
    // at all.
    ASSERT_EQ(g.hits.size(), 1u);
    EXPECT_EQ(g.hits[0], std::make_pair(VkDamageRules::ACPART_ENGINE, 3));
}

TEST(VkCombatScene, ContactDamageFigures) {
    struct Case {
        const char* tag;
        float speed, vspeed;
        bool proxy;
        int part;
        int damage;
    };
    // Terrain damage goes to the body, while water, building and gun damage goes to the engine.
    // The first row adds a speed share of 42 and a descent share of 25 to get 67. The camera and
    // tree rows use speeds that would hurt on terrain, so their zeros come from the tag and not
    // from a gentle touch.
    const std::vector<Case> cases = {
        {"terrain", 80.0f, -20.0f, false, VkDamageRules::ACPART_BODY, 67},
        {"terrain", 60.0f, -5.0f, false, VkDamageRules::ACPART_BODY, 0},
        {"terrain", 80.0f, -20.0f, true, VkDamageRules::ACPART_BODY, 0},
        {"water", 10.0f, 0.0f, false, VkDamageRules::ACPART_ENGINE, 25},
        {"water", 30.0f, 0.0f, false, VkDamageRules::ACPART_ENGINE, 75},
        {"building", 30.0f, 0.0f, false, VkDamageRules::ACPART_ENGINE, 45},
        {"aaa_gun", 30.0f, 0.0f, false, VkDamageRules::ACPART_ENGINE, 45},
        {"MainCamera", 130.0f, -60.0f, false, VkDamageRules::ACPART_ENGINE, 0},
        {"tree", 130.0f, -60.0f, false, VkDamageRules::ACPART_ENGINE, 0},
    };
    for (const Case& c : cases) {
        World w;
        VkAircraft& ac = w.target("ac", "ALPHA", 0.0f);
        engine::GameObject& other = w.scene.createObject("other");
        other.tag = c.tag;
        w.settle();
        // These fields are written after the last tick and read by contact() with no tick between,
        // so nothing in the simulation can replace them first.
        ac.proxy = c.proxy;
        ac.speed = c.speed;
        ac.vspeed = c.vspeed;
        bool played = false;
        VkAircraftContact::contact(ac, other, played);
        EXPECT_EQ(ac.totalDamage, c.damage) << c.tag << " " << c.speed;
        EXPECT_EQ(ac.vkAircraftModel->damageMap[c.part], c.damage) << c.tag << " " << c.speed;
        // Damage from scenery is credited to "SYSTEM". Rows without damage are left out because an
        // empty damage record yields no killer to dereference.
        if (c.damage > 0) EXPECT_EQ(ac.getKiller()->from_name, "SYSTEM");
    }
}

TEST(VkCombatScene, AircraftTouchingAircraft) {
    World w;
    VkAircraft& a = w.target("a", "ALPHA", 0.0f);
    VkAircraft& b = w.target("b", "BRAVO", 3.0f);
    w.settle();
    a.gameObject().tag = "aircraft";
    b.gameObject().tag = "aircraft";
    bool played = false;
    // The touch is reported once from each side, and each aircraft must end at 45, not at 90.
    VkAircraftContact::contact(a, b.gameObject(), played);
    VkAircraftContact::contact(b, a.gameObject(), played);
    EXPECT_EQ(a.totalDamage, 45);
    EXPECT_EQ(b.totalDamage, 45);
    EXPECT_FALSE(a.vkAircraftModel->engineStarted);

    // On the ground a proxy pushes the local aircraft one unit away instead.
    World g;
    VkAircraft& local = g.target("local", "ALPHA", 0.0f);
    VkAircraft& remote = g.target("remote", "BRAVO", 3.0f);
    g.settle();
    remote.gameObject().tag = "aircraft";
    remote.proxy = true;
    local.speed = 2.0f;
    const Vec3 before = local.transform().position();
    VkAircraftContact::contact(local, remote.gameObject(), played);
    EXPECT_EQ(local.totalDamage, 0);
    EXPECT_NEAR(glm::distance(local.transform().position(), before), 1.0f, 1e-4f);
    // The distance check above accepts a push in any direction. The remote aircraft is at z = 3,
    // so moving away from it means a smaller z.
    EXPECT_LT(local.transform().position().z, before.z);
}

TEST(VkCombatScene, DamageToADestroyedAircraftNeverCrashes) {
    World w;
    VkAircraft& ac = w.target("ac", "ALPHA", 0.0f);
    w.settle();
    // 120 in one hit is more than enough to destroy the aircraft. The ticks that follow let it
    // reach the exploded state before the further damage arrives.
    ac.setDamage(3, "anna", "BRAVO", "", VkDamageRules::ACPART_ENGINE, 120);
    w.run(0.1f);
    EXPECT_TRUE(ac.isExploded());
    EXPECT_EQ(ac.currentDmgState, VkAircraft::STATE_DMG_KILLED);
    // Parts 0 to 4 exist, so this loop also passes indices below and above the valid range. The
    // five valid parts alone give bert 250 against anna's 120, which is why he is the killer at
    // the end although the aircraft was already destroyed.
    for (int part = -3; part < 9; ++part) ac.setDamage(4, "bert", "BRAVO", "", part, 50);
    bool played = false;
    engine::GameObject& water = w.scene.createObject("sea");
    water.tag = "water";
    VkAircraftContact::contact(ac, water, played);
    w.fire("bert", "BRAVO", 400.0f);
    w.run(0.3f);
    EXPECT_EQ(ac.currentDmgState, VkAircraft::STATE_DMG_KILLED);
    EXPECT_EQ(ac.getKiller()->from_name, "bert");
    // Ticks once more after the removal, so that leftover work on the destroyed aircraft would
    // show up as a crash.
    w.scene.destroy(ac.gameObject());
    w.run(0.1f);
}

TEST(VkCombatScene, ShellsBurstAtTheirHeightNearTheirTarget) {
    struct Case {
        float distance;
        int damage;
        bool logged;
    };
    // Damage factor 6 at 0 falling to 0 at 8 units, times the shell's damage; hits only within 7.
    const std::vector<Case> cases = {{3.0f, 11, true}, {6.0f, 4, true}, {7.5f, 0, false}, {15.0f, 0, false}};
    for (const Case& c : cases) {
        World w;
        VkAircraft& victim = w.target("victim", "ALPHA", c.distance);
        victim.gameObject().transform().setPosition(Vec3(0.0f, 60.0f, c.distance));
        w.settle();
        engine::LogCapture log;
        // Launched with zero impulse and then given an upward velocity of 20, about 0.4 units per
        // tick. From height 59 it passes its burst height of 60 around the third tick, close to
        // level with the victim.
        VkBullitControl& shell = w.fire("SYSTEM", "BRAVO", 0.0f, Vec3(0.0f, 59.0f, 0.0f));
        shell.setMaxAltitude(60.0f);
        shell.setIntendedTarget(&victim.gameObject());
        shell.getComponent<engine::RigidBody>()->setVelocity(Vec3(0.0f, 20.0f, 0.0f));
        // `shell` dangles once the shell is destroyed. The Ref can still be tested then, as it
        // turns false when its object is gone.
        const engine::Ref<VkBullitControl> alive(&shell);
        w.run(0.2f);
        EXPECT_FALSE(alive) << "the shell is gone once it burst";
        EXPECT_EQ(victim.totalDamage, c.damage) << c.distance;
        EXPECT_EQ(log.contains("AIRBLAST"), c.logged) << c.distance;
    }
}

TEST(VkCombatScene, FightCandidatesComeFromTheSceneOrItsSource) {
    World w;
    VkAircraft& self = w.target("self", "ALPHA", 0.0f);
    VkAircraft& b = w.target("b", "BRAVO", 10.0f);
    VkAircraft& c = w.target("c", "BRAVO", 20.0f);
    VkAircraft& gone = w.target("gone", "BRAVO", 30.0f);
    w.settle();
    // No tick runs between this and the first query, so a destroyed aircraft has to drop out of
    // the candidates at once.
    w.scene.destroy(gone.gameObject());
    auto names = [&] {
        std::vector<std::string> out;
        for (const VkFightCandidate& k : vkFightCandidates(self)) out.push_back(k.vkName);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"b", "c"})) << "others of the scene, in creation order";

    // A source replaces the scene's own list. This one returns the aircraft itself and a null
    // pointer on purpose, and both must be filtered out while the remaining order is kept.
    VkFlightContext::of(w.scene).fightCandidates = [&](const VkAircraft&) {
        return std::vector<VkAircraft*>{&c, &self, nullptr, &b};
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"c", "b"})) << "the source's order, without self";
    // Back to the scene's own list, so `c` is second again in the checks below.
    VkFlightContext::of(w.scene).fightCandidates = nullptr;

    const std::vector<VkFightCandidate> k = vkFightCandidates(self);
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[1].id, &c);
    EXPECT_EQ(k[1].vkTeam, "BRAVO");
    EXPECT_EQ(k[1].position, Vec3(0.0f, 50.0f, 20.0f));
}

// A round launched before its body joins the world flies exactly as one given the same muzzle
// impulse through the physics world would, step for step.
TEST(VkCombatScene, ALaunchedRoundFliesAsItsImpulseWouldMoveIt) {
    const std::vector<Vec3> impulses = {{0.0f, 0.0f, 20.0f},
                                        {-19.7f, 0.26f, 3.1f},
                                        {0.013f, -0.026f, -20.0f},
                                        {7.3f, 13.9f, 12.1f},
                                        {0.0f, 0.0f, 0.0f}};
    for (const Vec3& impulse : impulses) {
        const std::string name =
            std::to_string(impulse.x) + "," + std::to_string(impulse.y) + "," + std::to_string(impulse.z);
        World w;
        w.settle();
        const Vec3 at(3.0f, 40.0f, -7.0f);
        engine::RigidBody& launched =
            *w.scene.instantiate(vkBulletTemplate(), at).getComponent<engine::RigidBody>();
        // Gets its impulse before any tick, while `pushed` takes the same impulse through
        // addForce. Both start at one point in one world, so they share the same steps and forces.
        vkLaunchBullit(launched, impulse);
        engine::RigidBody& pushed =
            *w.scene.instantiate(vkBulletTemplate(), at).getComponent<engine::RigidBody>();
        pushed.addForce(impulse, engine::ForceMode::Impulse);
        for (int step = 0; step < 5; ++step) {
            w.engine.tick(0.02f);
            // Compared exactly, without a tolerance, so even a different order of rounding in the
            // launch would fail here.
            EXPECT_EQ(launched.velocity(), pushed.velocity()) << name << " step " << step;
            EXPECT_EQ(launched.position(), pushed.position()) << name << " step " << step;
        }
        if (impulse != Vec3(0.0f)) EXPECT_NE(launched.position(), at) << name << ": the round flies";
    }
}

// The fight follows its target frame after frame while it stays in the scene, and looks again at
// once when it has gone; an aircraft of another scene is never taken for it.
TEST(VkCombatScene, AFightTargetIsFollowedUntilItLeavesTheScene) {
    World w;
    VkAircraft& self = w.target("self", "ALPHA", 0.0f);
    VkAircraft& quarry = w.target("quarry", "BRAVO", 60.0f);
    VkAircraft& farther = w.target("farther", "BRAVO", 200.0f);
    w.settle();
    // Written by hand, as the test scene contains no terrain to measure a height from.
    for (VkAircraft* ac : {&quarry, &farther}) ac->heightAboveTerrain = 50.0f;
    vkSetAutoPilot(self, VkAircraft::AUTO_FIGHT);
    // Puts the last search 30 s in the past, so the first autopilot run looks for a target
    // straight away. It must choose the quarry at 60 units over the other aircraft at 200.
    self.lastCheckTargetTime = engine::Time::wallMillis() - 30000;
    vkRunAutoPilot(self);
    ASSERT_EQ(self.closeTargetAircraft, &quarry);
    for (int frame = 0; frame < 3; ++frame) {
        w.engine.tick(0.02f);
        vkRunAutoPilot(self);
        EXPECT_EQ(self.closeTargetAircraft, &quarry) << "frame " << frame;
        EXPECT_EQ(self.lastCheckTargetDelayTime, 240000) << "frame " << frame;
    }

    w.scene.destroy(quarry.gameObject());
    w.engine.tick(0.02f);
    vkRunAutoPilot(self);
    // Losing the target takes two runs: this one clears the pointer and sets the delay to 0, and
    // the next one searches and finds the farther aircraft.
    EXPECT_EQ(self.closeTargetAircraft, nullptr) << "the target left the scene";
    EXPECT_EQ(self.lastCheckTargetDelayTime, 0) << "searched again at the next frame";
    w.engine.tick(0.02f);
    vkRunAutoPilot(self);
    EXPECT_EQ(self.closeTargetAircraft, &farther);
}
