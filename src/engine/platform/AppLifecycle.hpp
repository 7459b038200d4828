#pragma once

union SDL_Event;

namespace engine {

/// Whether the game is in front of its player: the window's focus and minimised state and, on a
/// phone, the operating system's background and foreground notices, all read from SDL's events.
/// While suspended the run loop ticks nothing (the simulation clock stands still) and the sound
/// holds; the first frame after it resumes does not count the time away.
class AppLifecycle {
public:
    void handle(const SDL_Event& event);

    bool suspended() const { return background_ || minimised_ || (pauseOnFocusLoss && !focused_); }
    bool focused() const { return focused_; }
    bool minimised() const { return minimised_; }
    bool background() const { return background_; }

    /// A lost keyboard focus alone suspends the game (on by default). Timed runs turn it off: on a
    /// shared test display other windows take the focus, and nobody sits at a timed run.
    bool pauseOnFocusLoss = true;

    /// Plays what a phone sends when its player switches to another app for `seconds` and back:
    /// the background notices, focus lost and minimised now, and the foreground ones through SDL's
    /// event queue after that many seconds of wall-clock time. Needs SDL's events and timers.
    static bool sendToBackground(double seconds);

private:
    bool focused_ = true;
    bool minimised_ = false;
    bool background_ = false;
};

} // namespace engine
