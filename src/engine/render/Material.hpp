#pragma once

#include <memory>

#include <glm/vec4.hpp>

#include "engine/render/Texture.hpp"

namespace engine {

using Color = glm::vec4;

/// How a surface looks: a colour multiplied with the vertex colours and an optional texture.
struct Material {
    Color color{1, 1, 1, 1};
    std::shared_ptr<Texture> texture;
    /// Ignore the sun and ambient light (signs, markings that must read the same at any time of day).
    bool unlit = false;
    /// Pixels whose alpha is below one half are not drawn (leaves, cut-out markings).
    bool alphaCutout = false;
    /// Draw both sides of each triangle (thin wings, flags).
    bool doubleSided = false;
    /// Fog applies to this surface (off for things that must stay visible through fog).
    bool fog = true;

    static std::shared_ptr<Material> colored(Color color) {
        auto m = std::make_shared<Material>();
        m->color = color;
        return m;
    }
    static std::shared_ptr<Material> textured(std::shared_ptr<Texture> texture) {
        auto m = std::make_shared<Material>();
        m->texture = std::move(texture);
        return m;
    }
};

} // namespace engine
