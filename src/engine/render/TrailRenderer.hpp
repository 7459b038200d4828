#pragma once

#include <vector>

#include "engine/core/Math.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/RenderComponent.hpp"

namespace engine {

/// A fading ribbon behind a moving object (a tracer's streak). Points are recorded in lateUpdate
/// whenever the object has moved `minVertexDistance`; each lives `time` seconds. Width and colour
/// run from the start values at the object to the end values at the oldest point.
class TrailRenderer : public RenderComponent {
public:
    TrailRenderer() : RenderComponent(RenderKind::Trail) {}

    float time = 0.3f;
    float startWidth = 0.1f;
    float endWidth = 0.02f;
    Color startColor{1, 0.9f, 0.6f, 1};
    Color endColor{1, 0.9f, 0.6f, 0};
    float minVertexDistance = 0.1f;
    /// Stop recording new points (the old ones still fade).
    bool emitting = true;

    void clear() { points_.clear(); }
    struct Point {
        Vec3 position;
        float bornAt;
    };
    /// Oldest first.
    const std::vector<Point>& points() const { return points_; }
    /// Records the current position at game time `now` and drops expired points.
    void record(Vec3 position, float now);

    void lateUpdate() override;

private:
    std::vector<Point> points_;
};

} // namespace engine
