#include "app/Scenes.hpp"

#include "app/HeadlessDemoScene.hpp"

namespace app {

void registerScenes() {
    registerHeadlessDemoScene();
}

} // namespace app
