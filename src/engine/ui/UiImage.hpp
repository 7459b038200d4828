#pragma once

#include "engine/ui/UiPainter.hpp"
#include "engine/ui/UiWidget.hpp"

#include <memory>

namespace engine {

/// A picture or a plain coloured box filling its rectangle (turned with it). It stops pointers
/// that land on it unless `raycastTarget` is off.
class UiImage : public UiWidget {
public:
    UiImage() = default;
    explicit UiImage(Vec4 color, std::shared_ptr<const Texture> texture = nullptr)
        : color(color), texture(std::move(texture)) {}

    /// Tint; alpha 0 makes it invisible (it still stops pointers).
    Vec4 color{1.0f};
    /// The picture; none draws `color` alone.
    std::shared_ptr<const Texture> texture;
    bool raycastTarget = true;

    bool blocksPointer() const override { return raycastTarget; }
    void paint(UiPainter& painter, const UiRect& rect) override;
};

/// A background box that groups other elements, in a dark see-through grey unless coloured.
class UiPanel : public UiImage {
public:
    UiPanel() : UiImage(Vec4(0.1f, 0.1f, 0.12f, 0.75f)) {}
    explicit UiPanel(Vec4 color) : UiImage(color) {}
};

} // namespace engine
