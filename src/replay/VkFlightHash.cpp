/*
 * Folds the state of a flight into one running 64-bit value. follow hooks addStep to a scene's
 * fixed steps, and addStep breaks counts, floats and integers into 32-bit words for mix. Each word
 * changes the value the next one starts from, so the order of the mix calls is part of the result.
 */
#include "replay/VkFlightHash.hpp"

#include <bit>
#include <cstdio>

#include "engine/core/Scene.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/model/VkAircraftModel.hpp"

void VkFlightHash::mix(std::uint32_t word) {
    for (int i = 0; i < 4; ++i) {
        // The lowest byte goes in first whatever the machine's byte order: 0x01020304 enters as
        // 04, 03, 02, 01.
        hash_ ^= (word >> (8 * i)) & 0xffu;
        hash_ *= 1099511628211ull;
    }
}

void VkFlightHash::mix(float value) {
    // The bits are hashed, not the numeric value, so 0.0f and -0.0f give different results.
    mix(std::bit_cast<std::uint32_t>(value));
}

void VkFlightHash::addStep(const engine::Scene& scene) {
    const std::vector<VkAircraft*> aircraft = scene.findObjectsOfType<VkAircraft>();
    // The count goes in even when it is zero, so an aircraft without a body still shows.
    mix(static_cast<std::uint32_t>(aircraft.size()));
    for (const VkAircraft* a : aircraft) {
        if (const engine::RigidBody* rb = a->rigidBody) {
            const engine::Vec3 p = rb->position();
            const engine::Quat q = rb->rotation();
            const engine::Vec3 v = rb->velocity();
            const engine::Vec3 w = rb->angularVelocity();
            for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z, w.x, w.y, w.z}) mix(f);
        }
        mix(static_cast<std::uint32_t>(a->totalDamage));
        mix(static_cast<std::uint32_t>(a->currentDmgState));
        if (const VkAircraftModel* m = a->vkAircraftModel.get()) {
            for (const auto& [part, amount] : m->damageMap) {
                mix(static_cast<std::uint32_t>(part));
                mix(static_cast<std::uint32_t>(amount));
            }
            mix(m->currentFuel);
            mix(static_cast<std::uint32_t>(m->currentAmmo));
        }
    }
    ++steps_;
}

namespace {
// Marks a scene whose steps already go into a hash.
struct FollowedByFlightHash : engine::SceneService {
    const VkFlightHash* hash = nullptr;
};
} // namespace

void VkFlightHash::follow(engine::Scene& scene) {
    FollowedByFlightHash& mark = scene.service<FollowedByFlightHash>();
    if (mark.hash == this) return;
    // Set before the observer is added; without the mark, repeated calls would hash every step
    // several times.
    mark.hash = this;
    scene.addFixedStepObserver([this, &scene] { addStep(scene); });
}

std::string VkFlightHash::hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string VkFlightHash::line() const {
    return "flight hash " + hex(hash_) + " after " + std::to_string(steps_) + " steps";
}
