/*
 * Adds one line to the canvas, given or found among the parents, and keeps a pointer to it, which
 * stays null without a canvas.
 */
#include "world/VkMissionArea.hpp"

#include "engine/ui/UiCanvas.hpp"
#include "engine/ui/UiLine.hpp"
#include "engine/ui/UiRect.hpp"

void VkMissionArea::start() {
    if (!canvas) canvas = gameObject().getComponentInParent<engine::UiCanvas>();
    if (!canvas) return;
    line = &canvas->addLine("Line");
    line->width = 6.0f;
    line->continuous = true;
    line->points.assign(5, engine::Vec2(0.0f));
    line->color = engine::Vec4(1.0f, 1.0f, 0.0f, 80.0f / 255.0f);
    line->mask = mask;
}
