#include "app/Scenes.hpp"

#include "app/HeadlessDemoScene.hpp"
#include "authoring/AuthoringScenes.hpp"

namespace app {

void registerScenes() {
    registerHeadlessDemoScene();
    registerAuthoringScenes();
}

} // namespace app
