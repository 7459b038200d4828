/*
 * Looks up a type's mass and drag in a fixed table and, when the tuning component starts, sets the
 * stored inertia on the object's rigid body if it has one.
 */
#include "authoring/VkAircraftBodySettings.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/physics/RigidBody.hpp"

#include <array>

namespace {
// Fitted values; see the header for how.
constexpr std::array<VkAircraftBodySetting, 9> SETTINGS = {{
    {"PUP_TRN", 358.0f, 0.1057f},
    {"PUP", 583.0f, 0.1694f},
    {"FOKE", 591.0f, 0.0986f},
    {"DH2", 703.0f, 0.1066f},
    {"ALBD3", 588.0f, 0.1411f},
    {"SE5A", 580.0f, 0.2573f},
    {"FOKD7", 583.0f, 0.2148f},
    {"CAMEL", 818.0f, 0.1680f},
    {"FOKDR1", 822.0f, 0.1368f},
}};
} // namespace

const VkAircraftBodySetting& vkAircraftBodySetting(std::string_view type) {
    for (const VkAircraftBodySetting& s : SETTINGS)
        if (type == s.type) return s;
    // The fallback relies on PUP_TRN being the first row.
    return SETTINGS[0];
}

void VkAircraftBodyTuning::start() {
    if (auto* rb = gameObject().getComponent<engine::RigidBody>()) rb->setInertiaTensor(inertia);
}
