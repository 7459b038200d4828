/*
 * Keeps the process-wide arguments, options and quit request behind static functions. Arguments
 * and options share one struct created on first use, while the quit request is a separate atomic.
 * The struct has no lock, so it must not be written while another thread reads it.
 */
#include "engine/core/Application.hpp"

#include <atomic>
#include <map>

namespace engine {

namespace {
// Set from signal handlers too, so it is a lock-free atomic outside the resettable state.
std::atomic<bool> quitFlag{false};

struct AppState {
    std::vector<std::string> args;
    // The transparent comparator lets option() search by string_view without building a string.
    std::map<std::string, std::string, std::less<>> options;
    bool headless = false;
};

AppState& app() {
    static AppState s;
    return s;
}
} // namespace

Application::Platform Application::platform() {
    return Platform::Desktop;
}

void Application::quit() {
    quitFlag.store(true);
}
bool Application::quitRequested() {
    return quitFlag.load();
}

const std::vector<std::string>& Application::args() {
    return app().args;
}
void Application::setArgs(std::vector<std::string> args) {
    app().args = std::move(args);
}

std::optional<std::string> Application::option(std::string_view name) {
    auto it = app().options.find(name);
    if (it == app().options.end()) return std::nullopt;
    return it->second;
}

bool Application::headless() {
    return app().headless;
}

void Application::setOption(std::string name, std::string value) {
    // Compared before name is moved from below; whatever the value, even "0", the flag turns on.
    if (name == "headless") app().headless = true;
    app().options[std::move(name)] = std::move(value);
}

void Application::reset() {
    app() = AppState{};
    quitFlag.store(false);
}

} // namespace engine
