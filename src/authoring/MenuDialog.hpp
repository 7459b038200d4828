#pragma once

namespace engine {
class UiBuilder;
}
class VkDialogController;

/// The modal dialog of a menu scene, built once for every one of them: a canvas of its own drawn
/// above the scene's interface, a dark backdrop that takes every press outside the panel, the panel
/// with its title, its (wrapped) text and the left, centre and right buttons. Closed at first; the
/// controller sits on the object "DialogPanel" (the scene's `dialogPanel`).
VkDialogController& buildMenuDialog(engine::UiBuilder& ui);
