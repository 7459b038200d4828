#pragma once

#include <memory>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace engine {

class Window;

/// What a window is opened with. The size is in screen pixels; the game's reference canvas is 1280x720.
struct WindowOptions {
    std::string title = "Velkor";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    /// Ask for an OpenGL ES 3.0 context instead of desktop OpenGL 3.3 core (the mobile path);
    /// always so in the GLES build, whose renderer knows no other.
#ifdef VELKOR_GLES
    static constexpr bool kGlesBuild = true;
#else
    static constexpr bool kGlesBuild = false;
#endif
    bool gles = kGlesBuild;
    bool vsync = true;
    /// Keep the window off screen (tests and captures that need a context but no visible window).
    bool hidden = false;
};

/// A participant of the window's frame, such as the UI layer. Per frame the window calls, in order:
/// onEvent for every pending event, beginFrame once, then (after the engine's tick has drawn the 3-D
/// scene) drawOverlay once, before any capture and the buffer swap. Hooks run in the order added.
class WindowHook {
public:
    virtual ~WindowHook() = default;
    /// Sees each SDL event first; returning true consumes it, so the game's input does not see it.
    virtual bool onEvent(const SDL_Event& event) { return false; }
    /// Start of a frame, before the engine's tick (a UI toolkit starts its frame here).
    virtual void beginFrame(Window& window) {}
    /// Draws over the finished 3-D picture into the default framebuffer.
    virtual void drawOverlay(Window& window) {}
};

/// The game's one SDL2 window with its OpenGL context (3.3 core, or ES 3.0 on request).
/// Creating it initialises SDL's video, events and game-controller parts; it owns them until destroyed.
class Window {
public:
    /// Opens the window and makes its context current. Returns null and a readable reason in `error`
    /// when there is no display or no suitable context, so the caller can fall back to a headless run.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    /// The open window (the newest one), or null in a headless run; UI layers add their hooks here.
    static Window* current();
    Window& operator=(const Window&) = delete;

    SDL_Window* sdlWindow() const { return window_; }
    /// The SDL_GLContext (an opaque pointer), for toolkits that bind to it.
    void* glContext() const { return context_; }
    bool gles() const { return gles_; }
    /// The shader header line that matches the context, e.g. "#version 330 core".
    const char* glslVersion() const;

    /// Size of the drawable area in pixels (what the renderer draws into).
    int width() const;
    int height() const;
    /// True when the window is wider than tall.
    bool landscape() const { return width() >= height(); }

    void addHook(WindowHook* hook);
    void removeHook(WindowHook* hook);

    /// Takes every pending event and offers it to the hooks; events no hook consumed go to `sink`
    /// (the input adapter). A quit request is remembered in quitRequested().
    template <class Sink> void pollEvents(Sink&& sink) {
        SDL_Event* event = nextEvent();
        while (event) {
            if (!offerToHooks(*event)) sink(*event);
            event = nextEvent();
        }
    }
    void beginFrame();
    void drawOverlays();
    void swap();

    bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }

private:
    Window() = default;
    SDL_Event* nextEvent();
    bool offerToHooks(const SDL_Event& event);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool quit_ = false;
    std::unique_ptr<SDL_Event> event_;
    std::vector<WindowHook*> hooks_;
};

} // namespace engine
