#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/RenderComponent.hpp"

namespace engine {

/// Many copies of one tree mesh placed over the terrain, drawn as one instanced batch; trees farther
/// from the camera than `drawDistance` (measured horizontally) are left out.
class TreeInstances : public RenderComponent {
public:
    struct Tree {
        /// Position relative to the object, in world units.
        Vec3 position;
        float scale = 1;
        /// Turn about the vertical axis in degrees.
        float rotationDeg = 0;
    };

    TreeInstances() : RenderComponent(RenderKind::Trees) {}
    TreeInstances(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat)
        : RenderComponent(RenderKind::Trees), mesh(std::move(m)), material(std::move(mat)) {}

    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    float drawDistance = 600;

    void setTrees(std::vector<Tree> trees);
    /// The same, with the trees placed by `place` when they are first needed (drawn or asked for):
    /// a scene that is never drawn never places them.
    void setTreesPlacedBy(std::function<std::vector<Tree>()> place);
    const std::vector<Tree>& trees() const;
    /// World matrices of the trees for the object's current transform (kept until it moves).
    const std::vector<Mat4>& worldMatrices() const;

private:
    mutable std::vector<Tree> trees_;
    mutable std::function<std::vector<Tree>()> place_;
    mutable std::vector<Mat4> matrices_;
    mutable Mat4 matricesFor_{0};
};

} // namespace engine
