#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"

namespace engine {
class UiCanvas;
struct UiLine;
} // namespace engine

/// The in-flight map's picture: draws the mission-area outline as four yellow lines, clipped to
/// the map's visible rectangle. `VkMapController` writes the anchors (`_UL`, `_LR`: the scene's
/// upper-left quarter corner and centre on the map) and the visible rectangle; all in canvas units.
class VkMapImage : public engine::Component {
public:
    /// Mission-area factor less one half (0 for the standard area).
    float mafdiff = 0.0f;
    engine::UiLine* topLine = nullptr;
    engine::UiLine* bottomLine = nullptr;
    engine::UiLine* leftLine = nullptr;
    engine::UiLine* rightLine = nullptr;
    engine::Vec2 _UL{0.0f};
    engine::Vec2 _LR{0.0f};
    float _left = 0.0f;
    float _right = 0.0f;
    float _top = 0.0f;
    float _bottom = 0.0f;

    void setUL(engine::Vec2 ul) { _UL = ul; }
    void setLR(engine::Vec2 lr) { _LR = lr; }
    float getLeft() const { return _left; }
    void setLeft(float v) { _left = v; }
    float getRight() const { return _right; }
    void setRight(float v) { _right = v; }
    float getTop() const { return _top; }
    void setTop(float v) { _top = v; }
    float getBottom() const { return _bottom; }
    void setBottom(float v) { _bottom = v; }

    void drawTopLine(float wx, float wy);
    void drawBottomLine(float wx, float wy);
    void drawLeftLine(float wx, float wy);
    void drawRightLine(float wx, float wy);

    void start() override;
    void lateUpdate() override;

private:
    engine::UiCanvas* canvas_ = nullptr;
    float xL(float wx) const { return _UL.x + (1.0f - mafdiff) * wx; }
    float xR(float wx) const { return _LR.x + (1.0f + mafdiff) * wx; }
    float yT(float wy) const { return _UL.y + (1.0f + mafdiff) * wy; }
    float yB(float wy) const { return _LR.y + (1.0f - mafdiff) * wy; }
    void drawVertical(engine::UiLine* line, float x, float wy);
};
