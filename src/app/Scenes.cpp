#include "app/Scenes.hpp"

#include "app/HeadlessDemoScene.hpp"
#include "authoring/AuthoringScenes.hpp"
#include "engine/render/RenderPreviewScene.hpp"

namespace app {

void registerScenes() {
    registerHeadlessDemoScene();
    engine::registerRenderPreviewScene();
    registerAuthoringScenes();
}

} // namespace app
