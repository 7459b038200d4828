/*
 * Draws the tinted texture, or a plain coloured quad without one, unless fully transparent.
 */
#include "engine/ui/UiImage.hpp"

namespace engine {

void UiImage::paint(UiPainter& painter, const UiRect& rect) {
    if (color.a <= 0.0f) return;
    if (texture)
        painter.image(rect.corners(), texture.get(), color);
    else
        painter.fillQuad(rect.corners(), color);
}

} // namespace engine
