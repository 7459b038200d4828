#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"

namespace engine {

/// Window-free input state for the current frame. The SDL platform layer and the headless script
/// both feed it (the `press`/`release`/`set` calls) before a frame; game code reads it during the
/// frame; Engine::tick clears the per-frame edges at the end of the frame.
///
/// Keys are named by their SDL key names ("Space", "A", "Left Shift", "Return", "Up", "Escape");
/// names compare case-insensitively.
class Input {
public:
    /// One change of a finger on the touch screen, in window pixels with the origin at the bottom
    /// left. `finger` is the platform's id, unique while the finger is down.
    struct TouchEvent {
        enum class Phase { Down, Move, Up };
        Phase phase = Phase::Down;
        std::int64_t finger = 0;
        Vec2 position{0.0f};
    };

    /// Number of stick axes: 0 right stick x, 1 right stick y, 2 left stick x, 3 left stick y;
    /// higher indices are free for the platform (gamepad triggers and the like).
    static constexpr int kAxisCount = 8;
    static constexpr int kMouseButtons = 5;

    // --- reading (game code) ---
    /// Held down now.
    static bool getKey(std::string_view name);
    /// Went down during this frame.
    static bool getKeyDown(std::string_view name);
    /// Went up during this frame.
    static bool getKeyUp(std::string_view name);
    /// True if any key went down this frame.
    static bool anyKeyDown();
    /// Nothing held, pressed or released, every axis at 0, no text, lines or scrolling (the mouse
    /// may be anywhere).
    static bool quiet();
    /// Axis value in -1..1 (0 for an unknown index).
    static float axis(int index);
    /// Lines of text entered and submitted since the last frame, oldest first.
    static const std::vector<std::string>& typedLines();
    /// Removes and returns the oldest submitted line not yet taken (lines stay until taken or
    /// until the end of the frame after they were submitted).
    static std::optional<std::string> takeTypedLine();
    /// Characters typed this frame (text input, not key names).
    static const std::string& inputString();
    /// Mouse position in window pixels, origin at the bottom left.
    static Vec2 mousePosition();
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    /// Wheel movement this frame (y > 0 away from the user).
    static Vec2 mouseScrollDelta();
    /// This frame's finger changes, oldest first (the UI turns them into pointers 1, 2, ...).
    static const std::vector<TouchEvent>& touchEvents();
    /// Fingers on the screen now.
    static int touchCount();
    /// Device acceleration in g (x right, y up, z out of the screen); (0, -1, 0) when held upright
    /// and no sensor exists.
    static Vec3 acceleration();

    // --- feeding (platform layer, script runner, tests) ---
    static void pressKey(std::string_view name);
    static void releaseKey(std::string_view name);
    /// A single key stroke: down (and getKeyDown) during the next frame, up after it.
    static void tapKey(std::string_view name);
    static void setAxis(int index, float value);
    static void submitLine(std::string text);
    static void addInputText(std::string_view text);
    static void setMousePosition(Vec2 pixels);
    static void setMouseButton(int button, bool down);
    static void addMouseScroll(Vec2 delta);
    static void setAcceleration(Vec3 g);
    static void addTouch(TouchEvent event);

    /// Clears the per-frame edges (Engine only, after each frame).
    static void endFrame();
    /// Back to nothing pressed, axes at 0 (tests).
    static void reset();
};

} // namespace engine
