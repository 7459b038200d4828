/*
 * Builds a camera's view from its transform and settings, projects world points through it, and
 * picks the camera that draws the window.
 */
#include "engine/render/Camera.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"

namespace engine {

void Camera::setPixelSize(int width, int height) {
    pixelWidth_ = width > 0 ? width : 1;
    pixelHeight_ = height > 0 ? height : 1;
}

ViewSetup Camera::viewSetup(int width, int height) const {
    ViewSetup view;
    view.position = transform().position();
    view.rotation = transform().rotation();
    view.fieldOfView = fieldOfView;
    view.nearClip = nearClipPlane;
    view.farClip = farClipPlane;
    view.orthographic = orthographic;
    view.orthographicSize = orthographicSize;
    view.width = width;
    view.height = height;
    return view;
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
    ViewSetup view = viewSetup(pixelWidth_, pixelHeight_);
    glm::vec4 clip = viewProjectionMatrix(view) * glm::vec4(world, 1);
    // Taken along the view axis and not from clip.z, so it is a distance in world units.
    float ahead = glm::dot(world - view.position, view.rotation * Vec3(0, 0, 1));
    // In perspective a point level with the eye has w = 0, and this keeps the division finite.
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return Vec3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, ahead);
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    Vec3 v = worldToViewportPoint(world);
    return Vec3(v.x * pixelWidth_, v.y * pixelHeight_, v.z);
}

Camera* Camera::main(const Scene& scene) {
    Camera* fallback = nullptr;
    for (RenderComponent* c : listed(scene, RenderKind::Camera)) {
        auto* camera = static_cast<Camera*>(c);
        if (camera->targetTexture) continue;
        if (camera->gameObject().compareTag("MainCamera")) return camera;
        // Remembered but not returned yet, as a tagged camera may still follow in the list.
        if (!fallback) fallback = camera;
    }
    return fallback;
}

} // namespace engine
