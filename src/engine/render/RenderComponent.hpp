#pragma once

#include <array>
#include <vector>

#include "engine/core/Component.hpp"

namespace engine {

class Scene;
class RenderLists;

/// The kinds of components the renderer draws.
enum class RenderKind { Camera, Light, Mesh, Terrain, Trees, Particles, Trail, Label, Overlay, Count };

/// Base of the renderer's components. While a component is enabled on an active object it is listed
/// in its scene's RenderLists (a scene service), so the renderer finds what to draw without walking every
/// object each frame.
class RenderComponent : public Component {
public:
    ~RenderComponent() override;
    RenderKind renderKind() const { return kind_; }

    void onEnable() final;
    void onDisable() final;

    /// The enabled components of one kind in `scene`, in the order they were enabled.
    static const std::vector<RenderComponent*>& listed(const Scene& scene, RenderKind kind);

protected:
    explicit RenderComponent(RenderKind kind) : kind_(kind) {}

private:
    void unlist();
    RenderKind kind_;
    RenderLists* listedIn_ = nullptr;
};

} // namespace engine
