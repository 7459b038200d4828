/*
 * Carries out the user-interface steps of a play script. The installed callback finds the object
 * by name, then either types into its input field or sends a tap to its widget through UiSystem,
 * the same path that pointer presses take.
 */
#include "engine/ui/UiScriptActions.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Script.hpp"
#include "engine/ui/UiInputField.hpp"
#include "engine/ui/UiSystem.hpp"
#include "engine/ui/UiWidget.hpp"

namespace engine {

namespace {

// `why` is written only on failure. Each verb other than Fill is handled as a tap.
bool apply(const ScriptAction& a, Scene& scene, std::string& why) {
    GameObject* object = scene.find(a.text);
    if (!object || !object->activeInHierarchy()) {
        why = "no visible widget named " + a.text;
        return false;
    }
    if (a.verb == ScriptAction::Verb::Fill) {
        auto* field = object->getComponent<UiInputField>();
        if (!field) {
            why = a.text + " is not an input field";
            return false;
        }
        // As typed: the field's limit applies and its listeners hear of it.
        field->setText("");
        field->typeText(a.argument);
        return true;
    }
    auto* widget = object->getComponent<UiWidget>();
    if (!widget) {
        why = a.text + " is not a widget";
        return false;
    }
    UiSystem::main().tap(scene, *widget);
    return true;
}

} // namespace

void installUiScriptActions() {
    ScriptPlayer::setUiActions(apply);
}

} // namespace engine
