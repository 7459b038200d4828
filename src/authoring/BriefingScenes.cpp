/*
 * Builds the four briefing menus shown before a flight: friendly, furball, team furball and
 * advanced. Each builder creates its controller first, then lays out the widgets and stores
 * pointers to them in the controller, and adds the dialog last. The controller finds its widgets
 * only through these pointers, so a field left out here stays unconnected. Buttons work the other
 * way round: they carry a command string such as "next" or "button_map", which must match what the
 * receiving side expects. Shared helpers keep the frame, panels, tables and tabs alike across the
 * menus.
 */
#include "authoring/BriefingScenes.hpp"

#include "authoring/MenuDialog.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiRect.hpp"
#include "engine/ui/UiText.hpp"
#include "maps/VkArenaMapLayout.hpp"
#include "scenes/briefing/VkAdvancedBriefingSceneController.hpp"
#include "scenes/briefing/VkColumnText.hpp"
#include "scenes/briefing/VkFriendlyBriefingSceneController.hpp"
#include "scenes/briefing/VkFurballBriefingSceneController.hpp"
#include "scenes/briefing/VkTeamFurballBriefingSceneController.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "scenes/menu/VkReactiveButton.hpp"

#include <string>
#include <vector>

namespace {

using engine::UiLayout;
using engine::Vec2;
using engine::Vec4;

// Colours are red, green, blue and opacity from 0 to 1. The panels and buttons stay slightly
// see-through. kAlpha and kBravo are the colours of the two teams' buttons and have nothing to do
// with opacity.
const Vec4 kBackground(0.10f, 0.11f, 0.09f, 1.0f);
const Vec4 kPanel(0.16f, 0.16f, 0.13f, 0.92f);
const Vec4 kButton(0.42f, 0.34f, 0.20f, 0.98f);
const Vec4 kQuietButton(0.26f, 0.27f, 0.24f, 0.98f);
const Vec4 kGold(0.95f, 0.85f, 0.55f, 1.0f);
const Vec4 kPale(0.85f, 0.85f, 0.80f, 1.0f);
const Vec4 kAlpha(0.35f, 0.45f, 0.85f, 0.98f);
const Vec4 kBravo(0.75f, 0.3f, 0.25f, 0.98f);

/// The frame every briefing shares: the background, the title, the status line, "Back" and the
/// dialog; returns the canvas.
engine::Transform& frame(engine::UiBuilder& ui, VkBriefingSceneControllerBase& c, const char* title) {
    engine::Transform& canvas = ui.canvas("BriefingGui");
    ui.panel(canvas, "Background", UiLayout::fill(), kBackground);
    auto& t = ui.text(canvas, "Title", UiLayout::at({0.0f, 1.0f}, {40, -30}, {700, 48}), title, 34, kGold);
    t.bold = true;
    // The controller keeps a plain pointer to a component that belongs to the scene, so it must
    // not delete it or use it after the scene is gone.
    c.statusText =
        &ui.text(canvas, "StatusText", UiLayout::at({0.5f, 0.0f}, {0, 22}, {700, 28}), "", 20, kPale);
    c.statusText->align = engine::TextAlign::Center;
    // With rich text off, a message containing "<" is shown as it is and not read as markup.
    c.statusText->richText = false;
    ui.button(canvas, "BackButton", UiLayout::at({0.0f, 0.0f}, {110, 50}, {180, 56}), "Back", "back",
              kQuietButton);
    return canvas;
}

// Connects the dialog to the controller twice: as an object and as the component that runs it. The
// builders call this after all their other widgets.
void dialog(engine::UiBuilder& ui, VkBriefingSceneControllerBase& c) {
    VkDialogController& d = buildMenuDialog(ui);
    c.dialogPanel = &d.gameObject();
    c.vkDialogController = &d;
}

// Makes a panel with an empty text inside it, 14 units in from each edge. The text object gets the
// plain name and the panel the name with "Panel" added, so "BriefingText" sits in
// "BriefingTextPanel". The text is returned, not the panel, because that is what the controller
// fills.
engine::UiText& textPanel(engine::UiBuilder& ui, engine::Transform& parent, const std::string& name,
                          const UiLayout& layout, float fontSize) {
    auto& panel = ui.panel(parent, name + "Panel", layout, kPanel);
    auto& t = ui.text(panel.gameObject().transform(), name, UiLayout::fill(14.0f), "", fontSize, kPale);
    t.richText = false;
    return t;
}

// Like textPanel, but for text set in columns. UiBuilder's text call makes a plain UiText, so the
// object, its rectangle and the VkColumnText are put together by hand here. A panel 600 wide
// leaves 572 for the table after the 14 units on each side.
VkColumnText& tablePanel(engine::Scene& scene, engine::UiBuilder& ui, engine::Transform& parent,
                         const std::string& name, const UiLayout& layout, std::vector<float> columns) {
    auto& panel = ui.panel(parent, name + "Panel", layout, kPanel);
    engine::GameObject& g = scene.createObject(name, &panel.gameObject().transform());
    g.addComponent<engine::UiRect>(UiLayout::fill(14.0f));
    auto& t = g.addComponent<VkColumnText>("", 20.0f, kPale);
    t.richText = false;
    t.columns = std::move(columns);
    return t;
}

// Adds a tab button in the row below the title and returns the VkReactiveButton placed on the same
// object, which the controller keeps. Tabs are 200 wide, so callers step x by 220 (30, 250, 470)
// to leave a gap of 20.
VkReactiveButton& tab(engine::UiBuilder& ui, engine::Transform& parent, const char* name, float x,
                      const char* caption, const char* command) {
    auto& b = ui.button(parent, name, UiLayout::at({0.0f, 1.0f}, {x, -96}, {200, 46}), caption, command,
                        kQuietButton);
    return b.gameObject().addComponent<VkReactiveButton>();
}

void buildFurballBriefing(engine::Scene& scene) {
    engine::UiBuilder ui(scene);
    auto& c =
        scene.createObject("FurballBriefingSceneController").addComponent<VkFurballBriefingSceneController>();
    engine::Transform& canvas = frame(ui, c, "FURBALL ARENA");
    auto& info = ui.text(canvas, "Info", UiLayout::at({0.0f, 1.0f}, {40, -80}, {900, 30}),
                         "Every pilot for himself. One fuel unit per flight.", 20, kPale);
    info.richText = false;
    // The score list has a fourth column that the current scores on the right do without.
    c.scoresListText = &tablePanel(scene, ui, canvas, "ScoresListText",
                                   UiLayout::at({0.0f, 0.5f}, {30, 10}, {600, 470}), {0, 60, 330, 450});
    c.currentScoreText = &tablePanel(scene, ui, canvas, "CurrentScoreText",
                                     UiLayout::at({1.0f, 0.5f}, {-30, 90}, {600, 310}), {0, 60, 330});
    c.yourScoreText = &tablePanel(scene, ui, canvas, "YourScoreText",
                                  UiLayout::at({1.0f, 0.5f}, {-30, -115}, {600, 80}), {0, 60, 330, 450});
    // This text stands until the controller has a score to put in its place.
    c.yourScoreText->setText("Your Monthly Score:\nnot in this month's list yet");
    ui.button(canvas, "NextButton", UiLayout::at({1.0f, 0.0f}, {-110, 50}, {180, 56}), "Fly", "next",
              kButton);
    dialog(ui, c);
}

// Uses the same score panels as the furball briefing, but has two buttons to fly in place of one,
// so that the choice of side and the start are a single click.
void buildTeamFurballBriefing(engine::Scene& scene) {
    engine::UiBuilder ui(scene);
    auto& c = scene.createObject("TeamFurballBriefingSceneController")
                  .addComponent<VkTeamFurballBriefingSceneController>();
    engine::Transform& canvas = frame(ui, c, "TEAM FURBALL ARENA");
    auto& info = ui.text(canvas, "Info", UiLayout::at({0.0f, 1.0f}, {40, -80}, {900, 30}),
                         "Two teams, ALPHA and BRAVO. Choose your side and fly.", 20, kPale);
    info.richText = false;
    c.scoresListText = &tablePanel(scene, ui, canvas, "ScoresListText",
                                   UiLayout::at({0.0f, 0.5f}, {30, 10}, {600, 470}), {0, 60, 330, 450});
    c.currentScoreText = &tablePanel(scene, ui, canvas, "CurrentScoreText",
                                     UiLayout::at({1.0f, 0.5f}, {-30, 90}, {600, 310}), {0, 60, 330});
    c.yourScoreText = &tablePanel(scene, ui, canvas, "YourScoreText",
                                  UiLayout::at({1.0f, 0.5f}, {-30, -115}, {600, 80}), {0, 60, 330, 450});
    c.yourScoreText->setText("Your Monthly Score:\nnot in this month's list yet");
    // The side travels in the command itself. The two buttons are 160 wide and 180 apart, which
    // leaves 20 between them.
    ui.button(canvas, "NextAlphaButton", UiLayout::at({1.0f, 0.0f}, {-280, 50}, {160, 56}), "Fly ALPHA",
              "next_alpha", kAlpha);
    ui.button(canvas, "NextBravoButton", UiLayout::at({1.0f, 0.0f}, {-100, 50}, {160, 56}), "Fly BRAVO",
              "next_bravo", kBravo);
    dialog(ui, c);
}

/// The map on the right of a map briefing, in a panel object that the controller shows and hides.
void mapSide(engine::Scene& scene, engine::Transform& canvas, VkMapBriefingSceneController& c) {
    // The map gets a parent object of its own, so that switching this one object shows or hides
    // everything in it. The parameter is the base class shared by the advanced and friendly
    // controllers, so both can use this function.
    engine::GameObject& panel = scene.createObject("MapPanel", &canvas);
    c.mapPanel = &panel;
    VkArenaMapFrame f;
    // The window spans x 560 to 1140 and y 130 to 570. On a canvas of 1280 by 720 that is the same
    // rectangle as the 580 by 440 panels anchored 140 in from the right edge, so the map and those
    // panels take each other's place. If one is moved, the other has to follow.
    f.centre = Vec2(850.0f, 350.0f);
    f.window = Vec2(580.0f, 440.0f);
    f.picture = 1060.0f;
    c.mapController = &vkBuildArenaMap(scene, panel.transform(), f);
}

void buildAdvancedBriefing(engine::Scene& scene) {
    engine::UiBuilder ui(scene);
    auto& c = scene.createObject("AdvancedBriefingSceneController")
                  .addComponent<VkAdvancedBriefingSceneController>();
    engine::Transform& canvas = frame(ui, c, "ADVANCED ARENA");
    c.mapButton = &tab(ui, canvas, "MapButton", 30, "Map", "button_map");
    c.armoryButton = &tab(ui, canvas, "ArmoryButton", 250, "Armory", "button_armory");
    c.briefingText =
        &textPanel(ui, canvas, "BriefingText", UiLayout::at({0.0f, 0.5f}, {30, -10}, {500, 440}), 21);
    mapSide(scene, canvas, c);
    // Covers the same area as the map. Nothing is hidden while building, so it is up to the
    // controller to show one of the two at a time.
    auto& armory =
        ui.panel(canvas, "ArmoryPanel", UiLayout::at({1.0f, 0.5f}, {-140, -10}, {580, 440}), kPanel);
    c.armoryPanel = &armory.gameObject();
    ui.text(armory.gameObject().transform(), "ArmoryText", UiLayout::fill(16.0f),
            "Armory:\nYour aircraft carries its upgraded engine, fuel tank and guns in this arena.\n\n"
            "Pick the airfield to start from on the map before you fly.",
            22, kPale)
        .richText = false;
    ui.button(canvas, "NextButton", UiLayout::at({1.0f, 0.0f}, {-110, 50}, {180, 56}), "Fly", "next",
              kButton);
    dialog(ui, c);
}

// The friendly briefing has three tabs for one area on the right: the map, the flight school and
// the challenges. All three panels are created here and handed to the controller.
void buildFriendlyBriefing(engine::Scene& scene) {
    engine::UiBuilder ui(scene);
    auto& c = scene.createObject("FriendlyBriefingSceneController")
                  .addComponent<VkFriendlyBriefingSceneController>();
    engine::Transform& canvas = frame(ui, c, "FRIENDLY ARENA");
    c.mapButton = &tab(ui, canvas, "MapButton", 30, "Map", "button_map");
    c.flightSchoolButton =
        &tab(ui, canvas, "FlightSchoolButton", 250, "Flight school", "button_flightschool");
    c.challangesButton = &tab(ui, canvas, "ChallangesButton", 470, "Challanges", "button_challanges");
    c.briefingText =
        &textPanel(ui, canvas, "BriefingText", UiLayout::at({0.0f, 0.5f}, {30, -10}, {500, 440}), 21);
    mapSide(scene, canvas, c);

    // One layout serves both panels, so they cannot drift apart when it is edited.
    const UiLayout right = UiLayout::at({1.0f, 0.5f}, {-140, -10}, {580, 440});
    auto& school = ui.panel(canvas, "FlightSchoolPanel", right, kPanel);
    c.flightSchoolPanel = &school.gameObject();
    auto& challenges = ui.panel(canvas, "ChallangesPanel", right, kPanel);
    c.challangesPanel = &challenges.gameObject();
    // Builds four rows in both panels at once. The tops lie at -24, -86, -148 and -210, so buttons
    // 50 high have 12 between them and the last ends at 260 of the panel's 440. The arrays count
    // from 0 but names and commands from 1: index 0 holds "Lesson1Button" with the command
    // "lesson_1".
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        const float y = -24.0f - 62.0f * static_cast<float>(i);
        auto& lesson = ui.button(school.gameObject().transform(), "Lesson" + n + "Button",
                                 UiLayout::at({0.0f, 1.0f}, {20, y}, {200, 50}), "Lesson " + n, "lesson_" + n,
                                 kQuietButton);
        c.lessonButtons[i] = &lesson.gameObject().addComponent<VkReactiveButton>();
        // The spelling "challange_" is part of the command, so it can only be changed together
        // with the code that receives it.
        auto& challenge = ui.button(challenges.gameObject().transform(), "Challange" + n + "Button",
                                    UiLayout::at({0.0f, 1.0f}, {20, y}, {200, 50}), "Challange " + n,
                                    "challange_" + n, kQuietButton);
        c.challangeButtons[i] = &challenge.gameObject().addComponent<VkReactiveButton>();
    }
    engine::GameObject& scores = scene.createObject("ScoresText", &challenges.gameObject().transform());
    // Stretches with the panel, less 250 in width and 28 in height, and sits 115 right of its
    // centre. In a panel 580 wide that gives a table 330 wide from x 240 to 570, clear of the
    // buttons, which end at 220.
    scores.addComponent<engine::UiRect>(
        UiLayout{{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {115, 0}, {-250, -28}});
    auto& st = scores.addComponent<VkColumnText>("", 18.0f, kPale);
    st.richText = false;
    st.columns = {0, 140, 260};
    c.scoresText = &st;
    ui.button(canvas, "NextButton", UiLayout::at({1.0f, 0.0f}, {-110, 50}, {180, 56}), "Fly", "next",
              kButton);
    dialog(ui, c);
}

} // namespace

// The names given here are the keys by which the scenes are asked for, so renaming one means
// changing its callers too. The order of the four calls has no effect on the result.
void registerBriefingScenes() {
    engine::SceneManager::registerScene("FriendlyBriefingScene", buildFriendlyBriefing);
    engine::SceneManager::registerScene("FurballBriefingScene", buildFurballBriefing);
    engine::SceneManager::registerScene("TeamFurballBriefingScene", buildTeamFurballBriefing);
    engine::SceneManager::registerScene("AdvancedBriefingScene", buildAdvancedBriefing);
}
