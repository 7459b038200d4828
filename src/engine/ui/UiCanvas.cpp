/*
 * Keeps a canvas in its scene's registry from waking to destruction, passes its frame update on to
 * the shared UiSystem and holds its named lines.
 */
#include "engine/ui/UiCanvas.hpp"

#include "engine/core/Scene.hpp"
#include "engine/ui/UiCanvasRegistry.hpp"
#include "engine/ui/UiSystem.hpp"

namespace engine {

void UiCanvas::awake() {
    scene().service<UiCanvasRegistry>().add(*this);
}

void UiCanvas::onDestroy() {
    if (auto* registry = scene().findService<UiCanvasRegistry>()) registry->remove(*this);
}

void UiCanvas::update() {
    UiSystem::main().updateOncePerFrame(scene());
}

UiLine& UiCanvas::addLine(std::string name) {
    lines_.emplace_back();
    lines_.back().name = std::move(name);
    return lines_.back();
}

UiLine* UiCanvas::line(std::string_view name) {
    for (UiLine& l : lines_)
        if (l.name == name) return &l;
    return nullptr;
}

void UiCanvas::removeLine(const UiLine& line) {
    // Compares addresses, not names, so another line of the same name stays.
    lines_.remove_if([&](const UiLine& l) { return &l == &line; });
}

} // namespace engine
