#pragma once

#include "engine/core/Math.hpp"

namespace engine {
class Scene;
class Transform;
} // namespace engine
class VkAdvancedMapController;

/// Where the arena map sits: its window's centre and size in canvas units, and the size of the
/// whole map picture at zoom 1 (it spans the world's ±3766 metres).
struct VkArenaMapFrame {
    engine::Vec2 centre{640.0f, 360.0f};
    engine::Vec2 window{600.0f, 520.0f};
    float picture = 1250.0f;
};

/// Builds the arena map under `parent` (an object directly under a canvas, without a rectangle): a
/// clipping window "ArenaMapWindow" holding the picture "ArenaMapImage" (dragged and pinched), the
/// balloons' areas "obb01_1"..., the artillery "ar01_1"... and the anti-aircraft guns "aa01_1"...
/// with their labels, the airfields
/// "af01"... (a tap picks one), the player icons "ap00" (the player) and "ap01"..."ap20", the
/// mission-area outline, the buttons "+", "-" and "Centre" right of the window and the line under
/// it; and "AdvancedMapController" carrying the controller, which it returns.
VkAdvancedMapController& vkBuildArenaMap(engine::Scene& scene, engine::Transform& parent,
                                         const VkArenaMapFrame& frame);
