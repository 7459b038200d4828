/*
 * Builds the aircraft selection, purchase and workshop scenes and registers them. The three share
 * one frame of heading, status line and back button, whose pointers are copied into the scene's
 * controller. The purchase and workshop scenes also share a three-dimensional stand with an
 * orbiting camera, and they give their controllers a callback that creates a parked aircraft on
 * request. The stand is built before the controller there, since the controller needs its object
 * as the spawn position.
 */
#include "authoring/ShopScenes.hpp"

#include "authoring/MenuDialog.hpp"
#include "authoring/StandSky.hpp"
#include "authoring/VkAircraftTemplate.hpp"
#include "authoring/VkTerrain.hpp"
#include "authoring/VkWorldLayout.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiText.hpp"
#include "flight/VkAircraft.hpp"
#include "scenes/flight/VkCamera.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "scenes/shop/VkPurchaseAircraftSceneController.hpp"
#include "scenes/shop/VkSelectAircraftSceneController.hpp"
#include "scenes/shop/VkUpgradeSceneController.hpp"
#include "world/VkEnvironmentController.hpp"

namespace {

using engine::UiLayout;
using engine::Vec3;
using engine::Vec4;

const Vec4 kBackground(0.10f, 0.11f, 0.09f, 1.0f);
// Partly transparent, so the stand stays visible behind the panels of the purchase and workshop
// scenes.
const Vec4 kPanel(0.12f, 0.12f, 0.10f, 0.82f);
const Vec4 kButton(0.42f, 0.34f, 0.20f, 0.98f);
const Vec4 kQuietButton(0.26f, 0.27f, 0.24f, 0.98f);
const Vec4 kGold(0.95f, 0.85f, 0.55f, 1.0f);
const Vec4 kPale(0.88f, 0.88f, 0.82f, 1.0f);

// Makes an empty text for a controller to fill. With rich text off, names and descriptions appear
// exactly as written.
engine::UiText& label(engine::UiBuilder& ui, engine::Transform& parent, const char* name,
                      const UiLayout& layout, float size, Vec4 colour = kPale) {
    auto& t = ui.text(parent, name, layout, "", size, colour);
    t.richText = false;
    return t;
}

/// The stand: an airfield of the world under the hangar's sky (its clouds higher and fewer here)
/// and an orbit camera round the spot, 10 units out. Returns the stand's object (its position is
/// where the aircraft rests).
engine::GameObject& buildStand(engine::Scene& scene) {
    const VkStandSky sky = buildStandSky(scene);
    vkterrain::buildTerrain(scene);
    const VkAirfieldLayout* af = vkWorldLayout().airfield("AF04");
    // The airfield lookup can yield null. The base is then (0, 20, 0), which puts the spot at
    // (-12, 20, -40); otherwise the same offset is taken from the runway's centre.
    const Vec3 spot = (af ? af->runway.center : Vec3(0, 20, 0)) + Vec3(-12, 0, -40);
    engine::GameObject& stand = scene.createObject("SpawnPosition");
    // The aircraft's origin lies above its wheels by the resting height, so the stand is raised by
    // that much over the ground spot.
    stand.transform().setPosition(spot + Vec3(0, VkAircraftGeometry::RESTING_HEIGHT, 0));
    stand.transform().setRotation(engine::eulerToQuat(Vec3(-5, 10, 0)));
    // Uses the stand's position, so it must come after the position is set.
    sky.environment->surroundStand(stand.transform().position(), {90, 110, 55, 90}, {300, 400, 15, 30});

    engine::GameObject& cam = scene.createObject("Main Camera");
    cam.tag = "MainCamera";
    // Relative to the orbit centre this is (7, 2.5, 7), a distance of about 10.2, so the camera
    // starts close to its orbit radius of 10.
    cam.transform().setPosition(spot + Vec3(7.0f, 3.4f, 7.0f));
    auto& camera = cam.addComponent<engine::Camera>();
    camera.fieldOfView = 60;
    camera.farClipPlane = 2200;
    auto& vkCamera = cam.addComponent<VkCamera>();
    const Vec3 centre = spot + Vec3(0, 0.9f, 0);
    vkCamera.SetCameraModeOrbit(centre, 10, 1);
    // Turns the camera to the centre straight away, so the view is right even before the camera
    // component first updates.
    cam.transform().setRotation(engine::lookRotation(centre - cam.transform().position()));
    return stand;
}

/// A parked display aircraft of the scene author's templates: a kinematic body on its wheels,
/// engine off until the scene starts it.
engine::GameObject* displayAircraft(engine::Scene& scene, const std::string& tag, Vec3 at) {
    engine::GameObject& o = scene.instantiate(vkAircraftTemplate(tag), at);
    o.name = tag;
    // Kinematic, so that gravity and contacts do not move the aircraft off the stand. Both
    // component lookups are checked, so a template without a body or without VkAircraft still
    // gives an object.
    if (auto* body = o.getComponent<engine::RigidBody>()) body->setKinematic(true);
    if (auto* ac = o.getComponent<VkAircraft>()) {
        ac->vkName = "Hangar";
        ac->staticDisplay = true;
        ac->currentAirState = VkAircraft::STATE_AIR_ONGROUND;
    }
    // The scene owns the object; the caller receives a plain pointer and must not delete it.
    return &o;
}

/// The title bar, the player's two lines and the status line every shop scene shows.
struct Frame {
    // Transform of the same object that guiObjects points to; scenes hang their own widgets under
    // it. All the pointers are null until frame() sets them, and none of them owns its target.
    engine::Transform* gui = nullptr;
    engine::GameObject* guiObjects = nullptr;
    engine::UiText* playerInfo = nullptr;
    engine::UiText* playerStats = nullptr;
    engine::UiText* status = nullptr;
};

Frame frame(engine::UiBuilder& ui, const char* canvasName, const char* heading, bool opaque) {
    engine::Transform& canvas = ui.canvas(canvasName);
    // Painted for the selection scene, which has no stand. The other two pass false, since an
    // opaque background would cover the aircraft.
    if (opaque) ui.panel(canvas, "Background", UiLayout::fill(), kBackground);
    auto& gui = ui.panel(canvas, "GuiObjects", UiLayout::fill(), Vec4(0.0f));
    // The panel fills the screen invisibly to group the widgets, so it must not catch pointer hits
    // meant for what lies beneath.
    gui.raycastTarget = false;
    Frame f;
    f.gui = &gui.gameObject().transform();
    f.guiObjects = &gui.gameObject();
    ui.panel(*f.gui, "TopBar", UiLayout::at({0.5f, 1.0f}, {0, 0}, {1280, 92}), kPanel).raycastTarget = false;
    auto& title =
        ui.text(*f.gui, "Heading", UiLayout::at({0.5f, 1.0f}, {0, -10}, {600, 44}), heading, 36, kGold);
    title.align = engine::TextAlign::Center;
    title.bold = true;
    f.playerInfo = &label(ui, *f.gui, "PlayerInfo", UiLayout::at({0.0f, 1.0f}, {20, -12}, {360, 30}), 22);
    f.playerStats = &label(ui, *f.gui, "PlayerStats", UiLayout::at({0.0f, 1.0f}, {20, -50}, {560, 30}), 22);
    f.status = &label(ui, *f.gui, "StatusText", UiLayout::at({0.0f, 0.0f}, {20, 14}, {600, 26}), 18);
    ui.button(*f.gui, "BackButton", UiLayout::at({1.0f, 1.0f}, {-20, -18}, {160, 56}), "Back", "back",
              kQuietButton);
    return f;
}

void buildSelectAircraftScene(engine::Scene& scene) {
    engine::UiBuilder ui(scene);
    auto& c =
        scene.createObject("SelectAircraftSceneController").addComponent<VkSelectAircraftSceneController>();
    // Of the frame's texts this scene passes on just the status line; the two player lines stay
    // empty as far as this builder goes.
    Frame f = frame(ui, "SelectAircraftGui", "Select Aircraft", true);
    c.statusText = f.status;
    c.selectedAircraft =
        &label(ui, *f.gui, "SelectedAircraft", UiLayout::at({0.5f, 1.0f}, {0, -120}, {700, 40}), 28, kGold);
    c.selectedAircraft->align = engine::TextAlign::Center;
    // Three rows of five.
    for (int n = 0; n < VkSelectAircraftSceneController::BUTTON_COUNT; ++n) {
        // Columns run from -440 to 440 around the middle of the screen and rows go down by 110.
        // For n = 7 the column is 2 and the row 1, so x = 0 and y = -20.
        const float x = -440.0f + 220.0f * static_cast<float>(n % 5);
        const float y = 90.0f - 110.0f * static_cast<float>(n / 5);
        // Names and commands count from 1 while the controller's array counts from 0: the button
        // at index 7 sends "b8".
        const std::string id = std::to_string(n + 1);
        c.buttons[static_cast<std::size_t>(n)] =
            &ui.button(*f.gui, "AircraftButton" + id, UiLayout::at({0.5f, 0.5f}, {x, y}, {200, 84}), "",
                       "b" + id, kButton);
    }
}

void buildPurchaseAircraftScene(engine::Scene& scene) {
    engine::GameObject& stand = buildStand(scene);
    auto& c = scene.createObject("PurchaseAircraftSceneController")
                  .addComponent<VkPurchaseAircraftSceneController>();
    c.spawnPosition = &stand;
    // Nine parking places in a row far behind the camera, out of view.
    for (std::size_t i = 0; i < c.hidePositions.size(); ++i) {
        engine::GameObject& p = scene.createObject("HidePosition" + std::to_string(i));
        // The places lie 40 apart in x, 200 below the stand and 600 along z, on the side the
        // camera looks away from.
        p.transform().setPosition(stand.transform().position() +
                                  Vec3(40.0f * static_cast<float>(i), -200, 600));
        c.hidePositions[i] = &p;
    }
    // Captures the scene by reference, so the callback must not be called once the scene is gone.
    // The controller that holds it lives in that same scene.
    c.createAircraft = [&scene](const std::string& tag, Vec3 at) { return displayAircraft(scene, tag, at); };

    engine::UiBuilder ui(scene);
    Frame f = frame(ui, "PurchaseAircraftGui", "Purchase Aircraft", false);
    c.guiObjects = f.guiObjects;
    c.playerInfo = f.playerInfo;
    c.playerStats = f.playerStats;
    c.statusText = f.status;
    auto& info = ui.panel(*f.gui, "InfoPanel", UiLayout::at({0.0f, 0.0f}, {20, 150}, {440, 150}), kPanel);
    // The three labels are children of the panel, so their offsets count from its upper left
    // corner and they move with it.
    engine::Transform& p = info.gameObject().transform();
    c.currentAircraftInfo =
        &label(ui, p, "CurrentAircraftInfo", UiLayout::at({0.0f, 1.0f}, {16, -12}, {410, 36}), 28, kGold);
    c.currentAircraftDescription =
        &label(ui, p, "CurrentAircraftDescription", UiLayout::at({0.0f, 1.0f}, {16, -58}, {410, 30}), 22);
    c.currentAircraftCost =
        &label(ui, p, "CurrentAircraftCost", UiLayout::at({0.0f, 1.0f}, {16, -100}, {410, 30}), 24);
    // The row is centred: this button spans -340 to -160, the purchase button -120 to 120 and the
    // next one 160 to 340, which leaves gaps of 40.
    ui.button(*f.gui, "PrevButton", UiLayout::at({0.5f, 0.0f}, {-250, 60}, {180, 64}), "< Prev", "prev",
              kQuietButton);
    ui.button(*f.gui, "PurchaseButton", UiLayout::at({0.5f, 0.0f}, {0, 60}, {240, 64}), "Purchase",
              "purchase", kButton);
    ui.button(*f.gui, "NextButton", UiLayout::at({0.5f, 0.0f}, {250, 60}, {180, 64}), "Next >", "next",
              kQuietButton);
    VkDialogController& dialog = buildMenuDialog(ui);
    c.vkDialogController = &dialog;
}

void buildUpgradeScene(engine::Scene& scene) {
    engine::GameObject& stand = buildStand(scene);
    auto& c = scene.createObject("UpgradeSceneController").addComponent<VkUpgradeSceneController>();
    c.spawnPosition = &stand;
    // The same callback as in the purchase scene; here the controller gets no parking places to go
    // with it.
    c.createAircraft = [&scene](const std::string& tag, Vec3 at) { return displayAircraft(scene, tag, at); };

    engine::UiBuilder ui(scene);
    Frame f = frame(ui, "UpgradeGui", "Workshop", false);
    c.guiObjects = f.guiObjects;
    c.playerInfo = f.playerInfo;
    c.playerStats = f.playerStats;
    c.statusText = f.status;
    auto& left = ui.panel(*f.gui, "LeftInfoPanel", UiLayout::at({0.0f, 0.5f}, {20, -30}, {330, 500}), kPanel);
    // Made with ui.text and not label(), so rich text is not switched off for this one.
    c.leftInfoPanelText = &ui.text(left.gameObject().transform(), "LeftInfoPanelText",
                                   UiLayout::at({0.5f, 1.0f}, {0, -12}, {300, 476}), "", 20, kPale);
    auto& info = ui.panel(*f.gui, "InfoPanel", UiLayout::at({1.0f, 0.0f}, {-20, 150}, {440, 150}), kPanel);
    engine::Transform& p = info.gameObject().transform();
    c.currentAircraftInfo =
        &label(ui, p, "CurrentAircraftInfo", UiLayout::at({0.0f, 1.0f}, {16, -12}, {410, 36}), 28, kGold);
    c.currentAircraftDescription =
        &label(ui, p, "CurrentAircraftDescription", UiLayout::at({0.0f, 1.0f}, {16, -56}, {410, 30}), 22);
    c.currentAircraftUppgrades =
        &label(ui, p, "CurrentAircraftUppgrades", UiLayout::at({0.0f, 1.0f}, {16, -96}, {410, 30}), 20);
    struct Button {
        const char* name;
        const char* caption;
        const char* command;
    };
    // The order here is the order on screen from left to right. The captions are free wording,
    // while the commands are what the buttons send: "Service" sends "upgrade_airframe".
    const Button buttons[] = {{"AirframeButton", "Service", "upgrade_airframe"},
                              {"EngineButton", "Engine", "upgrade_engine"},
                              {"FuelButton", "Fuel Tank", "upgrade_fuel"},
                              {"GunsButton", "Guns", "upgrade_guns"}};
    // Offsets count from the right edge, hence 3 - i: the first button lies at -20 - 648 = -668
    // and the last at -20. A step of 216 leaves 16 between buttons 200 wide.
    for (int i = 0; i < 4; ++i)
        ui.button(*f.gui, buttons[i].name,
                  UiLayout::at({1.0f, 0.0f}, {-20.0f - 216.0f * static_cast<float>(3 - i), 60}, {200, 64}),
                  buttons[i].caption, buttons[i].command, kButton);
    VkDialogController& dialog = buildMenuDialog(ui);
    c.vkDialogController = &dialog;
}

} // namespace

// These names are what other scenes must load by; the builders run at that point and not here.
void registerShopScenes() {
    engine::SceneManager::registerScene("SelectAircraftScene", buildSelectAircraftScene);
    engine::SceneManager::registerScene("PurchaseAircraftScene", buildPurchaseAircraftScene);
    engine::SceneManager::registerScene("UpgradeScene", buildUpgradeScene);
}
