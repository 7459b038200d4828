#pragma once

#include "engine/core/Component.hpp"

/// Keeps its object drawn above its siblings: every frame it moves the object to the last place
/// among its parent's children (with either value of `sortOrder`).
class VkSortOrder : public engine::Component {
public:
    enum class SORT { TOP = 0, BOTTOM = 1 };
    SORT sortOrder = SORT::TOP;

    void update() override;
};
