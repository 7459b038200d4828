#pragma once

namespace engine {
class Scene;
class VirtualStick;
} // namespace engine
class VkDialogController;
class VkFlightSceneControllerBase;

/// Builds the whole in-flight interface of a flight scene and wires it into `controller`: the log,
/// top texts and status lines, the buttons, throttle and trim sliders, the sticks and fire button,
/// the instrument panel, the command line, the menus with their settings panels and the dialog
/// (returned, hidden). `viewStick` receives the drag area that pans the flight camera's view.
VkDialogController& buildFlightSceneInterface(engine::Scene& scene, VkFlightSceneControllerBase& controller,
                                              engine::VirtualStick*& viewStick);
