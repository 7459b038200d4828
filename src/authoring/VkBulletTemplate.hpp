#pragma once

#include "engine/core/Template.hpp"

/// The machine-gun bullet every aircraft fires: a small trigger sphere on a light rigid body without
/// gravity, swept every step, carrying a VkBullitControl.
///
/// Mass 0.1 turns the gun's impulse of 20 into 200 units/s (about 1400 of the model's mph), so a
/// round crosses the AI's 120-unit gun range in 0.6 s, well inside its 1.5-2.5 s life.
const engine::Template& vkBulletTemplate();
