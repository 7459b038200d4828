/*
 * Sets up the sky for the stand scenes: it resets the global render settings, creates the sun,
 * then an environment controller that is given that sun and the cloud template, and returns
 * pointers to them.
 */
#include "authoring/StandSky.hpp"

#include "authoring/VkWorldTemplates.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/RenderSettings.hpp"
#include "world/VkEnvironmentController.hpp"

VkStandSky buildStandSky(engine::Scene& scene) {
    engine::RenderSettings& settings = engine::RenderSettings::current();
    // The settings are global, so without this full reset, values from the previous scene would
    // stay in fields not set here.
    settings = engine::RenderSettings();
    settings.fogStart = 400;
    settings.fogEnd = 2200;

    VkStandSky sky;
    engine::GameObject& sunObject = scene.createObject("Directional Light");
    sunObject.transform().setRotation(engine::eulerToQuat(engine::Vec3(40, 150, 0)));
    sky.sun = &sunObject.addComponent<engine::Light>();
    sky.sun->intensity = 0.95f;

    sky.environmentObject = &scene.createObject("EnvironmentController");
    sky.environment = &sky.environmentObject->addComponent<VkEnvironmentController>();
    sky.environment->sunLight = sky.sun;
    sky.environment->cloudGroupPrefab = vkCloudTemplate();
    return sky;
}
