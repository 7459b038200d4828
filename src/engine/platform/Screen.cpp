/*
 * Keeps the screen's size, density, insets and orientation in file-level variables shared by the
 * whole process. The setters overwrite them and the getters return the last accepted value;
 * setOrientation also passes the choice to SDL as a hint. Nothing here measures the display.
 */
#include "engine/platform/Screen.hpp"

#include <SDL.h>

namespace engine {

namespace {

int screenWidth = 1280;
int screenHeight = 720;
Screen::Orientation screenOrientation = Screen::Orientation::LandscapeLeft;
float screenDpi = 96.0f;
Vec4 screenInsets{0.0f};

} // namespace

int Screen::width() {
    return screenWidth;
}
int Screen::height() {
    return screenHeight;
}

void Screen::setSize(int width, int height) {
    // Each side is checked alone, so setSize(0, 600) keeps the width and changes the height.
    if (width > 0) screenWidth = width;
    if (height > 0) screenHeight = height;
}

float Screen::dpi() {
    return screenDpi;
}
void Screen::setDpi(float dpi) {
    if (dpi > 1.0f) screenDpi = dpi;
}

Vec4 Screen::insets() {
    return screenInsets;
}
void Screen::setInsets(Vec4 pixels) {
    screenInsets = pixels;
}

Screen::Orientation Screen::orientation() {
    return screenOrientation;
}
void Screen::setOrientation(Orientation orientation) {
    screenOrientation = orientation;
    // On a phone SDL turns this into the activity's orientation lock; a desktop window ignores it.
    const char* allowed = "LandscapeLeft LandscapeRight Portrait PortraitUpsideDown";
    // AutoRotation matches no branch and keeps all four.
    if (orientation == Orientation::LandscapeLeft)
        allowed = "LandscapeLeft";
    else if (orientation == Orientation::LandscapeRight)
        allowed = "LandscapeRight";
    else if (orientation == Orientation::Portrait)
        allowed = "Portrait";
    SDL_SetHint(SDL_HINT_ORIENTATIONS, allowed);
}

} // namespace engine
