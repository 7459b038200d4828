#pragma once

#include "engine/core/Template.hpp"

#include <string_view>

namespace engine {
class GameObject;
}

/// The physical template of an aircraft type ("PUP_TRN" ... "FOKDR1"; any other name gives the
/// trainer): the type's VkAircraft on a rigid body with its centre-of-gravity marker, two wheels
/// (sphere colliders, each with a dust child) and a tail skid, the five hit-zone triggers
/// "ac_pwing", "ac_swing", "ac_tail", "ac_body", "ac_engine", the main "aircraft" trigger, the gun
/// points "Gun1" and "Gun2" (Gun2 inactive on single-gun types), and the named presentation
/// children as empty objects for the visual model to fill.
const engine::Template& vkAircraftTemplate(std::string_view type);

/// Builds that tree under `root` (the template's builder).
void buildVkAircraft(engine::GameObject& root, std::string_view type);

/// Body-frame geometry the scenes may rely on.
struct VkAircraftGeometry {
    /// Height of the aircraft's origin above flat ground when it rests on its wheels and skid.
    static constexpr float RESTING_HEIGHT = 0.8f;
};
