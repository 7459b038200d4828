/*
 * Builds the splash and the login screen and registers both by name. Each builder starts with
 * backdrop, which gives the two screens the same background and titles, then adds a controller on
 * an object of its own and hands it pointers to the widgets it is to update. Buttons carry command
 * strings and nothing here acts on them. The login screen keeps its form and buttons under one
 * group object, apart from the status lines and the dialog, so the group can be hidden alone.
 */
#include "authoring/LoginScenes.hpp"

#include "authoring/MenuDialog.hpp"
#include "content/VkAssetBundleDownloader.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiInputField.hpp"
#include "engine/ui/UiText.hpp"
#include "scenes/login/VkLoginSceneController.hpp"
#include "scenes/login/VkSplashSceneController.hpp"
#include "scenes/menu/VkDialogController.hpp"

namespace {

using engine::UiLayout;
using engine::Vec2;
using engine::Vec4;

const Vec4 kBackground(0.10f, 0.11f, 0.09f, 1.0f);
const Vec4 kPanel(0.16f, 0.16f, 0.13f, 0.92f);
const Vec4 kButton(0.42f, 0.34f, 0.20f, 0.98f);
const Vec4 kQuietButton(0.26f, 0.27f, 0.24f, 0.98f);
const Vec4 kGold(0.95f, 0.85f, 0.55f, 1.0f);
const Vec4 kPale(0.85f, 0.85f, 0.80f, 1.0f);

// Creates the full-screen background before the titles, and callers add their widgets to the
// returned canvas after that. Keep the background first, as the later siblings are meant to lie
// over it.
engine::Transform& backdrop(engine::UiBuilder& ui, const char* canvasName) {
    engine::Transform& canvas = ui.canvas(canvasName);
    ui.panel(canvas, "Background", UiLayout::fill(), kBackground);
    auto& title =
        ui.text(canvas, "Title", UiLayout::at({0.5f, 1.0f}, {0, -40}, {900, 80}), "VELKOR", 64, kGold);
    title.align = engine::TextAlign::Center;
    title.bold = true;
    auto& sub = ui.text(canvas, "Subtitle", UiLayout::at({0.5f, 1.0f}, {0, -118}, {900, 36}),
                        "Fighters of the Western Front, 1915-1918", 24, kPale);
    sub.align = engine::TextAlign::Center;
    return canvas;
}

// The downloader sits on its own object and the controller only points to it. Both texts start
// empty; the log line has rich text off, so that messages are shown as written.
void buildIntroScene(engine::Scene& scene) {
    engine::UiBuilder ui(scene);
    engine::Transform& canvas = backdrop(ui, "IntroGui");
    auto& controller = scene.createObject("SplashSceneController").addComponent<VkSplashSceneController>();
    controller.vkAssetBundleDownloader =
        &scene.createObject("AssetBundleDownloader").addComponent<VkAssetBundleDownloader>();
    controller.downloadText =
        &ui.text(canvas, "DownloadText", UiLayout::at({0.5f, 0.5f}, {0, -10}, {700, 44}), "", 32, kPale);
    controller.downloadText->align = engine::TextAlign::Center;
    controller.loggText = &ui.text(canvas, "LoggText", UiLayout::at({0.5f, 0.0f}, {0, 150}, {700, 110}), "",
                                   18, Vec4(0.6f, 0.6f, 0.55f, 1.0f));
    controller.loggText->align = engine::TextAlign::Center;
    controller.loggText->richText = false;
}

/// A caption above an input field in the form's column.
engine::UiInputField& formField(engine::UiBuilder& ui, engine::Transform& form, const char* name,
                                const char* caption, float y, const char* placeholder) {
    ui.text(form, std::string(name) + "Label", UiLayout::at({0.5f, 1.0f}, {0, y}, {440, 28}), caption, 22,
            kPale);
    auto& f = ui.inputField(form, name, UiLayout::at({0.5f, 1.0f}, {0, y - 30}, {440, 44}), placeholder);
    // Applies to each field built here, the password and the reset code included.
    f.characterLimit = 128;
    return f;
}

// Fills the controller's pointers one by one, so a widget added for the controller needs its
// assignment here as well.
void buildLoginScene(engine::Scene& scene) {
    engine::UiBuilder ui(scene);
    engine::Transform& canvas = backdrop(ui, "LoginGui");
    auto& c = scene.createObject("LoginSceneController").addComponent<VkLoginSceneController>();

    c.statusText =
        &ui.text(canvas, "StatusText", UiLayout::at({0.0f, 0.0f}, {24, 18}, {900, 30}), "", 22, kPale);
    c.statusText->richText = false;
    c.versionText =
        &ui.text(canvas, "VersionText", UiLayout::at({1.0f, 0.0f}, {-24, 18}, {200, 30}), "", 22, kPale);
    c.versionText->align = engine::TextAlign::Right;
    c.windowsArgumentsText = &ui.text(canvas, "WindowsArgumentsText",
                                      UiLayout::at({0.0f, 1.0f}, {16, -10}, {700, 24}), "", 16, kPale);
    c.windowsArgumentsText->richText = false;

    // Everything the player works with; hidden while a dialog is open.
    auto& gui = ui.panel(canvas, "GuiObjects", UiLayout::fill(), Vec4(0.0f));
    // The status, version and arguments texts above are children of the canvas and not of this
    // panel, so they stay visible when guiObjects is switched off. The panel itself is fully
    // transparent and serves only as the group's parent.
    engine::Transform& g = gui.gameObject().transform();
    c.guiObjects = &gui.gameObject();

    auto& formPanel = ui.panel(g, "Form", UiLayout::at({0.5f, 0.5f}, {0, -60}, {500, 380}), kPanel);
    engine::Transform& form = formPanel.gameObject().transform();
    // The rows are 90 units apart: -14, -104, -194 and -284. Within a row the input field starts
    // 30 below its 28 high caption, so a fifth row would need a taller panel than 380.
    c.inputFieldName = &formField(ui, form, "InputFieldName", "Name", -14, "username");
    c.inputFieldUserEmail = &formField(ui, form, "InputFieldUserEmail", "E-mail", -104, "email");
    c.inputFieldUserPassword = &formField(ui, form, "InputFieldUserPassword", "Password", -194, "password");
    // Set on this field only; the name, the e-mail and the reset code stay readable while typed.
    c.inputFieldUserPassword->password = true;
    c.inputFieldUPasswordCode =
        &formField(ui, form, "InputFieldUPasswordCode", "Code from the reset mail", -284, "reset code");

    // Account work on the left (registration first, as the information text says), play on the right.
    struct Button {
        const char* name;
        const char* caption;
        const char* command;
        Vec4 colour;
    };
    // One loop reads left and right with the same index, so both tables need exactly as many
    // entries as its bound of 4. Order in the table is order from top to bottom.
    const Button left[] = {{"RegisterButton", "Create User", "register", kButton},
                           {"ForgotPasswordButton", "Forgot Password", "forgot_password", kQuietButton},
                           {"ChangePasswordButton", "Change Password", "change_password", kQuietButton},
                           {"RemoveUserButton", "Remove User", "remove_user", kQuietButton}};
    const Button right[] = {{"LoginButton", "Login", "login", kButton},
                            {"OfflineButton", "Fly Offline", "offline", kQuietButton},
                            {"DemoButton", "Watch Demo", "demo", kQuietButton},
                            {"InfoButton", "Information", "info", kQuietButton}};
    for (int i = 0; i < 4; ++i) {
        // With the 120 added below, the rows sit at 90, 10, -70 and -150. The step of 80 leaves 20
        // between buttons 60 high, and both columns share y so that they line up.
        const float y = -30.0f - 80.0f * static_cast<float>(i);
        ui.button(g, left[i].name, UiLayout::at({0.0f, 0.5f}, {90, y + 120}, {260, 60}), left[i].caption,
                  left[i].command, left[i].colour);
        ui.button(g, right[i].name, UiLayout::at({1.0f, 0.5f}, {-90, y + 120}, {260, 60}), right[i].caption,
                  right[i].command, right[i].colour);
    }
    const Button bottom[] = {{"PrivacyButton", "Privacy", "privacy", kQuietButton},
                             {"UpdateButton", "Update", "update", kQuietButton},
                             {"ExitButton", "Exit", "exit", kQuietButton}};
    // Places the buttons at x = -170, 0 and 170, which leaves 20 between widths of 150.
    for (int i = 0; i < 3; ++i)
        ui.button(g, bottom[i].name,
                  UiLayout::at({0.5f, 0.0f}, {-170.0f + 170.0f * static_cast<float>(i), 60}, {150, 44}),
                  bottom[i].caption, bottom[i].command, bottom[i].colour);

    // Parented to a canvas of its own and not to guiObjects, so the dialog stays visible while
    // that group is hidden.
    VkDialogController& dialog = buildMenuDialog(ui);
    c.dialogPanel = &dialog.gameObject();
    c.vkDialogController = &dialog;
}

} // namespace

// Registers these two names only; "HangarScene" is registered by registerHangarScene.
void registerLoginScenes() {
    engine::SceneManager::registerScene("IntroScene", buildIntroScene);
    engine::SceneManager::registerScene("LoginScene", buildLoginScene);
}
