#pragma once

#include "engine/core/Math.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"

namespace engine {

class Scene;

/// "RenderPreviewScene": a small scene that shows what the renderer draws — a hilly terrain tile with
/// fields and a grass strip, trees, sky with sun, fog, three biplane-shaped box models in flight near
/// the camera, a name tag, clouds, smoke and a tracer. Registered by registerRenderPreviewScene().
void registerRenderPreviewScene();
void buildRenderPreviewScene(Scene& scene);

/// A biplane silhouette made of boxes, about 6 units long and 8 wide, nose along +z.
Mesh previewBiplaneMesh(Color body, Color wings);

} // namespace engine
