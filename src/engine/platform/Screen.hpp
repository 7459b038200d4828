#pragma once

namespace engine {

/// The game's screen: its size in pixels and orientation. The window loop keeps it current; headless
/// runs keep the 1280x720 landscape default, the game's reference canvas.
class Screen {
public:
    enum class Orientation { LandscapeLeft, LandscapeRight, Portrait, AutoRotation };

    static int width();
    static int height();
    static void setSize(int width, int height);

    /// The orientation the game asked for (the desktop window stays as it is; landscape when wider
    /// than tall).
    static Orientation orientation();
    static void setOrientation(Orientation orientation);
    static bool landscape() { return width() >= height(); }
};

} // namespace engine
