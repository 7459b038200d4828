#pragma once

namespace engine {

class Scene;

/// "RenderStressScene": the load of a full flight for measuring the renderer — 24 aircraft of nine
/// types (eight parts each, each aircraft with its own colour), their name tags, 70 cloud groups,
/// one surrounding and 4 x 4 detail terrain tiles over +-3766 units, and 2000 trees.
void registerRenderStressScene();
/// `leaveOut` may name parts to skip ("terrain,trees,aircraft,clouds,labels"), to see what each costs.
void buildRenderStressScene(Scene& scene, const char* leaveOut = nullptr);

} // namespace engine
