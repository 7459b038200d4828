#pragma once

#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/Projection.hpp"
#include "engine/render/RenderSettings.hpp"

namespace engine {

/// One frame's worth of things to draw for one camera, collected from the scene's components.
/// The GL backend turns it into batched draw calls; it holds plain pointers that live for the frame.
struct DrawList {
    struct MeshItem {
        const Mesh* mesh;
        const Material* material;
        glm::mat4 model;
    };
    /// A camera-facing square; `size` is its half width in world units.
    struct Sprite {
        glm::vec3 position;
        float size;
        Color color;
        float rotationDeg = 0;
    };
    /// A ribbon through points, oldest first; t runs 0 (newest) .. 1 (oldest) along it.
    struct Trail {
        std::vector<glm::vec3> points;
        std::vector<float> age;
        float startWidth = 0.1f, endWidth = 0.1f;
        Color startColor{1}, endColor{1, 1, 1, 0};
    };
    struct Text {
        std::string text;
        glm::vec3 position;
        /// Height of a capital letter in world units.
        float height;
        Color color;
    };
    struct Overlay {
        const Texture* texture;
        Color color;
    };

    ViewSetup view;
    /// Clear to the sky, or to `background` (render textures, map captures).
    bool drawSky = true;
    Color background{0, 0, 0, 1};
    RenderSettings settings;
    bool hasSun = false;
    /// Direction the sunlight travels (from the sun towards the ground), unit length.
    glm::vec3 sunDirection{0, -1, 0};
    Color sunColor{1, 0.96f, 0.88f, 1};
    float sunIntensity = 1;

    std::vector<MeshItem> meshes;
    std::vector<Sprite> sprites;        ///< alpha-blended (smoke, dust, clouds)
    std::vector<Sprite> glowingSprites; ///< additive (fire, explosions)
    std::vector<Trail> trails;
    std::vector<Text> texts;
    std::vector<Overlay> overlays;

    void clearItems() {
        meshes.clear();
        sprites.clear();
        glowingSprites.clear();
        trails.clear();
        texts.clear();
        overlays.clear();
    }
};

} // namespace engine
