#pragma once

#include <memory>

#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/RenderComponent.hpp"

namespace engine {

/// Draws a mesh with a material at its object's transform. Many renderers may share one mesh and
/// material; those are drawn together in one call.
class MeshRenderer : public RenderComponent {
public:
    MeshRenderer() : RenderComponent(RenderKind::Mesh) {}
    MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat)
        : RenderComponent(RenderKind::Mesh), mesh(std::move(m)), material(std::move(mat)) {}

    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
};

} // namespace engine
