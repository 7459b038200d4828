#pragma once

namespace engine {
class Scene;
}

/// Builds "DonateScene", the farewell scene: a thank-you text and the buttons "Donate",
/// "Watch advert" and "Exit" of VkDonationSceneController.
void buildDonateScene(engine::Scene& scene);
void registerDonateScene();
