#pragma once

#include "engine/ui/UiWidget.hpp"

namespace engine {

/// Clips the drawing and the hit test of its object's descendants to its rectangle (a map image
/// larger than the map's window). It draws nothing itself.
class UiMask : public UiWidget {
public:
    bool isMask() const override { return true; }
};

} // namespace engine
