/*
 * Builds the farewell screen in code and registers the builder under the name "DonateScene". The
 * builder creates the controller object, then one canvas with a background, a centred title and a
 * row of three buttons. Nothing here reacts to a press: each button just carries an action string
 * such as "show_ad".
 */
#include "authoring/DonateScene.hpp"

#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "engine/ui/UiText.hpp"
#include "scenes/menu/VkDonationSceneController.hpp"

void buildDonateScene(engine::Scene& scene) {
    engine::GameObject& controller = scene.createObject("DonationSceneController");
    controller.addComponent<VkDonationSceneController>();

    engine::UiBuilder ui(scene);
    engine::Transform& canvas = ui.canvas("DonateGui");
    ui.panel(canvas, "Background", engine::UiLayout::fill(), engine::Vec4(0.06f, 0.07f, 0.08f, 1.0f));
    auto& title = ui.text(canvas, "Title", engine::UiLayout::at({0.5f, 0.5f}, {0, 160}, {900, 60}),
                          "Thank you for flying", 44);
    title.align = engine::TextAlign::Center;
    const engine::Vec4 colour{0.35f, 0.3f, 0.22f, 0.95f};
    // The buttons are 220 wide with centres 260 apart, so a gap of 40 stays between neighbours.
    ui.button(canvas, "DonateButton", engine::UiLayout::at({0.5f, 0.5f}, {-260, 0}, {220, 70}), "Donate",
              "donate", colour);
    ui.button(canvas, "ShowAdButton", engine::UiLayout::at({0.5f, 0.5f}, {0, 0}, {220, 70}), "Watch advert",
              "show_ad", colour);
    ui.button(canvas, "ExitButton", engine::UiLayout::at({0.5f, 0.5f}, {260, 0}, {220, 70}), "Exit", "exit",
              colour);
}

void registerDonateScene() {
    engine::SceneManager::registerScene("DonateScene", buildDonateScene);
}
