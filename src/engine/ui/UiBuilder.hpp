#pragma once

#include "engine/core/Math.hpp"
#include "engine/ui/UiRect.hpp"

#include <string>
#include <vector>

namespace engine {

class InstrumentPanel;
class Scene;
class Transform;
class UiButton;
class UiDropdown;
class UiImage;
class UiInputField;
class UiSlider;
class UiText;
class VirtualStick;

/// Shorthands for scene builders: each makes one named object under `parent` with its UiRect and
/// the widgets a scene author would put there, and returns the main widget (its object is
/// `gameObject()`). Captions are child objects named "Text", as the dialogs and reactive buttons
/// look them up.
class UiBuilder {
public:
    explicit UiBuilder(Scene& scene) : scene_(scene) {}

    /// A root object with a UiCanvas.
    Transform& canvas(std::string name, int sortingOrder = 0);
    UiImage& panel(Transform& parent, std::string name, const UiLayout& layout,
                   Vec4 color = Vec4(0.1f, 0.1f, 0.12f, 0.75f));
    UiText& text(Transform& parent, std::string name, const UiLayout& layout, std::string text,
                 float fontSize = 24.0f, Vec4 color = Vec4(1.0f));
    /// Picture, button and a centred caption child.
    UiButton& button(Transform& parent, std::string name, const UiLayout& layout, std::string caption,
                     std::string command, Vec4 color = Vec4(0.35f, 0.3f, 0.22f, 0.95f));
    UiSlider& slider(Transform& parent, std::string name, const UiLayout& layout, float minValue,
                     float maxValue, float value);
    UiInputField& inputField(Transform& parent, std::string name, const UiLayout& layout,
                             std::string placeholder = {});
    UiDropdown& dropdown(Transform& parent, std::string name, const UiLayout& layout,
                         std::vector<std::string> options, int value = 0);
    VirtualStick& stick(Transform& parent, std::string name, const UiLayout& layout, int horizontalAxis = -1,
                        int verticalAxis = -1, bool arrowKeys = false);
    InstrumentPanel& instrumentPanel(Transform& parent, std::string name, const UiLayout& layout);

private:
    GameObject& element(Transform& parent, std::string name, const UiLayout& layout);
    Scene& scene_;
};

} // namespace engine
