#pragma once

#include "engine/core/Math.hpp"
#include "engine/ui/RichText.hpp"
#include "engine/ui/UiRect.hpp"

#include <array>
#include <span>
#include <string_view>

namespace engine {

class Texture;

enum class TextAlign { Left, Center, Right };

/// What widgets draw with: a few primitives in canvas coordinates. The window's drawer maps them
/// to the screen; tests and benchmarks use painters that record or discard, so widget drawing
/// runs without a window.
class UiPainter {
public:
    virtual ~UiPainter() = default;

    virtual void fillQuad(const std::array<Vec2, 4>& corners, Vec4 color) = 0;
    void fillBox(const UiBox& box, Vec4 color) {
        fillQuad({box.min, Vec2(box.min.x, box.max.y), box.max, Vec2(box.max.x, box.min.y)}, color);
    }
    /// A picture over the quad (corners bottom-left, top-left, top-right, bottom-right); a null
    /// texture is a plain tinted quad.
    virtual void image(const std::array<Vec2, 4>& corners, const Texture* texture, Vec4 tint) = 0;
    virtual void circle(Vec2 center, float radius, Vec4 color, bool filled, float thickness = 1.0f) = 0;
    /// Connected segments through `points`; `closed` joins the last point to the first.
    virtual void polyline(std::span<const Vec2> points, Vec4 color, float width, bool closed = false) = 0;
    void line(Vec2 a, Vec2 b, Vec4 color, float width) {
        const Vec2 pts[2] = {a, b};
        polyline(pts, color, width);
    }
    /// Styled runs laid out in `box`: lines break at '\n', and a line wider than the box wraps at spaces.
    /// Lines start at the top of the box.
    virtual void text(const UiBox& box, std::span<const TextRun> runs, float fontSize, TextAlign align) = 0;
    /// Only draws inside `box` until the matching popClip.
    virtual void pushClip(const UiBox& box) = 0;
    virtual void popClip() = 0;
};

} // namespace engine
