/*
 * Opens the SDL window with its OpenGL context and passes SDL's events and the frame's steps on to
 * the registered hooks. open() works in a fixed order, from the display check through the SDL
 * subsystems and context attributes to the window and its context, and an early return leaves the
 * destructor to undo what was done. The last window opened is kept in a file-wide pointer for
 * current().
 */
#include "engine/platform/Window.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {

bool displayAvailable(std::string& error) {
    // SDL would otherwise try every video driver and report something vague.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // These two drivers need no display server, so the environment check below does not apply to
    // them.
    bool headlessDriver =
        driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
    if (!headlessDriver && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        error =
            "no display: neither DISPLAY nor WAYLAND_DISPLAY is set (run with --headless, or under xvfb-run)";
        return false;
    }
    return true;
}

// Has to run before the window is created, since SDL picks the window's pixel format from these
// attributes.
void setContextAttributes(bool gles) {
    SDL_GL_ResetAttributes();
    if (gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

Window* currentWindow = nullptr;

} // namespace

Window* Window::current() {
    return currentWindow;
}

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
    if (!displayAvailable(error)) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) !=
        0) {
        error = std::string("cannot start the window system: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Window> window(new Window());
    // Also marks that the subsystems were started: the destructor shuts them down only when it is
    // set.
    window->event_ = std::make_unique<SDL_Event>();
    const bool gles = options.gles || WindowOptions::kGlesBuild;
    window->gles_ = gles;
    setContextAttributes(gles);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       std::max(options.width, 1), std::max(options.height, 1), flags);
    if (!window->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    window->context_ = SDL_GL_CreateContext(window->window_);
    if (!window->context_) {
        error = std::string("cannot create an OpenGL ") + (gles ? "ES 3.0" : "3.3 core") +
                " context: " + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(window->window_, window->context_);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    currentWindow = window.get();
    return window;
}

Window::~Window() {
    if (currentWindow == this) currentWindow = nullptr;
    // The context goes before its window; either is null when open() gave up early.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (event_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
}

const char* Window::glslVersion() const {
    return gles_ ? "#version 300 es" : "#version 330 core";
}

int Window::width() const {
    int w = 0, h = 0;
    // Asked from SDL on each call, in pixels: on a high-DPI display this can be larger than the
    // window size passed to open().
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void Window::addHook(WindowHook* hook) {
    // A null or already added hook is ignored, so no hook is called twice per event or frame.
    if (hook && std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end()) hooks_.push_back(hook);
}

void Window::removeHook(WindowHook* hook) {
    hooks_.erase(std::remove(hooks_.begin(), hooks_.end(), hook), hooks_.end());
}

SDL_Event* Window::nextEvent() {
    // The one buffer is reused, so the returned event holds only until the next call.
    return SDL_PollEvent(event_.get()) ? event_.get() : nullptr;
}

bool Window::offerToHooks(const SDL_Event& event) {
    // Noted before the hooks run, so a hook that consumes the event cannot swallow the quit
    // request.
    if (event.type == SDL_QUIT) quit_ = true;
    // The first hook that returns true ends the search; later ones do not see the event.
    for (WindowHook* hook : hooks_)
        if (hook->onEvent(event)) return true;
    return false;
}

void Window::beginFrame() {
    for (WindowHook* hook : hooks_) hook->beginFrame(*this);
}

void Window::drawOverlays() {
    for (WindowHook* hook : hooks_) hook->drawOverlay(*this);
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

} // namespace engine
