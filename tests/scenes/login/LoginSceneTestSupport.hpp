#pragma once
// The game's own log-in scenes on the shared headless scene fixture, with the helpers to type into
// the fields, read the log-in dialog and look through the data directory.

#include "engine/ui/UiInputField.hpp"
#include "scenes/login/VkLoginSceneController.hpp"
#include "scenes/support/HeadlessSceneTest.hpp"

#include <fstream>

namespace logintest {

namespace fs = std::filesystem;

class LoginSceneTest : public scenetest::HeadlessSceneTest {
protected:
    void setArgs(std::vector<std::string> args) { engine::Application::setArgs(std::move(args)); }

    /// Loads the log-in scene and runs its first frame.
    VkLoginSceneController& openLogin() { return open<VkLoginSceneController>("LoginScene"); }

    bool connected(VkLoginSceneController& c) {
        return runUntil([&] { return c.statusText->text().rfind("CONNECTED", 0) == 0; });
    }

    /// Types into a named field, as a player would.
    void fill(const std::string& name, const std::string& text) {
        auto* f = scene().find(name)->getComponent<engine::UiInputField>();
        ASSERT_NE(f, nullptr) << name;
        f->setText("");
        f->typeText(text);
    }
    static std::string title(VkLoginSceneController& c) { return c.vkDialogController->titleText->text(); }
    static std::string text(VkLoginSceneController& c) { return c.vkDialogController->panelText->text(); }
    bool dialogTitled(VkLoginSceneController& c, const std::string& t, double seconds = 15.0) {
        return waitDialog(c.vkDialogController, t, seconds);
    }

    /// Every file below the data directory, read whole.
    std::string allDataFiles() {
        std::string all;
        for (const auto& e : fs::recursive_directory_iterator(root_))
            if (e.is_regular_file()) {
                std::ifstream in(e.path(), std::ios::binary);
                all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        return all;
    }
};

} // namespace logintest
