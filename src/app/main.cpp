#include <csignal>
#include <cstdio>
#include <string>

#include "app/GameRunner.hpp"
#include "app/Options.hpp"
#include "app/Scenes.hpp"
#include "engine/core/Application.hpp"
#include "engine/ui/UiWindowFrontend.hpp"

namespace {
// Ctrl-C and a terminate request end the run like a quit, so preferences are saved.
extern "C" void onStopSignal(int) {
    engine::Application::quit();
}
} // namespace

int main(int argc, char** argv) {
    app::Options options;
    std::string message;
    int code = app::parseOptions(argc, argv, options, message);
    if (code >= 0) {
        std::fputs((message + "\n").c_str(), code == 0 ? stdout : stderr);
        return code;
    }
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    app::registerScenes();
    // Runs without --headless open the SDL window (with the interface drawn and sound) when a display exists.
    engine::WindowOptions window;
    window.width = options.windowWidth;
    window.height = options.windowHeight;
    engine::installUiWindowFrontend(window);
    return app::runGame(options);
}
