/*
 * Turns a camera description into GL view and projection matrices, and carries world points
 * through both to pixel positions.
 */
#include "engine/render/Projection.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

glm::mat4 viewMatrix(const ViewSetup& view) {
    glm::mat4 cameraToWorld = glm::translate(glm::mat4(1), view.position) * glm::mat4_cast(view.rotation);
    glm::mat4 mirrorZ = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1));
    // The mirror applies last, in camera space: a point 10 units ahead ends at z = -10, where GL
    // looks.
    return mirrorZ * glm::inverse(cameraToWorld);
}

glm::mat4 projectionMatrix(const ViewSetup& view) {
    if (view.orthographic) {
        float h = view.orthographicSize, w = h * view.aspect();
        return glm::ortho(-w, w, -h, h, view.nearClip, view.farClip);
    }
    return glm::perspective(glm::radians(view.fieldOfView), view.aspect(), view.nearClip, view.farClip);
}

std::optional<glm::vec2> worldToScreen(const ViewSetup& view, glm::vec3 world) {
    glm::vec4 clip = viewProjectionMatrix(view) * glm::vec4(world, 1);
    // Checked before dividing by w, which for perspective is the distance ahead of the camera.
    if (clip.w <= 0) return std::nullopt;
    glm::vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    // NDC y points up but image rows run down, hence the flip: in 1280x720, (0, 0) maps to (640,
    // 360) and y = 1 to row 0.
    return glm::vec2((ndc.x * 0.5f + 0.5f) * view.width, (0.5f - ndc.y * 0.5f) * view.height);
}

} // namespace engine
