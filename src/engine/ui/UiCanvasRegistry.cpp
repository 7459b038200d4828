/*
 * Holds non-owning pointers to a scene's canvases and tells which are active and in what order
 * they draw. `drawOrder` narrows and re-sorts the result of `active`, and the static forms first
 * look up the scene's registry. Each query builds a new vector, so later changes do not reach a
 * list already handed out.
 */
#include "engine/ui/UiCanvasRegistry.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/UiCanvas.hpp"

#include <algorithm>

namespace engine {

void UiCanvasRegistry::add(UiCanvas& canvas) {
    // Adding a canvas twice has no effect, so it cannot be listed twice.
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.push_back(&canvas);
}

void UiCanvasRegistry::remove(const UiCanvas& canvas) {
    std::erase(canvases_, &canvas);
}

std::vector<UiCanvas*> UiCanvasRegistry::active() const {
    std::vector<UiCanvas*> out;
    for (UiCanvas* c : canvases_)
        if (c->gameObject().activeInHierarchy()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const UiCanvas* a, const UiCanvas* b) {
        return a->gameObject().creationOrder() < b->gameObject().creationOrder();
    });
    return out;
}

std::vector<UiCanvas*> UiCanvasRegistry::drawOrder() const {
    std::vector<UiCanvas*> out = active();
    std::erase_if(out, [](const UiCanvas* c) { return !c->enabled(); });
    // The sort must be stable to keep creation order on ties: A, B, C with orders 1, 0, 0 become
    // B, C, A.
    std::stable_sort(out.begin(), out.end(),
                     [](const UiCanvas* a, const UiCanvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

std::vector<UiCanvas*> UiCanvasRegistry::activeIn(const Scene& scene) {
    const auto* registry = scene.findService<UiCanvasRegistry>();
    return registry ? registry->active() : std::vector<UiCanvas*>{};
}

std::vector<UiCanvas*> UiCanvasRegistry::drawOrderIn(const Scene& scene) {
    const auto* registry = scene.findService<UiCanvasRegistry>();
    return registry ? registry->drawOrder() : std::vector<UiCanvas*>{};
}

} // namespace engine
