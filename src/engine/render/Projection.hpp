#pragma once

#include <optional>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// Where a camera is and what it sees. Position and rotation are in the game's left-handed world
/// (x right, y up, z forward); the camera looks along its forward axis.
struct ViewSetup {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    /// Vertical field of view in degrees (perspective cameras).
    float fieldOfView = 60;
    float nearClip = 0.3f;
    float farClip = 1000;
    bool orthographic = false;
    /// Half the view's height in world units (orthographic cameras).
    float orthographicSize = 5;
    /// Target size in pixels.
    int width = 1280;
    int height = 720;

    float aspect() const {
        return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    }
};

/// The one place where the left-handed world meets GL's right-handed eye space: the view matrix
/// mirrors the camera's forward axis onto GL's -z, so x stays right and y stays up on screen.
glm::mat4 viewMatrix(const ViewSetup& view);
/// GL clip-space projection (depth -1..1) of the view.
glm::mat4 projectionMatrix(const ViewSetup& view);
inline glm::mat4 viewProjectionMatrix(const ViewSetup& view) {
    return projectionMatrix(view) * viewMatrix(view);
}

/// Pixel position of a world point in the view's picture (x to the right, y down from the top row,
/// as in a saved image), or nothing when the point is behind the camera.
std::optional<glm::vec2> worldToScreen(const ViewSetup& view, glm::vec3 world);

} // namespace engine
