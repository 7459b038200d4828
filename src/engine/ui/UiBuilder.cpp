/*
 * Builds user-interface objects with one call each. The widget methods all go through `element`,
 * which creates the child object and gives it its UiRect, and then add their component to it.
 * `canvas` skips that step: it makes an object without a parent or a UiRect, and the Transform it
 * returns can serve as `parent` for the rest. The builder keeps only a reference to the scene, so
 * the scene must outlive it.
 */
#include "engine/ui/UiBuilder.hpp"

#include "engine/core/Scene.hpp"
#include "engine/ui/InstrumentPanel.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiCanvas.hpp"
#include "engine/ui/UiDropdown.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiInputField.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiText.hpp"
#include "engine/ui/VirtualStick.hpp"

#include <algorithm>

namespace engine {

// The UiRect goes on before the caller adds its widget, so the widget joins an object that already
// has its rectangle.
GameObject& UiBuilder::element(Transform& parent, std::string name, const UiLayout& layout) {
    GameObject& o = scene_.createObject(std::move(name), &parent);
    o.addComponent<UiRect>(layout);
    return o;
}

Transform& UiBuilder::canvas(std::string name, int sortingOrder) {
    GameObject& o = scene_.createObject(std::move(name));
    // Setting the order after the component was added is early enough, because the registry reads
    // `sortingOrder` anew at each query.
    o.addComponent<UiCanvas>().sortingOrder = sortingOrder;
    return o.transform();
}

UiImage& UiBuilder::panel(Transform& parent, std::string name, const UiLayout& layout, Vec4 color) {
    return element(parent, std::move(name), layout).addComponent<UiImage>(color);
}

UiText& UiBuilder::text(Transform& parent, std::string name, const UiLayout& layout, std::string text,
                        float fontSize, Vec4 color) {
    return element(parent, std::move(name), layout).addComponent<UiText>(std::move(text), fontSize, color);
}

UiButton& UiBuilder::button(Transform& parent, std::string name, const UiLayout& layout, std::string caption,
                            std::string command, Vec4 color) {
    GameObject& o = element(parent, std::move(name), layout);
    o.addComponent<UiImage>(color);
    UiButton& b = o.addComponent<UiButton>(std::move(command));
    // Half the layout's height, but at least 12: a height of 60 gives 30, while 20 would give 10
    // and is raised to 12. A layout with a zero `size.y` also gets 12.
    const float size = std::max(12.0f, layout.size.y * 0.5f);
    UiText& t = text(o.transform(), "Text", UiLayout::fill(), std::move(caption), size);
    t.align = TextAlign::Center;
    t.middle = true;
    return b;
}

UiSlider& UiBuilder::slider(Transform& parent, std::string name, const UiLayout& layout, float minValue,
                            float maxValue, float value) {
    return element(parent, std::move(name), layout).addComponent<UiSlider>(minValue, maxValue, value);
}

UiInputField& UiBuilder::inputField(Transform& parent, std::string name, const UiLayout& layout,
                                    std::string placeholder) {
    UiInputField& f =
        element(parent, std::move(name), layout).addComponent<UiInputField>(std::move(placeholder));
    // Replaces the field's default size with 0.6 of the layout's height, at least 12: a height of
    // 40 gives 24.
    f.fontSize = std::max(12.0f, layout.size.y * 0.6f);
    return f;
}

UiDropdown& UiBuilder::dropdown(Transform& parent, std::string name, const UiLayout& layout,
                                std::vector<std::string> options, int value) {
    // The constructor clamps `value` without notifying, so 5 with three options starts on index 2.
    UiDropdown& d =
        element(parent, std::move(name), layout).addComponent<UiDropdown>(std::move(options), value);
    d.fontSize = std::max(12.0f, layout.size.y * 0.6f);
    return d;
}

VirtualStick& UiBuilder::stick(Transform& parent, std::string name, const UiLayout& layout,
                               int horizontalAxis, int verticalAxis, bool arrowKeys) {
    return element(parent, std::move(name), layout)
        .addComponent<VirtualStick>(horizontalAxis, verticalAxis, arrowKeys);
}

InstrumentPanel& UiBuilder::instrumentPanel(Transform& parent, std::string name, const UiLayout& layout) {
    return element(parent, std::move(name), layout).addComponent<InstrumentPanel>();
}

} // namespace engine
