#pragma once

#include "engine/core/Math.hpp"

namespace engine {

/// The game's screen: its size in pixels and orientation. The window loop keeps it current; headless
/// runs keep the 1280x720 landscape default, the game's reference canvas.
class Screen {
public:
    enum class Orientation { LandscapeLeft, LandscapeRight, Portrait, AutoRotation };

    static int width();
    static int height();
    static void setSize(int width, int height);
    /// Pixels per inch (96 until the window loop reads the display's).
    static float dpi();
    static void setDpi(float dpi);
    /// Pixels at the left, bottom, right and top edges that a cut-out or rounded corner hides
    /// (none on the desktop; a phone reports its display cut-out here).
    static Vec4 insets();
    static void setInsets(Vec4 pixels);

    /// The orientation the game asked for (the desktop window stays as it is; landscape when wider
    /// than tall).
    static Orientation orientation();
    static void setOrientation(Orientation orientation);
    static bool landscape() { return width() >= height(); }
};

} // namespace engine
