#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/ui/UiLine.hpp"
#include "engine/ui/UiRect.hpp"

#include <list>
#include <string_view>

namespace engine {

/// The root of a user interface: its object's children with a UiRect are laid out in the canvas,
/// which is the 1280x720 reference canvas grown to the window's shape (see UiSystem). Canvases
/// draw in ascending `sortingOrder`, those of equal order in the scene's object order; each draws
/// its widgets depth-first (children over parents, later siblings over earlier ones) and then its lines.
/// The scene's first canvas also drives UiSystem::main() once a frame, at its update.
class UiCanvas : public Component {
public:
    void awake() override;
    void update() override;
    void onDestroy() override;

    static constexpr Vec2 kReferenceSize{1280.0f, 720.0f};

    int sortingOrder = 0;

    /// Canvas size in canvas units; UiSystem sets it from the window each frame.
    Vec2 size() const { return size_; }
    /// Also resets the safe area to the whole canvas.
    void setSize(Vec2 size) {
        size_ = size;
        safe_ = box();
    }
    UiBox box() const { return {Vec2(0.0f), size_}; }
    /// The part of the canvas clear of the screen's cut-outs and rounded edges, never smaller than
    /// the reference canvas; elements anchored to an edge stay inside it.
    UiBox safeBox() const { return safe_; }
    void setSafeBox(const UiBox& safe) { safe_ = safe; }

    /// A new line with that name (names need not be unique; `line` finds the first).
    UiLine& addLine(std::string name);
    UiLine* line(std::string_view name);
    /// Removes `line`; a line that is not on this canvas is ignored.
    void removeLine(const UiLine& line);
    /// In creation order; stable addresses.
    const std::list<UiLine>& lines() const { return lines_; }

private:
    Vec2 size_ = kReferenceSize;
    UiBox safe_{Vec2(0.0f), kReferenceSize};
    std::list<UiLine> lines_;
};

} // namespace engine
