#pragma once

#include <memory>

#include "engine/core/Math.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Projection.hpp"
#include "engine/render/RenderComponent.hpp"
#include "engine/render/Texture.hpp"

namespace engine {

/// A view into the scene from its object's transform, looking along the object's forward axis.
/// The camera tagged "MainCamera" (or else the first one enabled) draws into the window; a camera
/// with a target texture draws into that texture instead, before the main camera.
class Camera : public RenderComponent {
public:
    Camera() : RenderComponent(RenderKind::Camera) {}

    /// Vertical field of view in degrees.
    float fieldOfView = 60;
    /// Nearest and farthest drawn distances in world units.
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    /// Half the view's height in world units when orthographic.
    float orthographicSize = 5;
    /// Order among cameras drawing into textures (lower first).
    int depth = 0;
    /// Clear to the sky, or to `backgroundColor`.
    bool drawSky = true;
    Color backgroundColor{0, 0, 0, 1};
    /// Fog on or off for what this camera draws.
    bool fog = true;
    /// When set, the camera draws into this texture (its size decides the picture's size).
    std::shared_ptr<RenderTexture> targetTexture;

    /// Pixel size of the picture this camera produced last (the window's or its texture's);
    /// 1280x720 before its first frame.
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    void setPixelSize(int width, int height);

    /// The camera's view for a picture of the given size.
    ViewSetup viewSetup(int width, int height) const;
    /// Screen position of a world point: x pixels from the left, y pixels from the bottom of the
    /// camera's picture, z the distance in front of the camera (negative behind it).
    Vec3 worldToScreenPoint(Vec3 world) const;
    /// Position in the view: (0,0) bottom left, (1,1) top right, z as in worldToScreenPoint.
    Vec3 worldToViewportPoint(Vec3 world) const;

    /// The camera that draws into the window for `scene`: the first enabled one tagged "MainCamera",
    /// else the first enabled one without a target texture; null when there is none.
    static Camera* main(const Scene& scene);

private:
    int pixelWidth_ = 1280;
    int pixelHeight_ = 720;
};

} // namespace engine
