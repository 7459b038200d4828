#pragma once

/// One-shot millisecond timer that its owner advances once per frame.
/// OFF -> Begin() -> RUNNING -> (accumulated time strictly greater than duration) -> DONE.
class VkDelay {
public:
    enum class STATE { OFF = 0, RUNNING = 1, DONE = 2 };

    /// Starts the timer from 0, unless it is already running (a running delay is not restarted).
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
