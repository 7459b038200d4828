#include "engine/platform/Screen.hpp"

namespace engine {

namespace {

int screenWidth = 1280;
int screenHeight = 720;
Screen::Orientation screenOrientation = Screen::Orientation::LandscapeLeft;

} // namespace

int Screen::width() {
    return screenWidth;
}
int Screen::height() {
    return screenHeight;
}

void Screen::setSize(int width, int height) {
    if (width > 0) screenWidth = width;
    if (height > 0) screenHeight = height;
}

Screen::Orientation Screen::orientation() {
    return screenOrientation;
}
void Screen::setOrientation(Orientation orientation) {
    screenOrientation = orientation;
}

} // namespace engine
