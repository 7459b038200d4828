/*
 * Tracks the pointers pressed on a map and turns their moves into drag or pinch callbacks, and
 * paints two kinds of map mark. A press stores a position, each drag compares the new position
 * with the stored one and replaces it, and a release forgets it. The number of stored pointers
 * picks the callback.
 */
#include "maps/VkMapPointerSurface.hpp"

#include "engine/ui/UiPainter.hpp"
#include "engine/ui/UiSystem.hpp"

#include <glm/geometric.hpp>

void VkMapPointerSurface::onPointerDown(const engine::UiPointer& pointer) {
    pointers_[pointer.id] = pointer.position;
}

void VkMapPointerSurface::onPointerDrag(const engine::UiPointer& pointer) {
    auto it = pointers_.find(pointer.id);
    if (it == pointers_.end()) return;
    const engine::Vec2 before = it->second;
    // Only the pointer of this event moves; the other counts at its last stored position. When
    // both fingers move, each event reports its own share of the change.
    if (pointers_.size() == 2) {
        const engine::Vec2 other = pointers_.begin()->first == pointer.id
                                       ? std::next(pointers_.begin())->second
                                       : pointers_.begin()->second;
        const float scale = engine::UiSystem::main().scale();
        const float was = glm::distance(before, other) * scale;
        const float now = glm::distance(pointer.position, other) * scale;
        it->second = pointer.position;
        if (onPinch) onPinch(now - was);
        return;
    }
    // With three or more pointers nothing is reported, but the position is still stored, so a
    // later drag does not start with a jump.
    it->second = pointer.position;
    if (pointers_.size() == 1 && onDrag) onDrag(pointer.position - before);
}

void VkMapPointerSurface::onPointerUp(const engine::UiPointer& pointer, bool) {
    pointers_.erase(pointer.id);
}

void VkMapDisc::paint(engine::UiPainter& painter, const engine::UiRect& rect) {
    if (color.a <= 0.0f) return;
    const engine::UiBox box = rect.box();
    painter.circle(box.center(), box.size().x * 0.5f, color, true);
}

void VkMapGunMark::paint(engine::UiPainter& painter, const engine::UiRect& rect) {
    if (color.a <= 0.0f) return;
    const engine::UiBox b = rect.box();
    const engine::Vec2 top(b.center().x, b.max.y);
    // The repeated top point collapses the quad into a triangle.
    painter.fillQuad({b.min, top, top, engine::Vec2(b.max.x, b.min.y)}, color);
    if (!destroyed) return;
    const engine::Vec4 cross(0.85f, 0.1f, 0.05f, color.a);
    const engine::Vec2 out = b.size() * 0.25f;
    painter.line(b.min - out, b.max + out, cross, 2.0f);
    painter.line(engine::Vec2(b.min.x, b.max.y) + engine::Vec2(-out.x, out.y),
                 engine::Vec2(b.max.x, b.min.y) + engine::Vec2(out.x, -out.y), cross, 2.0f);
}
