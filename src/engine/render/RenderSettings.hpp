#pragma once

#include <glm/vec4.hpp>

namespace engine {

/// The look of the world that is not tied to an object: fog, ambient light and the sky's colours.
/// One set for the running game (scenes set it when they start); distances in world units.
struct RenderSettings {
    bool fog = true;
    /// Linear fog: no fog nearer than fogStart, only fog colour beyond fogEnd.
    float fogStart = 600;
    float fogEnd = 2400;
    glm::vec4 fogColor{0.7019608f, 0.69803923f, 0.89411765f, 1};
    /// Light that reaches every surface regardless of the sun.
    glm::vec4 ambientLight{0.42f, 0.42f, 0.46f, 1};
    /// The sky straight up; towards the horizon it blends into the fog colour (or skyHorizon without fog).
    glm::vec4 skyZenith{0.30f, 0.45f, 0.78f, 1};
    glm::vec4 skyHorizon{0.72f, 0.76f, 0.86f, 1};
    /// Draw the sun's disc in the sky where the directional light comes from.
    bool sunDisc = true;

    /// The settings the renderer uses.
    static RenderSettings& current();
};

} // namespace engine
