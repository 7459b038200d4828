/*
 * Turns a scene into pictures in two steps: collect() copies what a camera needs into a DrawList
 * without touching GL, then the backend draws that list. render() does this for the cameras with
 * target textures first and the main camera last, and keeps the draw call count of the whole
 * frame. One list is reused for all cameras, so each must be drawn before the next is collected.
 * The remaining methods pass requests on to the backend.
 */
#include "engine/render/Renderer.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/GlBackend.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/ScreenOverlay.hpp"
#include "engine/render/TerrainTile.hpp"
#include "engine/render/TextLabel.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "engine/render/TreeInstances.hpp"

namespace engine {

namespace {

// Visits the active components of one kind. The cast is unchecked, so `kind` must be the one that
// T registers under.
template <class T, class Fn> void forEach(const Scene& scene, RenderKind kind, Fn&& fn) {
    for (RenderComponent* c : RenderComponent::listed(scene, kind))
        if (c->isActiveAndEnabled()) fn(*static_cast<T*>(c));
}

} // namespace

Renderer::Renderer(bool gles) : backend_(std::make_unique<GlBackend>(gles)) {}
// Defined here because the header only declares GlBackend, and unique_ptr needs the full type to
// delete it.
Renderer::~Renderer() = default;

bool Renderer::ok() const {
    return backend_->ok();
}
std::string Renderer::error() const {
    return backend_->error();
}

std::string Renderer::contextVersion() const {
    return backend_->contextVersion();
}

void Renderer::setWindowSize(int width, int height) {
    // A minimised window may report 0 x 0; at least one pixel each way keeps the aspect ratio
    // finite.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void Renderer::collect(const Scene& scene, const Camera& camera, int width, int height, DrawList& out) {
    out.clearItems();
    out.view = camera.viewSetup(width, height);
    out.drawSky = camera.drawSky;
    out.background = camera.backgroundColor;
    out.settings = RenderSettings::current();
    // Fog needs the consent of both the settings and the camera. Only the list's copy changes, so
    // other cameras are unaffected.
    out.settings.fog = out.settings.fog && camera.fog;
    out.hasSun = false;
    forEach<Light>(scene, RenderKind::Light, [&](Light& light) {
        // The first active light becomes the sun. This return leaves only the lambda, so later
        // lights are still visited but ignored.
        if (out.hasSun) return;
        out.hasSun = true;
        out.sunDirection = light.transform().forward();
        out.sunColor = light.color;
        out.sunIntensity = light.intensity;
    });

    const Vec3 eye = out.view.position;
    const float far = out.view.farClip;
    forEach<MeshRenderer>(scene, RenderKind::Mesh, [&](MeshRenderer& r) {
        // The list holds raw pointers and owns nothing: the meshes and materials must outlive the
        // draw.
        if (r.mesh && r.material)
            out.meshes.push_back({r.mesh.get(), r.material.get(), r.transform().localToWorldMatrix()});
    });
    forEach<TerrainTile>(scene, RenderKind::Terrain, [&](TerrainTile& t) {
        // Asking for the mesh rebuilds it here if the heights have changed since the last time.
        out.meshes.push_back({&t.mesh(), &t.material(), t.transform().localToWorldMatrix()});
    });
    forEach<TreeInstances>(scene, RenderKind::Trees, [&](TreeInstances& trees) {
        if (!trees.mesh || !trees.material) return;
        const float reach = std::min(trees.drawDistance, far);
        const float reach2 = reach * reach;
        for (const Mat4& m : trees.worldMatrices()) {
            // Distance is measured on the ground plane, so the camera's height doesn't count.
            // Squares spare a root per tree: with a reach of 500, a tree 300 and 400 away gives
            // 250000 and is just kept.
            float dx = m[3].x - eye.x, dz = m[3].z - eye.z;
            if (dx * dx + dz * dz <= reach2)
                out.meshes.push_back({trees.mesh.get(), trees.material.get(), m});
        }
    });
    forEach<ParticleSystem>(scene, RenderKind::Particles, [&](ParticleSystem& ps) {
        auto& target = ps.blend == ParticleSystem::Blend::Additive ? out.glowingSprites : out.sprites;
        for (const ParticleSystem::Particle& p : ps.particles()) {
            Color c = ps.colorOf(p);
            // Alpha this low is less than one step of an 8-bit channel (1/255 is about 0.0039), so
            // the sprite would not show.
            if (c.a <= 0.003f) continue;
            target.push_back({ps.worldPositionOf(p), ps.sizeOf(p), c, p.rotationDeg});
        }
    });
    forEach<TrailRenderer>(scene, RenderKind::Trail, [&](TrailRenderer& trail) {
        const auto& points = trail.points();
        // Also keeps points.back() below valid.
        if (points.empty()) return;
        DrawList::Trail t;
        t.startWidth = trail.startWidth;
        t.endWidth = trail.endWidth;
        t.startColor = trail.startColor;
        t.endColor = trail.endColor;
        const float now = Time::time();
        Vec3 head = trail.transform().position();
        for (const auto& p : points) {
            t.points.push_back(p.position);
            // Age runs from 0 (new) to 1 (expired): with a trail time of 2, a point born half a
            // second ago gets 0.25. A time of zero or less skips the division.
            t.age.push_back(trail.time > 0 ? std::clamp((now - p.bornAt) / trail.time, 0.0f, 1.0f) : 0.0f);
        }
        // Joins the ribbon to the object's present position, unless the newest point is already
        // there, which would add a segment without length. This must come before the reversal,
        // while the newest end is still at the back.
        if (glm::length(head - points.back().position) > 1e-4f && trail.emitting) {
            t.points.push_back(head);
            t.age.push_back(0);
        }
        // Oldest first in the component, newest first for the ribbon's start values.
        std::reverse(t.points.begin(), t.points.end());
        // Both arrays are reversed so that each age stays with its point.
        std::reverse(t.age.begin(), t.age.end());
        out.trails.push_back(std::move(t));
    });
    forEach<TextLabel>(scene, RenderKind::Label, [&](TextLabel& label) {
        if (label.text.empty()) return;
        // Scale carries into the text height: size 0.7 on an object scaled by 2 gives 1.4.
        float height = label.characterSize * label.transform().lossyScale().y;
        out.texts.push_back({label.text, label.transform().position(), height, label.color});
    });
    forEach<ScreenOverlay>(scene, RenderKind::Overlay, [&](ScreenOverlay& overlay) {
        out.overlays.push_back({overlay.texture.get(), overlay.color});
    });
}

void Renderer::renderCamera(Scene& scene, Camera& camera) {
    const RenderTexture* target = camera.targetTexture.get();
    int w = target ? target->width() : width_;
    int h = target ? target->height() : height_;
    camera.setPixelSize(w, h);
    collect(scene, camera, w, h, list_);
    // Overlays belong to the window, so they are kept out of pictures drawn into textures.
    if (target) list_.overlays.clear();
    backend_->draw(list_, target);
}

void Renderer::render(Scene& scene) {
    // The count covers all cameras of the frame, so it is reset once here and read after the last
    // draw.
    backend_->resetStats();
    std::vector<Camera*> offscreen;
    forEach<Camera>(scene, RenderKind::Camera, [&](Camera& c) {
        if (c.targetTexture) offscreen.push_back(&c);
    });
    // Stable, so cameras of equal depth keep the order in which they are listed. Running them
    // before the main camera lets it show their finished textures.
    std::stable_sort(offscreen.begin(), offscreen.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (Camera* c : offscreen) renderCamera(scene, *c);
    if (Camera* main = Camera::main(scene)) {
        renderCamera(scene, *main);
    } else {
        // No camera: a plain dark picture rather than whatever the buffer held.
        list_.clearItems();
        // No camera fills in the view here, so the size is set by hand.
        list_.view.width = width_;
        list_.view.height = height_;
        list_.drawSky = false;
        list_.background = Color(0, 0, 0, 1);
        backend_->draw(list_, nullptr);
    }
    lastDrawCalls_ = backend_->drawCalls();
}

Image Renderer::captureWindow() {
    // Null stands for the window instead of a render texture, as in draw().
    return backend_->readPixels(nullptr, width_, height_);
}

void Renderer::keepWindowPicture() {
    backend_->keepWindowPicture(width_, height_);
}
Image Renderer::keptWindowPicture() {
    return backend_->readKeptPicture();
}

std::uintptr_t Renderer::textureHandle(const Texture& texture) {
    return backend_->textureName(texture);
}

Image Renderer::readPixels(const RenderTexture& texture) {
    return backend_->readPixels(&texture, texture.width(), texture.height());
}

} // namespace engine
