/*
 * Turns two anchor points and a size factor into a rectangle's outline and shows only what falls
 * inside the visible rectangle. The start step creates four hidden lines on the parent canvas, and
 * each late update moves them and decides afresh which are shown. Without a canvas the line
 * pointers stay null and every draw call returns at once.
 */
#include "maps/VkMapImage.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/UiCanvas.hpp"
#include "engine/ui/UiLine.hpp"
#include "maps/VkMapController.hpp"

#include <algorithm>

void VkMapImage::start() {
    canvas_ = gameObject().getComponentInParent<engine::UiCanvas>();
    if (!canvas_) return;
    const char* names[] = {"topLine", "bottomLine", "leftLine", "rightLine"};
    engine::UiLine** lines[] = {&topLine, &bottomLine, &leftLine, &rightLine};
    for (int i = 0; i < 4; ++i) {
        engine::UiLine& l = canvas_->addLine(names[i]);
        l.points.assign(2, engine::Vec2(0.0f));
        l.width = 6.0f;
        l.continuous = true;
        l.color = engine::Vec4(1.0f, 1.0f, 0.0f, 1.0f);
        l.active = false;
        *lines[i] = &l;
    }
}

void VkMapImage::lateUpdate() {
    mafdiff = VkMapController::maf - 0.5f;
    if (canvas_) canvas_->sortingOrder = 0;
    // Half the anchor distance is the unit that the edge helpers scale. With _UL.x = 0, _LR.x =
    // 100 and mafdiff = 0, wx is 50 and the sides fall at 50 and 150; mafdiff = 0.5 moves them to
    // 25 and 175.
    const float wx = (_LR.x - _UL.x) * 0.5f;
    const float wy = (_UL.y - _LR.y) * 0.5f;
    drawTopLine(wx, wy);
    drawBottomLine(wx, wy);
    drawLeftLine(wx, wy);
    drawRightLine(wx, wy);
}

void VkMapImage::drawTopLine(float wx, float wy) {
    if (!topLine) return;
    // Hidden first, so that each early return below leaves the line hidden.
    topLine->active = false;
    const engine::Vec2 p0(std::max(xL(wx), _left), yT(wy));
    const engine::Vec2 p1(std::min(xR(wx), _right), yT(wy));
    topLine->points = {p0, p1};
    if (p0.x > _right || p0.y > _top || p0.y < _bottom) return;
    if (p1.x < _left) return;
    topLine->active = true;
}

void VkMapImage::drawBottomLine(float wx, float wy) {
    if (!bottomLine) return;
    bottomLine->active = false;
    const engine::Vec2 p0(std::max(xL(wx), _left), yB(wy));
    const engine::Vec2 p1(std::min(xR(wx), _right), yB(wy));
    bottomLine->points = {p0, p1};
    if (p0.x > _right || p0.y > _top || p0.y < _bottom) return;
    if (p1.x < _left) return;
    bottomLine->active = true;
}

void VkMapImage::drawVertical(engine::UiLine* line, float x, float wy) {
    if (!line) return;
    line->active = false;
    const engine::Vec2 p0(x, std::min(yT(wy), _top));
    const engine::Vec2 p1(x, std::max(yB(wy), _bottom));
    line->points = {p0, p1};
    // The clamps already keep p0.y at or below _top and p1.y at or above _bottom, so only the
    // opposite bounds are tested.
    if (p0.x < _left || p0.x > _right || p0.y < _bottom) return;
    if (p1.x > _right || p1.x < _left || p1.y > _top) return;
    line->active = true;
}

void VkMapImage::drawLeftLine(float wx, float wy) {
    drawVertical(leftLine, xL(wx), wy);
}

void VkMapImage::drawRightLine(float wx, float wy) {
    drawVertical(rightLine, xR(wx), wy);
}
