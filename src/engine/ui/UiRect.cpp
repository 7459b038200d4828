/*
 * Works out where an element lies on the canvas from its anchors, pivot, offset and size. box()
 * climbs through parentFrame() and childFrame() to the nearest canvas and lays the boxes out on
 * the way back down, so a change to an ancestor shows at the next call. Only the inferred edge
 * anchor is kept between calls. setPosition() and setSize() measure the current box first and
 * correct the stored values by the difference.
 */
#include "engine/ui/UiRect.hpp"

#include "engine/ui/UiCanvas.hpp"

#include <cmath>

namespace engine {

namespace {

constexpr float kThird = 1.0f / 3.0f;

bool near(float a, float b) {
    return std::abs(a - b) < 1e-6f;
}

} // namespace

void UiRect::setLayout(const UiLayout& layout) {
    anchorMin = layout.anchorMin;
    anchorMax = layout.anchorMax;
    pivot = layout.pivot;
    anchoredPosition = layout.position;
    sizeDelta = layout.size;
    anchoring = layout.anchoring;
    inferredValid_ = false;
}

Vec2 UiRect::effectiveAnchor() const {
    if (anchoring == UiAnchoring::AsGiven) return anchorMin;
    // The kept result is tied to the anchors alone, so later changes to position, size or pivot
    // leave it. Only setLayout() or different anchors bring a new inference, made at the next
    // layout from the values held then.
    if (inferredValid_ && inferredForMin_ == anchorMin && inferredForMax_ == anchorMax) return inferred_;
    inferred_ = anchorMin;
    for (int i = 0; i < 2; ++i) {
        if (!near(anchorMin[i], 0.5f) || !near(anchorMax[i], 0.5f)) continue;
        // Where the element lies in the reference canvas, which is what its builder laid out for.
        const float ref = UiCanvas::kReferenceSize[i];
        // A 200 wide element centred 500 left of the middle has lo = 640 - 500 - 100 = 40 and hi =
        // 240, below 1280 / 3, so its x anchor becomes 0.
        const float lo = 0.5f * ref + anchoredPosition[i] - sizeDelta[i] * pivot[i];
        const float hi = lo + sizeDelta[i];
        // The slack lets an element that ends exactly on a third count as inside it despite float
        // rounding.
        if (hi <= ref * kThird + 1e-3f)
            inferred_[i] = 0.0f;
        else if (lo >= ref * (1.0f - kThird) - 1e-3f)
            inferred_[i] = 1.0f;
    }
    inferredForMin_ = anchorMin;
    inferredForMax_ = anchorMax;
    inferredValid_ = true;
    return inferred_;
}

UiRect::Frame UiRect::parentFrame() const {
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        GameObject& o = t->gameObject();
        if (auto* r = o.getComponent<UiRect>()) return r->childFrame();
        if (auto* c = o.getComponent<UiCanvas>()) return {c->box(), c->safeBox(), true};
    }
    const UiBox reference{Vec2(0.0f), UiCanvas::kReferenceSize};
    return {reference, reference, true};
}

UiRect::Frame UiRect::childFrame() const {
    const Frame parent = parentFrame();
    const UiBox own = layoutIn(parent);
    // A rectangle that is the whole canvas (a screen's root panel) passes the canvas on.
    const bool fills = parent.canvasWide && anchorMin == Vec2(0.0f) && anchorMax == Vec2(1.0f) &&
                       sizeDelta == Vec2(0.0f) && anchoredPosition == Vec2(0.0f) && rotation == 0.0f;
    // The pivot need not be tested: with no offset and no extra size it cancels out of the layout.
    if (fills) return {own, parent.safe, true};
    return {own, own, false};
}

UiBox UiRect::parentBox() const {
    return parentFrame().full;
}

UiBox UiRect::box() const {
    return layoutIn(parentFrame());
}

UiBox UiRect::layoutIn(const Frame& frame) const {
    Vec2 min, size;
    const Vec2 effective = frame.canvasWide ? effectiveAnchor() : anchorMin;
    for (int i = 0; i < 2; ++i) {
        float pivotPoint;
        if (!frame.canvasWide || !near(anchorMin[i], anchorMax[i])) {
            const float span = frame.full.max[i] - frame.full.min[i];
            const float lo = frame.full.min[i] + anchorMin[i] * span;
            const float hi = frame.full.min[i] + anchorMax[i] * span;
            // In a parent 400 wide, anchors 0 and 1 with a sizeDelta of -20 and a centred pivot
            // give a size of 380 from 10 to 390.
            size[i] = (hi - lo) + sizeDelta[i];
            pivotPoint = lo + (hi - lo) * pivot[i] + anchoredPosition[i];
        } else {
            // The reference distance to the chosen edge (or centre) of the safe area is kept.
            const float safeSpan = frame.safe.max[i] - frame.safe.min[i];
            const float ref = UiCanvas::kReferenceSize[i];
            size[i] = sizeDelta[i];
            // With the x anchor inferred as 0, a position of -500 puts the pivot at 640 - 500 =
            // 140 from the safe left edge, however wide the canvas.
            pivotPoint = frame.safe.min[i] + effective[i] * safeSpan + (anchorMin[i] - effective[i]) * ref +
                         anchoredPosition[i];
        }
        min[i] = pivotPoint - size[i] * pivot[i];
    }
    return {min, min + size};
}

Vec2 UiRect::position() const {
    const UiBox b = box();
    return b.min + b.size() * pivot;
}

void UiRect::setPosition(Vec2 canvasPoint) {
    anchoredPosition += canvasPoint - position();
}

void UiRect::setSize(Vec2 size) {
    // Keep the pivot where it is while the size changes.
    const Vec2 before = position();
    // Adding the difference works for stretched anchors too: going from 380 to 300 turns a
    // sizeDelta of -20 into -100.
    sizeDelta += size - box().size();
    setPosition(before);
}

std::array<Vec2, 4> UiRect::corners() const {
    const UiBox b = box();
    std::array<Vec2, 4> c = {b.min, Vec2(b.min.x, b.max.y), b.max, Vec2(b.max.x, b.min.y)};
    if (rotation != 0.0f) {
        const Vec2 p = position();
        const float a = rotation * kDegToRad;
        const float cs = std::cos(a), sn = std::sin(a);
        for (Vec2& v : c) {
            const Vec2 d = v - p;
            v = p + Vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
        }
    }
    return c;
}

bool UiRect::contains(Vec2 canvasPoint) const {
    if (rotation == 0.0f) return box().contains(canvasPoint);
    const Vec2 p = position();
    const float a = -rotation * kDegToRad;
    const Vec2 d = canvasPoint - p;
    // Turning the point back about the pivot lets the unturned box answer for the turned one.
    const Vec2 local = p + Vec2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
    return box().contains(local);
}

UiCanvas* UiRect::canvas() const {
    return gameObject().getComponentInParent<UiCanvas>();
}

UiRect& uiRectOf(GameObject& object) {
    if (auto* r = object.getComponent<UiRect>()) return *r;
    return object.addComponent<UiRect>();
}

} // namespace engine
