/*
 * Turns a list of trees into cached world matrices, calling a stored placing function on first
 * need and rebuilding when the object's transform changes.
 */
#include "engine/render/TreeInstances.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <utility>

#include "engine/core/Transform.hpp"

namespace engine {

void TreeInstances::setTrees(std::vector<Tree> trees) {
    trees_ = std::move(trees);
    place_ = nullptr;
    matrices_.clear();
    // No usable transform equals the zero matrix, so the next request rebuilds.
    matricesFor_ = Mat4(0);
}

void TreeInstances::setTreesPlacedBy(std::function<std::vector<Tree>()> place) {
    trees_.clear();
    place_ = std::move(place);
    matrices_.clear();
    matricesFor_ = Mat4(0);
}

const std::vector<TreeInstances::Tree>& TreeInstances::trees() const {
    // The function is taken out of place_ before it runs, so it runs once.
    if (place_) trees_ = std::exchange(place_, nullptr)();
    return trees_;
}

const std::vector<Mat4>& TreeInstances::worldMatrices() const {
    Mat4 base = transform().localToWorldMatrix();
    const std::vector<Tree>& all = trees();
    if (base != matricesFor_ || matrices_.size() != all.size()) {
        matrices_.clear();
        matrices_.reserve(all.size());
        for (const Tree& t : all) {
            // Points are scaled first, then turned, then moved.
            Mat4 m = glm::translate(base, t.position);
            m = glm::rotate(m, glm::radians(t.rotationDeg), Vec3(0, 1, 0));
            matrices_.push_back(glm::scale(m, Vec3(t.scale)));
        }
        matricesFor_ = base;
    }
    return matrices_;
}

} // namespace engine
