#include "engine/render/TreeInstances.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Transform.hpp"

namespace engine {

void TreeInstances::setTrees(std::vector<Tree> trees) {
    trees_ = std::move(trees);
    matrices_.clear();
    matricesFor_ = Mat4(0);
}

const std::vector<Mat4>& TreeInstances::worldMatrices() const {
    Mat4 base = transform().localToWorldMatrix();
    if (base != matricesFor_ || matrices_.size() != trees_.size()) {
        matrices_.clear();
        matrices_.reserve(trees_.size());
        for (const Tree& t : trees_) {
            Mat4 m = glm::translate(base, t.position);
            m = glm::rotate(m, glm::radians(t.rotationDeg), Vec3(0, 1, 0));
            matrices_.push_back(glm::scale(m, Vec3(t.scale)));
        }
        matricesFor_ = base;
    }
    return matrices_;
}

} // namespace engine
