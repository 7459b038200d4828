#pragma once

/// One-shot millisecond timer that its owner advances once per frame.
/// OFF -> Begin() -> RUNNING -> (accumulated time strictly greater than duration) -> DONE, which
/// stays until Reset() (only Reset() leads back to OFF, and only OFF can begin again).
class VkDelay {
public:
    enum class STATE { OFF = 0, RUNNING = 1, DONE = 2 };

    /// Starts the timer from 0 when it is OFF; a running or finished delay is left as it is.
    void Begin();
    /// Advances by the last frame's length (engine frame time).
    void Tick();
    /// Advances by one frame of the given length in seconds, truncated to whole milliseconds.
    void Tick(float frameSeconds);
    /// Back to OFF; the accumulated time stays until the next Begin().
    void Reset() { state = STATE::OFF; }
    STATE GetState() const { return state; }

    STATE state = STATE::OFF;
    /// Milliseconds.
    int duration = 8000;
    /// Milliseconds since the last Begin().
    int timeAccumulator = 0;
};
