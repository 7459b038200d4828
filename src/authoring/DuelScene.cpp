/*
 * Sets up a duel between two AI aircraft over a flat box, judges it and quits the application when
 * it is over. The builder spawns both aircraft and hands them to the referee, which launches them
 * in start() and then inspects each one every frame in lateUpdate(). watch() is called twice per
 * frame with the roles swapped; both calls write to one shared result_, while each aircraft has
 * its own Watch record for comparing this frame with the previous one. finish() marks the result
 * finished, which stops further watching, and logs it.
 */
#include "authoring/DuelScene.hpp"

#include "authoring/VkAircraftTemplate.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/model/VkText.hpp"

#include <cmath>

namespace {

constexpr float FEET_PER_UNIT = 34.8684f;
constexpr float START_HEIGHT_FEET = 300.0f;
constexpr float START_SEPARATION = 600.0f;
/// Start speed along the nose (units/s): about 100 of the model's mph.
constexpr float START_SPEED = 14.4f;
// The edge is 20000 units from the centre, while 300 s at the start speed covers about 4300, so
// the duel stays above ground.
constexpr float TERRAIN_SIZE = 40000.0f;

// Looks up the damage under one attacker's name; a name with no record counts as 0.
int opponentDamage(const VkAircraft& victim, const std::string& attacker) {
    auto it = victim.damageItems.find(attacker);
    return it == victim.damageItems.end() ? 0 : it->second.amount;
}

int opponentDamage(const VkAircraft& victim, const VkAircraft& shooter) {
    return opponentDamage(victim, shooter.vkName);
}

/// The scenes credit a kill to a killer outside "SYSTEM" with more than 14 damage; the duellists are
/// AI pilots ("SYSTEM." names), so here the opponent's own record decides.
bool creditedTo(const VkAircraft& victim, const VkAircraft& shooter) {
    // The limit is exclusive: 14 points earn no kill, 15 do.
    return opponentDamage(victim, shooter) > 14;
}

// The name must differ between the duellists, because damage records are looked up by it, and from
// plain "SYSTEM", which watch() reads as crash damage.
VkAircraft& spawn(engine::Scene& scene, const char* type, const char* name, const char* team, engine::Vec3 at,
                  float headingDeg) {
    const engine::Quat rotation = engine::eulerToQuat(engine::Vec3(0.0f, headingDeg, 0.0f));
    engine::GameObject& object = scene.instantiate(vkAircraftTemplate(type), at, rotation);
    VkAircraft* aircraft = object.getComponent<VkAircraft>();
    aircraft->vkName = name;
    aircraft->vkTeam = team;
    aircraft->staticDisplay = false;
    aircraft->currentAirState = VkAircraft::STATE_AIR_AIRBORNE;
    aircraft->commands.push_back("engine 1");
    aircraft->throttleInput = 1.0f;
    aircraft->setInputType(VkAircraft::INPUT_TYPE_AUTO);
    return *aircraft;
}

} // namespace

void buildDuelScene(engine::Scene& scene) {
    engine::GameObject& terrain = scene.createObject("Terrain");
    terrain.tag = "terrain";
    // The box is 10 thick and centred at -5, so its top lies at y = 0, the groundHeight given to
    // the referee.
    terrain.transform().setPosition(engine::Vec3(0.0f, -5.0f, 0.0f));
    terrain.addComponent<engine::BoxCollider>(engine::Vec3(TERRAIN_SIZE, 10.0f, TERRAIN_SIZE));

    // Each seed varies the start a little: lateral offset and heading of each aircraft.
    const float height = START_HEIGHT_FEET / FEET_PER_UNIT;
    // A seed reproduces its duel only while these three draws keep their order.
    const float offset = engine::Random::range(-40.0f, 40.0f);
    const float turnA = engine::Random::range(-10.0f, 10.0f);
    const float turnB = engine::Random::range(-10.0f, 10.0f);
    VkAircraft& alpha = spawn(scene, VkDuelReferee::firstType.c_str(), "SYSTEM.ALPHA", "ALPHA",
                              engine::Vec3(0.0f, height, -START_SEPARATION * 0.5f), turnA);
    VkAircraft& bravo = spawn(scene, VkDuelReferee::secondType.c_str(), "SYSTEM.BRAVO", "BRAVO",
                              engine::Vec3(offset, height, START_SEPARATION * 0.5f), 180.0f + turnB);

    engine::GameObject& refereeObject = scene.createObject("DuelReferee");
    VkDuelReferee& referee = refereeObject.addComponent<VkDuelReferee>();
    referee.first = &alpha;
    referee.second = &bravo;
    referee.groundHeight = 0.0f;
}

// Read when the scene is built, so a change takes effect only if made before that.
std::string VkDuelReferee::firstType = "CAMEL";
std::string VkDuelReferee::secondType = "FOKDR1";

void registerDuelScene() {
    engine::SceneManager::registerScene("DuelScene", buildDuelScene);
}

void VkDuelReferee::start() {
    // The aircraft have started (they were created first): launch them along their noses.
    startTime_ = engine::Time::time();
    for (VkAircraft* aircraft : {first.get(), second.get()}) {
        if (!aircraft) continue;
        if (aircraft->rigidBody)
            aircraft->rigidBody->setVelocity(aircraft->transform().forward() * START_SPEED);
        aircraft->setAutoPilot(VkAircraft::AUTO_FIGHT);
    }
}

void VkDuelReferee::watch(VkAircraft& self, VkAircraft& opponent, Watch& w, float t) {
    // Both watch() calls share this time, so it is the first hit by either side; the negative
    // start value means none yet.
    if (result_.firstHitTime < 0.0f && opponentDamage(self, opponent) > 0) result_.firstHitTime = t;
    const float height = self.transform().position().y - groundHeight;
    const int systemDamage = opponentDamage(self, "SYSTEM");
    // A rise in "SYSTEM" damage since the last frame signals a crash, so the stored value may be
    // updated only after this comparison.
    const bool crashed = systemDamage > w.systemDamage || self.totalDamage >= 100;
    w.systemDamage = systemDamage;
    // Down: destroyed, crashed, or at rest on the ground (a forced landing, as the practice scenes count it).
    const bool down = self.totalDamage >= 100 || (height < GROUND_CONTACT_HEIGHT && crashed) ||
                      self.currentAirState == VkAircraft::STATE_AIR_ONGROUND;
    // The onGround latch counts each aircraft once, however many frames it keeps taking damage on
    // the ground.
    if (height < GROUND_CONTACT_HEIGHT && crashed && !w.onGround) {
        w.onGround = true;
        ++result_.groundContacts;
        if (w.damageBefore == 0) ++result_.groundContactsUndamaged;
        if (opponentDamage(self, opponent) == 0) ++result_.groundContactsUnhit;
    }
    // Must follow the contact test: there damageBefore still has to hold the total from before the
    // impact, or the crash's own damage would hide an undamaged contact.
    w.damageBefore = self.totalDamage;
    // Only the first credited kill is kept. If both go down in the same frame with credit, the
    // aircraft watched first is the loser.
    if (down && !result_.kill && creditedTo(self, opponent)) {
        result_.kill = true;
        result_.winner = opponent.vkName;
        result_.loser = self.vkName;
        result_.killTime = t;
    }
}

void VkDuelReferee::finish(float t) {
    result_.finished = true;
    result_.seconds = t;
    std::string line =
        "DUEL " + std::string(result_.kill ? "KILL " + result_.winner + " -> " + result_.loser : "NO KILL");
    line += " time " + vkFloatText(std::round(t * 10.0f) / 10.0f);
    line += " first hit " + vkFloatText(std::round(result_.firstHitTime * 10.0f) / 10.0f);
    line += " ground " + std::to_string(result_.groundContacts) + " undamaged " +
            std::to_string(result_.groundContactsUndamaged) + " unhit " +
            std::to_string(result_.groundContactsUnhit);
    engine::debugLog(line);
    // A headless run of the scene ends with the duel.
    engine::Application::quit();
}

void VkDuelReferee::lateUpdate() {
    if (result_.finished || !first || !second) return;
    const float t = engine::Time::time() - startTime_;
    watch(*first, *second, firstWatch_, t);
    watch(*second, *first, secondWatch_, t);
    // Also ends a duel in which somebody went down without enough opponent damage for a kill; the
    // line then says "NO KILL".
    const bool someoneDown = firstWatch_.onGround || secondWatch_.onGround || first->totalDamage >= 100 ||
                             second->totalDamage >= 100 ||
                             first->currentAirState == VkAircraft::STATE_AIR_ONGROUND ||
                             second->currentAirState == VkAircraft::STATE_AIR_ONGROUND;
    if (result_.kill || someoneDown || t >= maxSeconds) finish(t);
}
