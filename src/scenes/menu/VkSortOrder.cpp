#include "scenes/menu/VkSortOrder.hpp"

#include "engine/core/GameObject.hpp"

void VkSortOrder::update() {
    engine::Transform* parent = transform().parent();
    if (!parent || parent->children().empty() || parent->children().back() == &transform()) return;
    // Re-attaching appends to the parent's children; the local placement stays. Only under an active
    // parent, so the short detachment changes no object's active state.
    if (!parent->gameObject().activeInHierarchy()) return;
    transform().setParent(nullptr, false);
    transform().setParent(parent, false);
}
