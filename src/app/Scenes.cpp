/*
 * Gathers the scene registrations of the app, the engine's render scenes and the authoring layer
 * into one call.
 */
#include "app/Scenes.hpp"

#include "app/HeadlessDemoScene.hpp"
#include "authoring/AuthoringScenes.hpp"
#include "engine/render/RenderPreviewScene.hpp"
#include "engine/render/RenderStressScene.hpp"

namespace app {

void registerScenes() {
    registerHeadlessDemoScene();
    engine::registerRenderPreviewScene();
    engine::registerRenderStressScene();
    registerAuthoringScenes();
}

} // namespace app
