#pragma once

#include "engine/core/Template.hpp"

/// What a round shows where it strikes: a burst of hot sparks, a puff of dust, and scraps of
/// fabric and splinters that tumble away. Used for hits on aircraft, ground targets and the ground.
const engine::Template& vkBulletHitTemplate();

/// The short yellow-white flash at the muzzle when a round leaves the gun.
const engine::Template& vkMuzzleFlashTemplate();
