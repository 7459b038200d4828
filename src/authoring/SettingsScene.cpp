/*
 * Builds the settings screen and registers it. The scene controller is created first, and the page
 * builders then store pointers to their widgets in its fields, which is how it later reads input
 * and writes texts. Buttons carry a command string in place of a callback. The pages all cover the
 * same rectangle, and the squadron page stacks four sub-pages in the same way, so the controller
 * gets their objects in order to show one at a time. The master volume is the exception, with a
 * component of its own on the sound page.
 */
#include "authoring/SettingsScene.hpp"

#include "authoring/MenuDialog.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiDropdown.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiInputField.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiText.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "scenes/settings/VkMasterVolume.hpp"
#include "scenes/settings/VkSettingsSceneController.hpp"

namespace {

using engine::Transform;
using engine::UiLayout;
using engine::Vec4;

const Vec4 kBackground(0.10f, 0.11f, 0.09f, 1.0f);
const Vec4 kPanel(0.15f, 0.15f, 0.12f, 0.92f);
// Besides ordinary buttons, this colour marks the button of the page being shown, while
// kQuietButton marks the others; buildSettingsScene hands both to the controller.
const Vec4 kButton(0.42f, 0.34f, 0.20f, 0.98f);
const Vec4 kQuietButton(0.26f, 0.27f, 0.24f, 0.98f);
const Vec4 kGold(0.95f, 0.85f, 0.55f, 1.0f);
const Vec4 kPale(0.88f, 0.88f, 0.82f, 1.0f);

// Makes a text that starts empty and is filled later. Rich text is off so that characters that
// look like markup are shown as they stand. The returned reference is to the component in the
// scene, so callers may keep its address.
engine::UiText& plain(engine::UiBuilder& ui, Transform& parent, const char* name, const UiLayout& layout,
                      float size = 20, Vec4 colour = kPale) {
    auto& t = ui.text(parent, name, layout, "", size, colour);
    t.richText = false;
    return t;
}

/// One page: a panel right of the page buttons, hidden until its button is pressed.
Transform& page(engine::UiBuilder& ui, Transform& gui, const char* name, const char* heading,
                engine::GameObject*& object) {
    // The page buttons end at x = 20 + 210 = 230, so a page starting at 250 leaves a gap of 20.
    // Its 1010 units of width end at 1260, leaving the same margin on a 1280 wide screen.
    auto& p = ui.panel(gui, name, UiLayout::at({0.0f, 1.0f}, {250, -100}, {1010, 600}), kPanel);
    // The parameter refers to the controller's own pointer field, so this assignment is what lets
    // the controller find the page.
    object = &p.gameObject();
    auto& h = ui.text(p.gameObject().transform(), std::string(name) + "Heading",
                      UiLayout::at({0.0f, 1.0f}, {24, -14}, {900, 36}), heading, 28, kGold);
    h.bold = true;
    return p.gameObject().transform();
}

// Places a button by its offset from the parent's upper left corner, with negative y going down
// and a fixed height of 52. It returns nothing, so a button whose caption changes later is made
// with ui.button directly.
void button(engine::UiBuilder& ui, Transform& parent, const char* name, const char* caption,
            const char* command, float x, float y, float width = 220, Vec4 colour = kButton) {
    ui.button(parent, name, UiLayout::at({0.0f, 1.0f}, {x, y}, {width, 52}), caption, command, colour);
}

void buildPlayerPage(engine::UiBuilder& ui, Transform& gui, VkSettingsSceneController& c) {
    Transform& p = page(ui, gui, "PlayerPage", "Player", c.playerObject);
    c.playerFlightLog = &plain(ui, p, "PlayerFlightLog", UiLayout::at({0.0f, 1.0f}, {24, -64}, {440, 380}));
    auto& email = ui.button(p, "EmailNotificationButton", UiLayout::at({0.0f, 0.0f}, {24, 24}, {260, 52}), "",
                            "email_notification", kButton);
    // The button is made with an empty caption. Its label is looked up here because the
    // controller, not this code, supplies the words.
    c.playerEmailNotificationButtonText = email.gameObject().getComponentInChildren<engine::UiText>(true);
    // The chat colours: a picker of three sliders and a button per channel with its colour beside it.
    ui.text(p, "ChatColorsHeading", UiLayout::at({0.0f, 1.0f}, {520, -64}, {460, 30}), "Chat colours", 24,
            kGold);
    const char* names[] = {"RedSlider", "GreenSlider", "BlueSlider"};
    // Matches names by index, so that the loop can store each slider in the right controller
    // field.
    engine::UiSlider** sliders[] = {&c.redSlider, &c.greenSlider, &c.blueSlider};
    for (int i = 0; i < 3; ++i) {
        // Three rows 48 apart, at -112, -160 and -208.
        const float y = -112.0f - 48.0f * static_cast<float>(i);
        ui.text(p, std::string(names[i]) + "Label", UiLayout::at({0.0f, 1.0f}, {520, y}, {80, 30}),
                i == 0   ? "Red"
                : i == 1 ? "Green"
                         : "Blue",
                20, kPale);
        *sliders[i] = &ui.slider(p, names[i], UiLayout::at({0.0f, 1.0f}, {610, y}, {260, 30}), 0, 1,
                                 i == 0 ? 1.0f : 0.5f);
    }
    // As tall as the three slider rows together: the last slider starts at -208 and is 30 high, so
    // it ends at -238, which is 112 + 126.
    c.colorPickerPanel = &ui.panel(p, "ColorPickerPanel", UiLayout::at({0.0f, 1.0f}, {890, -112}, {90, 126}));
    // One row of the table below. The target is the address of a controller field, so the loop can
    // store the panel it creates without a case per channel.
    struct Channel {
        const char* button;
        const char* caption;
        const char* command;
        const char* panel;
        engine::UiImage** target;
    };
    const Channel channels[] = {
        {"ChatAllButton", "All chat", "set_chat_all_color", "ChatAllPanel", &c.chatAllPanel},
        {"ChatTeamButton", "Team chat", "set_chat_team_color", "ChatTeamPanel", &c.chatTeamPanel},
        {"ChatSquadButton", "Squad chat", "set_chat_squad_color", "ChatSquadPanel", &c.chatSquadPanel}};
    for (int i = 0; i < 3; ++i) {
        // Rows at -280, -344 and -408. A button spans x from 520 to 740, and its colour panel
        // follows at 760 with the same height of 52.
        const float y = -280.0f - 64.0f * static_cast<float>(i);
        button(ui, p, channels[i].button, channels[i].caption, channels[i].command, 520, y, 220,
               kQuietButton);
        *channels[i].target =
            &ui.panel(p, channels[i].panel, UiLayout::at({0.0f, 1.0f}, {760, y}, {120, 52}));
    }
}

void buildSquadPages(engine::UiBuilder& ui, Transform& gui, VkSettingsSceneController& c) {
    Transform& p = page(ui, gui, "SquadPage", "Squadron", c.squadObject);
    const char* tabs[][3] = {{"InfoSquadButton", "Information", "info_squad_page"},
                             {"CreateSquadButton", "Create", "create_squad_page"},
                             {"JoinSquadButton", "Join", "join_squad_page"},
                             {"ManageSquadButton", "Manage", "manage_squad_page"}};
    // Tabs 200 apart and 190 wide, at x = 24, 224, 424 and 624. They end at y = -112, just above
    // the sub-pages, which begin at -120.
    for (int i = 0; i < 4; ++i)
        button(ui, p, tabs[i][0], tabs[i][1], tabs[i][2], 24.0f + 200.0f * static_cast<float>(i), -60, 190,
               kQuietButton);
    // Makes one sub-page in the area under the tabs, 480 high so that it reaches the lower edge of
    // the 600 high page. The object goes into the controller's field, as with the main pages.
    auto sub = [&](const char* name, engine::GameObject*& object) -> Transform& {
        auto& s = ui.panel(p, name, UiLayout::at({0.0f, 1.0f}, {0, -120}, {1010, 480}), Vec4(0.0f));
        // The panel is fully transparent and only groups its children, so it must not take pointer
        // hits itself.
        s.raycastTarget = false;
        object = &s.gameObject();
        return s.gameObject().transform();
    };
    Transform& info = sub("InfoSquadPage", c.infoSquadPage);
    c.infoSquadPageText =
        &plain(ui, info, "InfoSquadPageText", UiLayout::at({0.0f, 1.0f}, {24, -8}, {620, 460}));
    // Sends the same command as the "Squadrons" button on the scores page.
    button(ui, info, "SquadWebButton", "Squadrons on the web", "squad_web", 700, -8, 280, kQuietButton);

    Transform& create = sub("CreateSquadPage", c.createSquadPage);
    c.createSquadPageText =
        &plain(ui, create, "CreateSquadPageText", UiLayout::at({0.0f, 1.0f}, {24, -8}, {960, 130}));
    ui.text(create, "TagLabel", UiLayout::at({0.0f, 1.0f}, {24, -160}, {200, 30}), "Tag", 22, kPale);
    c.inputFieldCreateSquadTag = &ui.inputField(create, "InputFieldCreateSquadTag",
                                                UiLayout::at({0.0f, 1.0f}, {24, -194}, {200, 44}), "tag");
    // Limits the tag to 6 characters; the name field below allows 24.
    c.inputFieldCreateSquadTag->characterLimit = 6;
    ui.text(create, "NameLabel", UiLayout::at({0.0f, 1.0f}, {250, -160}, {400, 30}), "Name", 22, kPale);
    c.inputFieldCreateSquadName =
        &ui.inputField(create, "InputFieldCreateSquadName",
                       UiLayout::at({0.0f, 1.0f}, {250, -194}, {420, 44}), "squadron name");
    c.inputFieldCreateSquadName->characterLimit = 24;
    button(ui, create, "CreateSquadRequestButton", "Create squad", "create_squad", 700, -190);

    Transform& join = sub("JoinSquadPage", c.joinSquadPage);
    c.joinSquadPageText =
        &plain(ui, join, "JoinSquadPageText", UiLayout::at({0.0f, 1.0f}, {24, -8}, {960, 130}));
    // Starts without entries, so there is nothing to choose until the invitations are filled in
    // through the controller's pointer.
    c.squadInviteDropdown =
        &ui.dropdown(join, "SquadInviteDropdown", UiLayout::at({0.0f, 1.0f}, {24, -160}, {420, 44}), {});
    button(ui, join, "JoinSquadRequestButton", "Join squad", "join_squad", 470, -156);

    Transform& manage = sub("ManageSquadPage", c.manageSquadPage);
    c.manageSquadPageText =
        &plain(ui, manage, "ManageSquadPageText", UiLayout::at({0.0f, 1.0f}, {24, -8}, {960, 100}));
    // One name field stands above all the management buttons; none of them has an input of its
    // own.
    c.inputFieldManageSquad = &ui.inputField(
        manage, "InputFieldManageSquad", UiLayout::at({0.0f, 1.0f}, {24, -120}, {420, 44}), "player name");
    c.inputFieldManageSquad->characterLimit = 16;
    const char* actions[][3] = {{"SquadInviteButton", "Invite", "squad_invite"},
                                {"SquadSetCoButton", "Make CO", "squad_set_co"},
                                {"SquadSetXoButton", "Make XO", "squad_set_xo"},
                                {"SquadRemoveButton", "Remove", "squad_remove_player"},
                                {"SquadMailListButton", "Mail list", "squad_mail_list"},
                                {"SquadLeaveButton", "Leave squad", "squad_leave"}};
    // Four buttons to a row: i % 4 gives the column and i / 4 the row. For i = 5 that is column 1,
    // row 1, so x = 24 + 236 = 260 and y = -190 - 64 = -254. That last button, which leaves the
    // squadron, gets the quieter colour.
    for (int i = 0; i < 6; ++i)
        button(ui, manage, actions[i][0], actions[i][1], actions[i][2],
               24.0f + 236.0f * static_cast<float>(i % 4), -190.0f - 64.0f * static_cast<float>(i / 4), 220,
               i == 5 ? kQuietButton : kButton);
}

void buildOtherPages(engine::UiBuilder& ui, Transform& gui, VkSettingsSceneController& c) {
    Transform& controls = page(ui, gui, "ControlsPage", "Controls", c.controlsObject);
    c.controlModeText =
        &plain(ui, controls, "ControlModeText", UiLayout::at({0.0f, 1.0f}, {24, -70}, {900, 30}), 22);
    // Buttons in a row on these pages start 240 apart: the default width of 220 and a gap of 20.
    button(ui, controls, "ControlModeButton", "Stick / tilt", "control_mode", 24, -120);
    button(ui, controls, "GuiModeButton", "Layout", "gui_mode", 264, -120);

    Transform& graphics = page(ui, gui, "GraphicsPage", "Graphics", c.graphicsObject);
    c.graphicsText =
        &plain(ui, graphics, "GraphicsText", UiLayout::at({0.0f, 1.0f}, {24, -70}, {900, 60}), 22);
    button(ui, graphics, "ToggleFpsButton", "Frame rate", "toggle_fps", 24, -150);
    button(ui, graphics, "LogRowsButton", "Log lines", "log_rows", 264, -150);

    Transform& sound = page(ui, gui, "SoundPage", "Sound", c.soundObject);
    ui.text(sound, "MasterVolumeLabel", UiLayout::at({0.0f, 1.0f}, {24, -80}, {200, 30}), "Master volume", 22,
            kPale);
    // Sits on the sound page's object and holds the slider and the value text itself; the settings
    // controller gets no pointer to either. Both fields must be set here before the component can
    // use them.
    auto& volume = sound.gameObject().addComponent<VkMasterVolume>();
    volume.masterVolumeSlider = &ui.slider(sound, "MasterVolumeSlider",
                                           UiLayout::at({0.0f, 1.0f}, {240, -80}, {500, 34}), 0, 1, 0.5f);
    volume.masterVolumeValueText =
        &plain(ui, sound, "MasterVolumeValueText", UiLayout::at({0.0f, 1.0f}, {770, -80}, {100, 30}), 22);

    Transform& scores = page(ui, gui, "ScoresPage", "Scores", c.scoresObject);
    // A fixed text, so no pointer to it is kept.
    plain(ui, scores, "ScoresText", UiLayout::at({0.0f, 1.0f}, {24, -70}, {900, 60}), 22)
        .setText("The scores of every pilot and squadron are on the game server's pages.");
    button(ui, scores, "ScoresWebButton", "Pilot scores", "scores_web", 24, -150);
    button(ui, scores, "ScoresSquadWebButton", "Squadrons", "squad_web", 264, -150);
    button(ui, scores, "DiscordButton", "Community chat", "discord_web", 504, -150);
    // The fourth button ends at 744 + 220 = 964, which still fits the page's width of 1010; a
    // fifth at the same spacing would not.
    button(ui, scores, "WinZipButton", "Desktop game", "win_zip", 744, -150);

    Transform& developer = page(ui, gui, "DeveloperPage", "Developer", c.developerObject);
    auto& upgrades =
        ui.button(developer, "ToggleUpgradesButton", UiLayout::at({0.0f, 1.0f}, {24, -70}, {300, 52}), "",
                  "toggle_upgrades", kButton);
    // The caption depends on the current state, so the label goes to the controller, as with the
    // e-mail button on the player page.
    c.toggleUppgradesText = upgrades.gameObject().getComponentInChildren<engine::UiText>(true);
    button(ui, developer, "ClearVersionHistoryButton", "Show release notes again", "clear_version_history",
           24, -140, 300, kQuietButton);
    button(ui, developer, "ClearTextureCachesButton", "Clear texture caches", "clear_texture_caches", 24,
           -210, 300, kQuietButton);
}

void buildSettingsScene(engine::Scene& scene) {
    engine::UiBuilder ui(scene);
    // Has to exist before any page is built, because the builders write into its fields.
    auto& c = scene.createObject("SettingsSceneController").addComponent<VkSettingsSceneController>();
    Transform& canvas = ui.canvas("SettingsGui");
    // A sibling of GuiObjects and not its child, so hiding that object leaves the background in
    // place.
    ui.panel(canvas, "Background", UiLayout::fill(), kBackground);
    auto& gui = ui.panel(canvas, "GuiObjects", UiLayout::fill(), Vec4(0.0f));
    // This panel covers the whole screen without being visible, so it must let pointer hits
    // through.
    gui.raycastTarget = false;
    c.guiObjects = &gui.gameObject();
    Transform& g = gui.gameObject().transform();
    auto& title =
        ui.text(g, "Heading", UiLayout::at({0.5f, 1.0f}, {0, -18}, {600, 50}), "Settings", 40, kGold);
    title.align = engine::TextAlign::Center;
    title.bold = true;
    c.pageButtonColor = kQuietButton;
    c.shownPageButtonColor = kButton;
    c.statusText = &plain(ui, g, "StatusText", UiLayout::at({0.0f, 0.0f}, {20, 14}, {600, 26}), 18);
    ui.button(g, "BackButton", UiLayout::at({1.0f, 1.0f}, {-20, -18}, {160, 56}), "Back", "back",
              kQuietButton);
    // Object name, caption and command. The command is also the key under which the button's image
    // is stored, so it must be unique. It need not follow the caption: "Scores" sends "misc".
    const char* pages[][3] = {{"PlayerButton", "Player", "player"},
                              {"SquadButton", "Squadron", "squad"},
                              {"ControlsButton", "Controls", "controls"},
                              {"GraphicsButton", "Graphics", "graphics"},
                              {"SoundButton", "Sound", "sound"},
                              {"ScoresButton", "Scores", "misc"},
                              {"DeveloperButton", "Developer", "developer"}};
    for (int i = 0; i < 7; ++i) {
        auto& b =
            ui.button(g, pages[i][0],
                      UiLayout::at({0.0f, 1.0f}, {20, -100.0f - 74.0f * static_cast<float>(i)}, {210, 62}),
                      pages[i][1], pages[i][2], kQuietButton);
        if (i == 0) c.playerButton = &b;
        // Keeps the button's image so that the controller can recolour it when another page is
        // shown.
        c.pageButtons[pages[i][2]] = b.gameObject().getComponent<engine::UiImage>();
    }
    buildPlayerPage(ui, g, c);
    buildSquadPages(ui, g, c);
    buildOtherPages(ui, g, c);
    VkDialogController& dialog = buildMenuDialog(ui);
    c.vkDialogController = &dialog;
}

} // namespace

// Hands over the builder; the widgets are created when the scene is loaded, not here.
void registerSettingsScene() {
    engine::SceneManager::registerScene("SettingsScene", buildSettingsScene);
}
