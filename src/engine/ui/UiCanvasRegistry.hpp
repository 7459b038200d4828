#pragma once

#include "engine/core/Scene.hpp"

#include <vector>

namespace engine {

class UiCanvas;

/// The canvases of one scene, so that laying out and drawing the user interface never searches the
/// scene's objects. A canvas joins when it wakes and leaves when it is destroyed; whether it is
/// active and enabled is read at each query.
class UiCanvasRegistry : public SceneService {
public:
    void add(UiCanvas& canvas);
    void remove(const UiCanvas& canvas);

    /// Every registered canvas, in the order they woke.
    const std::vector<UiCanvas*>& all() const { return canvases_; }
    /// Canvases on active objects, in the scene's creation order (those on one object in the order
    /// they woke).
    std::vector<UiCanvas*> active() const;
    /// As `active`, only the enabled ones, sorted by `sortingOrder` (ties keep creation order).
    std::vector<UiCanvas*> drawOrder() const;

    /// The registry of `scene`'s canvases; empty when it has none.
    static std::vector<UiCanvas*> activeIn(const Scene& scene);
    static std::vector<UiCanvas*> drawOrderIn(const Scene& scene);

private:
    std::vector<UiCanvas*> canvases_;
};

} // namespace engine
