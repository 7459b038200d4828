/*
 * Builds the dialog that the login and hangar scenes share and returns its controller, with title,
 * text and three buttons already connected. Captions and commands start empty, so the dialog has
 * to be filled before it is shown.
 */
#include "authoring/MenuDialog.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiText.hpp"
#include "scenes/menu/VkDialogController.hpp"

VkDialogController& buildMenuDialog(engine::UiBuilder& ui) {
    using engine::UiLayout;
    using engine::Vec4;
    const Vec4 button(0.42f, 0.34f, 0.20f, 0.98f);
    engine::Transform& canvas = ui.canvas("DialogGui", 5);
    auto& backdrop = ui.panel(canvas, "DialogPanel", UiLayout::fill(), Vec4(0.0f, 0.0f, 0.0f, 0.55f));
    engine::Transform& root = backdrop.gameObject().transform();
    // Placed on the backdrop, the parent of the whole dialog, so switching the controller's object
    // shows or hides everything at once.
    auto& dialog = backdrop.gameObject().addComponent<VkDialogController>();
    auto& panel = ui.panel(root, "Panel", UiLayout::at({0.5f, 0.5f}, {0, 0}, {780, 480}),
                           Vec4(0.09f, 0.09f, 0.08f, 0.98f));
    engine::Transform& p = panel.gameObject().transform();
    dialog.titleText = &ui.text(p, "Title", UiLayout::at({0.5f, 1.0f}, {0, -18}, {720, 40}), "", 32,
                                Vec4(0.95f, 0.85f, 0.55f, 1.0f));
    dialog.titleText->align = engine::TextAlign::Center;
    // Rich text is off here, so message text is shown as written.
    dialog.panelText = &ui.text(p, "PanelText", UiLayout::at({0.5f, 1.0f}, {0, -76}, {720, 300}), "", 22);
    dialog.panelText->richText = false;
    dialog.leftButton =
        &ui.button(p, "LeftButton", UiLayout::at({0.5f, 0.0f}, {-190, 24}, {220, 56}), "", "", button);
    dialog.centerButton =
        &ui.button(p, "CenterButton", UiLayout::at({0.5f, 0.0f}, {0, 24}, {220, 56}), "", "", button);
    dialog.rightButton =
        &ui.button(p, "RightButton", UiLayout::at({0.5f, 0.0f}, {190, 24}, {220, 56}), "", "", button);
    // Comes last, once every pointer is set; callers receive a complete but closed dialog.
    backdrop.gameObject().setActive(false);
    return dialog;
}
