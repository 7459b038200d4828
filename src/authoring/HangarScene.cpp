/*
 * Puts the hangar screen together: buildHangarScene makes sky and ground, then the spawn points
 * and the camera, then the controller, and buildInterface last, which fills the controller's
 * pointers with the widgets it creates. The buttons carry command strings and nothing here acts on
 * them; the texts handed to the controller start empty. The helpers solid, label, barButton and
 * bar give meshes and widgets one look. Canvases are layered by the number passed to ui.canvas:
 * the overlay has 3, the dialog 5 and the advert 8, so a new layer has to be fitted among these.
 */
#include "authoring/HangarScene.hpp"

#include "authoring/MenuDialog.hpp"
#include "authoring/MeshKit.hpp"
#include "authoring/StandSky.hpp"
#include "authoring/VkAircraftTemplate.hpp"
#include "authoring/VkWorldTemplates.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiText.hpp"
#include "scenes/flight/VkCamera.hpp"
#include "scenes/hangar/VkHangarSceneController.hpp"
#include "scenes/menu/VkDesktopAdvertPanel.hpp"
#include "scenes/menu/VkDialogController.hpp"

#include <memory>
#include <vector>

namespace {

using engine::UiLayout;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// The fourth value is opacity: 0.78 lets the 3D scene show through the bars.
const Vec4 kBar(0.08f, 0.08f, 0.06f, 0.78f);
const Vec4 kButton(0.42f, 0.34f, 0.20f, 0.96f);
// For secondary actions such as Back, Exit and the arrows, so that the main choices stand out in
// kButton.
const Vec4 kQuietButton(0.26f, 0.27f, 0.24f, 0.96f);
const Vec4 kGold(0.95f, 0.85f, 0.55f, 1.0f);
const Vec4 kPale(0.90f, 0.90f, 0.84f, 1.0f);

/// Height of the stand's top above the field.
constexpr float kStandTop = 0.35f;

// The mesh is modelled around its own origin and moved by the transform. Its colours come from the
// vertices, because these objects share the single material of meshkit::vertexColored(); changing
// that material here would change everything else that uses it.
void solid(engine::Scene& scene, const char* name, const std::shared_ptr<engine::Mesh>& mesh, Vec3 at) {
    engine::GameObject& o = scene.createObject(name);
    o.transform().setPosition(at);
    o.addComponent<engine::MeshRenderer>(mesh, meshkit::vertexColored());
}

/// The field, the round stand and a canvas hangar of the period behind it, open to the stand.
void buildGround(engine::Scene& scene) {
    auto field = std::make_shared<engine::Mesh>();
    // Half the field's side. At 2500 it exceeds the camera's far plane of 2200, so the field's
    // edge stays out of view. The strips below repeat every 24 units and are 12 wide (i = -3
    // covers x from -78 to -66), and they lie 0.02 above the grass because coplanar faces would
    // flicker.
    const float h = 2500.0f;
    meshkit::addQuad(*field, Vec3(-h, 0, -h), Vec3(-h, 0, h), Vec3(h, 0, h), Vec3(h, 0, -h),
                     engine::Color(0.34f, 0.47f, 0.22f, 1.0f));
    // Mown strips of the airfield around the stand.
    for (int i = -3; i <= 3; ++i)
        meshkit::addQuad(*field, Vec3(i * 24.0f - 6, 0.02f, -260), Vec3(i * 24.0f - 6, 0.02f, 260),
                         Vec3(i * 24.0f + 6, 0.02f, 260), Vec3(i * 24.0f + 6, 0.02f, -260),
                         engine::Color(0.39f, 0.52f, 0.25f, 1.0f));
    solid(scene, "Floor", field, Vec3(0.0f));

    auto stand = std::make_shared<engine::Mesh>();
    meshkit::addCylinder(*stand, Vec3(0, 0, 0), Vec3(0, kStandTop, 0), 6.5f, 6.2f,
                         engine::Color(0.55f, 0.53f, 0.49f, 1.0f), 40);
    // addCylinder already closes the top with a disc at kStandTop. This darker one lies 0.01
    // higher so that the two do not compete for the same depth, and its radius of 5.6 leaves a
    // lighter rim 0.6 wide.
    meshkit::addDisc(*stand, Vec3(0, kStandTop + 0.01f, 0), Vec3(0, 1, 0), 5.6f,
                     engine::Color(0.47f, 0.44f, 0.40f, 1.0f), 40);
    solid(scene, "Stand", stand, Vec3(0.0f));

    // A canvas hangar: wooden frame, canvas walls and roof, open towards the stand.
    auto shed = std::make_shared<engine::Mesh>();
    const engine::Color canvas(0.78f, 0.73f, 0.60f, 1.0f), wood(0.36f, 0.25f, 0.15f, 1.0f);
    // Here w is half the width, d the depth, and local z = 0 the open front. Placed at z = 14, the
    // shed runs from 14 to 30 in the world and stays clear of the stand, whose radius is 6.5.
    const float w = 13.0f, d = 16.0f, wall = 5.0f, ridge = 8.5f;
    meshkit::addBox(*shed, Vec3(0, wall * 0.5f, d), Vec3(2 * w, wall, 0.2f), canvas);
    meshkit::addBox(*shed, Vec3(-w, wall * 0.5f, d * 0.5f), Vec3(0.2f, wall, d), canvas);
    meshkit::addBox(*shed, Vec3(w, wall * 0.5f, d * 0.5f), Vec3(0.2f, wall, d), canvas);
    // Each roof half is a single sheet without thickness, rising from 5.0 at the wall to 8.5 at
    // the ridge. It can be seen from inside as well because the shared material is double sided.
    meshkit::addQuad(*shed, Vec3(-w, wall, 0), Vec3(-w, wall, d), Vec3(0, ridge, d), Vec3(0, ridge, 0),
                     canvas);
    meshkit::addQuad(*shed, Vec3(0, ridge, 0), Vec3(0, ridge, d), Vec3(w, wall, d), Vec3(w, wall, 0), canvas);
    // Closes the back gable only; the front one stays open and is framed by the two sloping beams
    // below.
    meshkit::addTriangle(*shed, Vec3(-w, wall, d), Vec3(w, wall, d), Vec3(0, ridge, d), canvas);
    for (float x : {-w, -w * 0.5f, 0.0f, w * 0.5f, w})
        meshkit::addBeam(*shed, Vec3(x, 0, 0), Vec3(x, wall, 0), 0.3f, wood);
    meshkit::addBeam(*shed, Vec3(-w, wall, 0), Vec3(0, ridge, 0), 0.3f, wood);
    meshkit::addBeam(*shed, Vec3(0, ridge, 0), Vec3(w, wall, 0), 0.3f, wood);
    solid(scene, "Hangar", shed, Vec3(0, 0, 14));

    // Poplars along the field's edge.
    for (int i = 0; i < 9; ++i) {
        // Nine trees from x = -80 to x = 80, well behind the hangar's back wall at z = 30.
        engine::GameObject& tree = scene.instantiate(vkTreeTemplate(), Vec3(-80.0f + 20.0f * i, 0.0f, 70.0f));
        tree.name = "Tree";
    }
}

// Centres the row on the bar, since index - (count - 1) / 2 is symmetric about zero. The main
// bar's eight buttons have a step of 136 + 12 = 148, so the first sits at -518 and the last at
// 518. At the wide size eight buttons would need 1492 units and overrun the strip of 1280.
engine::UiButton& barButton(engine::UiBuilder& ui, engine::Transform& bar, int index, int count,
                            const char* name, const char* caption, const char* command,
                            Vec4 colour = kButton) {
    // Short bars get wider buttons, so two-word captions stay on one line.
    const float width = count <= 5 ? 176.0f : 136.0f, gap = 12.0f;
    const float x = (static_cast<float>(index) - (count - 1) * 0.5f) * (width + gap);
    return ui.button(bar, name, UiLayout::at({0.5f, 0.5f}, {x, 0}, {width, 54}), caption, command, colour);
}

// Has to stay an aggregate, because the bars are written as brace lists. Leaving out the fourth
// value gives quiet = false and with it the stronger colour.
struct BarButton {
    const char* name;
    const char* caption;
    const char* command;
    bool quiet = false;
};

// Gives each of the four bars the same place at the bottom edge and returns the strip's object.
// The buttons are its children, so switching that one object shows or hides a bar as a whole.
engine::GameObject& bar(engine::UiBuilder& ui, engine::Transform& canvas, const char* name,
                        const std::vector<BarButton>& buttons) {
    auto& strip = ui.panel(canvas, name, UiLayout::at({0.5f, 0.0f}, {0, 0}, {1280, 80}), kBar);
    engine::Transform& t = strip.gameObject().transform();
    const int n = static_cast<int>(buttons.size());
    for (int i = 0; i < n; ++i)
        barButton(ui, t, i, n, buttons[i].name, buttons[i].caption, buttons[i].command,
                  buttons[i].quiet ? kQuietButton : kButton);
    return strip.gameObject();
}

// Starts empty, to be filled through the returned reference. Rich text is off so that characters
// in run-time text, such as a player's name, are not read as markup.
engine::UiText& label(engine::UiBuilder& ui, engine::Transform& parent, const char* name, UiLayout layout,
                      float size, Vec4 colour, engine::TextAlign align = engine::TextAlign::Left) {
    auto& t = ui.text(parent, name, layout, "", size, colour);
    t.richText = false;
    t.align = align;
    return t;
}

// Only hands out pointers: the widgets live in the scene and the controller does not own them, so
// they are valid only while their objects exist.
void buildInterface(engine::Scene& scene, VkHangarSceneController& c) {
    engine::UiBuilder ui(scene);
    engine::Transform& canvas = ui.canvas("HangarGui");

    // Top bar: name, the figures (pressing them converts funds), fuel (pressing it buys fuel), clock.
    ui.panel(canvas, "TopBar", UiLayout::at({0.5f, 1.0f}, {0, 0}, {1280, 60}), kBar);
    c.playerInfo =
        &label(ui, canvas, "PlayerInfo", UiLayout::at({0.0f, 1.0f}, {20, -12}, {320, 36}), 28, kGold);
    c.playerInfo->bold = true;
    auto& convert = ui.button(canvas, "ConvertButton", UiLayout::at({0.5f, 1.0f}, {-60, -8}, {460, 44}), "",
                              "convert", kQuietButton);
    // The button's own caption doubles as the display, so the pointer goes to the text component
    // of its child. The result of findChild is used directly, here and for the fuel button, so
    // ui.button has to keep naming that child "Text".
    c.playerStats = convert.gameObject().findChild("Text")->getComponent<engine::UiText>();
    c.playerStats->richText = false;
    auto& fuel = ui.button(canvas, "FuelButton", UiLayout::at({0.5f, 1.0f}, {260, -8}, {160, 44}), "",
                           "get_fuel", kButton);
    c.fuelText = fuel.gameObject().findChild("Text")->getComponent<engine::UiText>();
    c.hangarTime = &label(ui, canvas, "HangarTime", UiLayout::at({1.0f, 1.0f}, {-20, -16}, {250, 30}), 22,
                          kPale, engine::TextAlign::Right);

    // The aircraft on the stand, left; the arenas and the links, right.
    c.currentAircraftInfo = &label(ui, canvas, "CurrentAircraftInfo",
                                   UiLayout::at({0.0f, 1.0f}, {24, -76}, {460, 36}), 30, kGold);
    c.currentAircraftInfo->bold = true;
    c.currentAircraftDescription = &label(ui, canvas, "CurrentAircraftDescription",
                                          UiLayout::at({0.0f, 1.0f}, {24, -114}, {460, 28}), 22, kPale);
    c.onlineArenas =
        &label(ui, canvas, "OnlineArenas", UiLayout::at({1.0f, 1.0f}, {-20, -76}, {240, 150}), 22, kPale);
    const BarButton links[] = {{"HelpButton", "Help", "help", true},
                               {"DonateButton", "Donate", "paypal", true},
                               {"ChatButton", "Chat", "discord", true}};
    // Counts inwards from the right edge: 2 - i puts Help at -172, Donate at -96 and Chat at -20.
    // The step of 76 leaves 6 units between buttons 70 wide.
    for (int i = 0; i < 3; ++i)
        ui.button(canvas, links[i].name,
                  UiLayout::at({1.0f, 1.0f}, {-20.0f - 76.0f * (2 - i), -236}, {70, 34}), links[i].caption,
                  links[i].command, kQuietButton);
    c.statusText =
        &label(ui, canvas, "StatusText", UiLayout::at({0.0f, 0.0f}, {24, 90}, {420, 24}), 18, kPale);

    // List order is screen order, left to right. Each entry holds object name, caption and
    // command; a caption can be reworded alone, while a command must stay equal to the string its
    // handler expects.
    c.bottomBarMain = &bar(ui, canvas, "BottomBarMain",
                           {{"PrevAircraftButton", "<", "sel_prev_ac", true},
                            {"FlyButton", "Fly", "level_1"},
                            {"NextAircraftButton", ">", "sel_next_ac", true},
                            {"ChangeButton", "Aircraft", "change"},
                            {"ShopButton", "Shop", "shop"},
                            {"UpgradeButton", "Upgrade", "upgrade"},
                            {"SettingsButton", "Settings", "settings"},
                            {"ExitButton", "Exit", "exit", true}});
    c.bottomBarLevel1 = &bar(ui, canvas, "BottomBarLevel1",
                             {{"OfflineButton", "Practice", "offline_play"},
                              {"OnlineButton", "Online", "online_play"},
                              {"BackLevel1Button", "Back", "back_level_1", true}});
    c.bottomBarOffline = &bar(ui, canvas, "BottomBarOffline",
                              {{"EasyButton", "Easy", "practise_easy"},
                               {"NormalButton", "Normal", "practise_normal"},
                               {"HardButton", "Hard", "practise_hard"},
                               {"Duel11Button", "Duel 1 v 1", "practise_duel11"},
                               {"Duel12Button", "Duel 1 v 2", "practise_duel12"},
                               {"ExperimentalButton", "Experimental", "experimental"},
                               {"BackOfflineButton", "Back", "back_offline_play", true}});
    c.bottomBarOnline = &bar(ui, canvas, "BottomBarOnline",
                             {{"FriendlyButton", "Friendly", "online_friendly"},
                              {"FurballButton", "Furball", "online_furball"},
                              {"TeamFurballButton", "Team Furball", "online_team_furball"},
                              {"AdvancedButton", "Advanced", "online_advanced"},
                              {"BackOnlineButton", "Back", "back_online_play", true}});

    // Above the bars: the fade after the log-in (it never takes a press), then the dialog's backdrop.
    engine::Transform& over = ui.canvas("HangarOverlay", 3);
    auto& fade = ui.panel(over, "FadeImage", UiLayout::fill(), Vec4(0.0f));
    fade.raycastTarget = false;
    c.fadeImage = &fade;
    auto& back = ui.panel(over, "DialogBack", UiLayout::fill(), Vec4(0.0f, 0.0f, 0.0f, 0.25f));
    c.dialogBack = &back.gameObject();
    // Inactive at first, because this full-screen panel lies above the main canvas and, unlike the
    // fade, keeps its default raycastTarget; left active it would cover the bars' buttons.
    back.gameObject().setActive(false);

    // The dialog's component sits on the dialog's root object, so dialogPanel and
    // vkDialogController lead to the same object.
    VkDialogController& dialog = buildMenuDialog(ui);
    c.dialogPanel = &dialog.gameObject();
    c.vkDialogController = &dialog;

    // The desktop's advert: the game's own panel, above everything while it counts down.
    engine::Transform& adCanvas = ui.canvas("AdvertGui", 8);
    // The service gets an object of its own instead of sitting on the panel, so switching the
    // panel off does not switch the service off with it.
    auto& service = scene.createObject("AdvertService").addComponent<VkDesktopAdvertPanel>();
    auto& panel = ui.panel(adCanvas, "AdvertPanel", UiLayout::fill(), Vec4(0.05f, 0.06f, 0.08f, 0.97f));
    engine::Transform& p = panel.gameObject().transform();
    auto& title = ui.text(p, "AdvertTitle", UiLayout::at({0.5f, 0.5f}, {0, 150}, {1000, 60}),
                          "A word from Velkor's own hangar", 44, kGold);
    title.align = engine::TextAlign::Center;
    auto& body =
        ui.text(p, "AdvertText", UiLayout::at({0.5f, 0.5f}, {0, 30}, {900, 140}),
                "This is not a third party's advertisement: the desktop game shows its own panel "
                "instead.\nFly the Friendly Arena's flight school, then take your fuel to the furball.",
                26, kPale);
    body.align = engine::TextAlign::Center;
    body.richText = false;
    service.countdownText = &label(ui, p, "AdvertCountdown", UiLayout::at({0.5f, 0.5f}, {0, -110}, {600, 40}),
                                   28, kPale, engine::TextAlign::Center);
    service.panel = &panel.gameObject();
    c.advertService = &service;
}

} // namespace

// The order counts: the camera is aimed from the spawn point's position, the controller takes
// pointers to the sky and the spawn points, and the interface needs the controller.
void buildHangarScene(engine::Scene& scene) {
    const VkStandSky sky = buildStandSky(scene);
    buildGround(scene);

    engine::GameObject& spawn = scene.createObject("SpawnPosition");
    // The stand's height plus the aircraft's resting height, so that the model rests on the top
    // instead of sinking into it.
    spawn.transform().setPosition(Vec3(0, kStandTop + VkAircraftGeometry::RESTING_HEIGHT, 0));
    engine::GameObject& drones = scene.createObject("DroneSpawnPosition");
    // Over the hangar's back wall, and at 12 high enough to clear the ridge at 8.5.
    drones.transform().setPosition(Vec3(0, 12, 30));

    engine::GameObject& cameraObject = scene.createObject("Main Camera");
    cameraObject.tag = "MainCamera";
    const Vec3 target = spawn.transform().position();
    // An offset from the target and not a world position, which is why -eye is the direction of
    // view back to the aircraft. The distance is the square root of 56.25 + 1 + 46.24, about 10.2.
    const Vec3 eye(-7.5f, 1.0f, -6.8f);
    cameraObject.transform().setPosition(target + eye);
    cameraObject.transform().setRotation(engine::lookRotation(-eye));
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.fieldOfView = 60.0f;
    camera.farClipPlane = 2200.0f;
    cameraObject.addComponent<VkCamera>();

    auto& c = scene.createObject("HangarSceneController").addComponent<VkHangarSceneController>();
    c.spawnPosition = &spawn;
    c.droneSpawnPositionObject = &drones;
    c.environmentController = sky.environmentObject;
    c.vkEnvironmentController = sky.environment;
    // The two arrays run in parallel: slot i receives the template named by types[i], so an
    // aircraft must be added to both at the same position and the loop's bound of 9 raised. The
    // slots are addresses of the controller's own fields, which lets one loop fill them. The
    // fields keep the template's address, so the template has to outlive the controller.
    const engine::Template** slots[] = {&c.FOKDR1, &c.CAMEL, &c.FOKD7, &c.SE5A,   &c.PUP,
                                        &c.ALBD3,  &c.FOKE,  &c.DH2,   &c.PUP_TRN};
    const char* types[] = {"FOKDR1", "CAMEL", "FOKD7", "SE5A", "PUP", "ALBD3", "FOKE", "DH2", "PUP_TRN"};
    for (int i = 0; i < 9; ++i) *slots[i] = &vkAircraftTemplate(types[i]);
    buildInterface(scene, c);
}

// Stores the builder under its name without building anything, so it has to run before
// "HangarScene" is asked for.
void registerHangarScene() {
    engine::SceneManager::registerScene("HangarScene", buildHangarScene);
}
