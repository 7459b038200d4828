#pragma once

#include "engine/core/Component.hpp"

namespace engine {
class UiCanvas;
class UiRect;
struct UiLine;
} // namespace engine

/// The mission area's outline on a map: a continuous line "Line" of width 6 with five points,
/// yellow at alpha 80/255, on `canvas` under `mask`. The arena map sets its points.
class VkMissionArea : public engine::Component {
public:
    engine::UiLine* line = nullptr;
    engine::UiCanvas* canvas = nullptr;
    engine::UiRect* mask = nullptr;
    void start() override;
};
