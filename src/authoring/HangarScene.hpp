#pragma once

namespace engine {
class Scene;
}

/// Builds "HangarScene": a grass field with the canvas hangar, the stand the player's aircraft
/// turns on, sun, sky and clouds, the orbit camera, the centre the practice aircraft circle, the
/// top labels, the four bottom bars, the dialog with its backdrop, the fade overlay and the
/// desktop's advert panel, around VkHangarSceneController.
void buildHangarScene(engine::Scene& scene);
void registerHangarScene();
