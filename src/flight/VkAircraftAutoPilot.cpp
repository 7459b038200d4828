/*
 * Connects an aircraft to the autopilot control laws. Both entry points copy the flight state into
 * a plain input record first, so the laws work on one snapshot per call. For a frame, the model's
 * controllers and a set of hooks are added, through which the laws ask for targets, traffic,
 * random numbers and logging. Other aircraft reach the laws as value copies, and only if they
 * share the scene, are enabled and are not being destroyed. A rotation the autopilot changed is
 * written back to the rigid body at the end.
 */
#include "flight/VkAircraftAutoPilot.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkFlightContext.hpp"

namespace {

// The id is the aircraft's own address, which the hooks below cast back to VkAircraft, so it must
// stay exactly that pointer type.
VkFightCandidate candidateOf(const VkAircraft& a) {
    VkFightCandidate c;
    c.id = &a;
    c.aircraftName = a.aircraftName;
    c.vkName = a.vkName;
    c.vkTeam = a.vkTeam;
    c.totalDamage = a.totalDamage;
    c.heightAboveTerrain = a.heightAboveTerrain;
    c.isAutoPilotFighter = a.isAutoPilotFighter;
    // The body's state wins over the transform. An aircraft without a body is still offered, as
    // one standing still with zero velocity.
    c.position = a.rigidBody ? a.rigidBody->position() : a.transform().position();
    c.velocity = a.rigidBody ? a.rigidBody->velocity() : engine::Vec3(0.0f);
    c.speed = a.speed;
    return c;
}

bool sameSceneAndLive(const VkAircraft& self, const VkAircraft& other) {
    return &other != &self && &other.scene() == &self.scene() && other.isActiveAndEnabled() &&
           !other.gameObject().destroyPending();
}

// The shared empty list lets this return a reference even while the aircraft has no flight
// context, which is the case before awake.
const std::vector<VkAircraft*>& sceneAircraft(const VkAircraft& a) {
    static const std::vector<VkAircraft*> none;
    return a.flightContext() ? a.flightContext()->aircraft : none;
}

} // namespace

VkAutoPilotInputs vkAutoPilotInputs(const VkAircraft& a) {
    VkAutoPilotInputs in;
    in.frameTime = engine::Time::deltaTime();
    in.nowMillis = engine::Time::wallMillis();
    in.pitch = a.pitch;
    in.roll = a.roll;
    in.yaw = a.yaw;
    in.speed = a.speed;
    in.vspeed = a.vspeed;
    in.aoa = a.aoa;
    in.rvelocity = a.rvelocity;
    in.heightAboveTerrain = a.heightAboveTerrain;
    in.aileronInput = a.aileronInput;
    in.elevatorInput = a.elevatorInput;
    in.throttleInput = a.throttleInput;
    in.position = a.rigidBody ? a.rigidBody->position() : a.transform().position();
    in.rotation = a.rigidBody ? a.rigidBody->rotation() : a.transform().rotation();
    in.velocity = a.rigidBody ? a.rigidBody->velocity() : engine::Vec3(0.0f);
    // Taken from the position just read, so the two agree. It is the world y, whereas
    // heightAboveTerrain is the stored result of the terrain probe.
    in.height = in.position.y;
    // Without a model these fields keep the record's defaults, so a mode can be selected before
    // the model exists.
    if (const VkAircraftModel* m = a.vkAircraftModel.get()) {
        in.engineStarted = m->engineStarted;
        in.stallAoa = m->stallAoa;
        in.stallSpeed = m->stallSpeed;
        in.cornerSpeed = m->cornerSpeed;
        in.maxSpeed = m->maxSpeed;
        in.gunneryPitch = m->gunneryPitch;
    }
    // A type with no entry keeps the default scaling of the input record.
    if (auto it = a.autoPilotSettings.find(a.aircraftName); it != a.autoPilotSettings.end()) {
        in.settingAileron = it->second.aileron;
        in.settingElevator = it->second.elevator;
    }
    in.aircraftName = a.aircraftName;
    in.vkName = a.vkName;
    in.vkTeam = a.vkTeam;
    in.isAutoPilotFighter = a.isAutoPilotFighter;
    return in;
}

std::vector<VkFightCandidate> vkFightCandidates(const VkAircraft& self) {
    std::vector<VkFightCandidate> out;
    // A scene may supply its own selection and order. Its entries are still filtered here and may
    // be null, while the plain scene list used otherwise must hold no null pointers.
    if (self.flightContext() && self.flightContext()->fightCandidates) {
        for (const VkAircraft* other : self.flightContext()->fightCandidates(self))
            if (other && sameSceneAndLive(self, *other)) out.push_back(candidateOf(*other));
        return out;
    }
    for (const VkAircraft* other : sceneAircraft(self))
        if (sameSceneAndLive(self, *other)) out.push_back(candidateOf(*other));
    return out;
}

void vkSetAutoPilot(VkAircraft& a, int ap) {
    VkAutoPilot::setAutoPilot(a, vkAutoPilotInputs(a), ap);
}

void vkRunAutoPilot(VkAircraft& a) {
    VkAircraftModel* m = a.vkAircraftModel.get();
    if (!m) return;
    // The traffic hook holds a reference to this snapshot, so it must outlive the autopilot object
    // created below.
    const VkAutoPilotInputs in = vkAutoPilotInputs(a);
    VkAutoPilotControllers ctl{&m->rollPid,
                               &m->pitchPid,
                               &m->heightPid,
                               &m->headingPid,
                               &m->throttlePid,
                               &a.gunsDistanceInterpolator,
                               &a.pitchFactorInterpolator};
    VkAutoPilotHooks hooks;
    hooks.candidates = [&a] { return vkFightCandidates(a); };
    // Asked for the target (and the traffic) every frame: looked up in the scene's list by identity.
    hooks.candidate = [&a](const void* id) -> std::optional<VkFightCandidate> {
        const VkFlightContext* context = a.flightContext();
        // The id may be left from an earlier frame, so it is checked against the scene's list
        // before the cast. Dereferencing first could touch an aircraft that has since been
        // destroyed.
        if (!context || !context->listsAircraft(id)) return std::nullopt;
        const auto& other = *static_cast<const VkAircraft*>(id);
        if (!sameSceneAndLive(a, other)) return std::nullopt;
        return candidateOf(other);
    };
    hooks.traffic = [&a, &in](float range) {
        std::vector<VkTraffic> out;
        // The transforms (synced after every physics step) sort out the far ones cheaply first.
        const float reach = range + 10.0f;
        // Distances are compared squared: a range of 200 gives a reach of 210 and a limit of
        // 44100. The result is not cut back to the range, so it can hold aircraft slightly beyond
        // it. The aircraft itself passes the distance test and is dropped by the next one.
        for (const VkAircraft* other : sceneAircraft(a)) {
            const engine::Vec3 apart = other->transform().position() - in.position;
            if (glm::dot(apart, apart) > reach * reach) continue;
            if (!sameSceneAndLive(a, *other) || !other->rigidBody) continue;
            out.push_back(VkTraffic{other, other->rigidBody->position(), other->rigidBody->velocity()});
        }
        return out;
    };
    // Candidates of this frame's search are live aircraft, so their identity is the aircraft itself.
    hooks.stampDistance = [](const void* id, float d) {
        // Writes to the other aircraft, not to the one searching; the const was only added when
        // its address was stored as an id.
        static_cast<VkAircraft*>(const_cast<void*>(id))->objectDistance = d;
    };
    hooks.rangeInt = [](int lo, int hi) { return engine::Random::range(lo, hi); };
    hooks.rangeFloat = [](float lo, float hi) { return engine::Random::range(lo, hi); };
    hooks.publishLog = [&a](const std::string& text) { a.OnMessage(a.gameObject(), "LOG", text); };
    // The fighter logic reports its choices every frame: debug level, off in a normal run's output.
    hooks.debugLog = [](const std::string& text) { engine::debugLog(engine::LogLevel::Debug, text); };

    VkAutoPilot autopilot(a, in, ctl, hooks);
    autopilot.frame();
    // Skipped when the frame left the rotation alone, so the physics keeps its own value.
    if (autopilot.bodyRotated() && a.rigidBody) a.rigidBody->setRotation(autopilot.bodyRotation());
}
