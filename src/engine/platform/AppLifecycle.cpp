/*
 * Folds SDL events into three flags for background, minimised and focus, and can queue the events
 * of a phone's app switch itself. sendToBackground changes no flag: its events take effect once
 * the queue is polled and they are passed to handle. The return half comes the same way, queued
 * later by a timer callback.
 */
#include "engine/platform/AppLifecycle.hpp"

#include <SDL.h>

#include <cmath>

namespace engine {

namespace {

void pushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    if (SDL_Window* w = SDL_GL_GetCurrentWindow()) e.window.windowID = SDL_GetWindowID(w);
    SDL_PushEvent(&e);
}

void pushAppEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

Uint32 comeBack(Uint32, void*) {
    // Runs on SDL's timer thread: SDL_PushEvent is safe from any thread.
    pushAppEvent(SDL_APP_WILLENTERFOREGROUND);
    pushAppEvent(SDL_APP_DIDENTERFOREGROUND);
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // Returning 0 ends the timer after one shot; any other value would be its next interval.
    return 0;
}

} // namespace

void AppLifecycle::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
        background_ = true;
        break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
        background_ = false;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimised_ = false;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

bool AppLifecycle::sendToBackground(double seconds) {
    // Negating the comparison also turns away NaN, for which it is false; infinity needs the
    // second test.
    if (!(seconds >= 0.0) || !std::isfinite(seconds)) return false;
    if (!SDL_WasInit(SDL_INIT_TIMER) && SDL_InitSubSystem(SDL_INIT_TIMER) != 0) return false;
    pushAppEvent(SDL_APP_WILLENTERBACKGROUND);
    pushAppEvent(SDL_APP_DIDENTERBACKGROUND);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    const auto ms = static_cast<Uint32>(std::lround(seconds * 1000.0));
    // SDL_AddTimer returns 0 on failure. A delay of 0.0004 s rounds to 0 ms and is raised to 1.
    return SDL_AddTimer(ms > 0 ? ms : 1, comeBack, nullptr) != 0;
}

} // namespace engine
