/*
 * Keeps a trail's points by age and distance, adding at most one per call.
 */
#include "engine/render/TrailRenderer.hpp"

#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"

namespace engine {

void TrailRenderer::record(Vec3 position, float now) {
    // Expiry comes before the emitting test so that a stopped trail still empties.
    std::erase_if(points_, [&](const Point& p) { return now - p.bornAt > time; });
    if (!emitting) return;
    if (points_.empty() || glm::length(position - points_.back().position) >= minVertexDistance)
        points_.push_back({position, now});
}

void TrailRenderer::lateUpdate() {
    record(transform().position(), Time::time());
}

} // namespace engine
