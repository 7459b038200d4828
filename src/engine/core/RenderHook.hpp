#pragma once

namespace engine {

class Scene;

/// Draws a scene; installed on the Engine by the window front end. Called once per frame after
/// every lateUpdate and before destroys are applied. Headless runs install none.
class RenderHook {
public:
    virtual ~RenderHook() = default;
    virtual void render(Scene& scene) = 0;
};

} // namespace engine
