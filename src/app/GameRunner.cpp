#include "app/GameRunner.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "app/DefaultScene.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/DataDir.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Frontend.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Script.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/Browser.hpp"
#include "engine/ui/UiScriptActions.hpp"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

std::string sceneList() {
    std::string out;
    for (const std::string& n : engine::SceneRegistry::names()) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "(none)" : out;
}

void publishOptions(const Options& o, const std::string& scene) {
    engine::Application::setArgs(o.args);
    engine::Application::setOption("scene", scene);
    engine::Application::setOption("data-dir", engine::DataDir::path().string());
    if (o.headless) engine::Application::setOption("headless", "1");
    if (!o.server.empty()) engine::Application::setOption("server", o.server);
    if (o.basePort) engine::Application::setOption("base-port", std::to_string(*o.basePort));
    if (o.seed) engine::Application::setOption("seed", std::to_string(*o.seed));
    if (!o.playerAutopilot.empty()) engine::Application::setOption("player-autopilot", o.playerAutopilot);
    if (!o.contentUrl.empty()) engine::Application::setOption("content-url", o.contentUrl);
    if (!o.contentCa.empty()) engine::Application::setOption("content-ca", o.contentCa);
    if (!o.contentDir.empty()) engine::Application::setOption("content-dir", o.contentDir);
}

std::int64_t systemMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs frames until the time limit, a quit request or a closed window.
void runFrames(engine::Engine& engine, const Options& o, engine::ScriptPlayer* script,
               engine::Frontend* frontend) {
    const auto started = Clock::now();
    auto last = started;
    double simulated = 0.0;
    // Script screenshots are taken once their frame has been drawn and presented.
    std::vector<std::string> shots;
    auto screenshot = [&](const std::string& file) { shots.push_back(file); };
    for (;;) {
        if (engine::Application::quitRequested()) break;
        if (o.seconds && simulated >= *o.seconds - 1e-9) break;
        float dt = kHeadlessFrameSeconds;
        if (frontend) {
            if (!frontend->pollEvents()) break;
            auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        double frameEnd = simulated + dt;
        if (script)
            script->applyUpTo(frameEnd, engine.currentScene(),
                              frontend ? engine::ScriptPlayer::ScreenshotFn(screenshot) : nullptr);
        engine.tick(dt);
        simulated = frameEnd;
        if (frontend) {
            frontend->present();
            for (const std::string& file : shots)
                if (!frontend->screenshot(file)) engine::debugError("screenshot " + file + " failed");
            shots.clear();
        } else if (o.speed > 0.0) {
            // Pace the virtual clock: simulated time runs at `speed` times real time.
            auto due = started + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(simulated / o.speed));
            std::this_thread::sleep_until(due);
        }
    }
}

} // namespace

int runGame(const Options& o) {
    std::string scene = o.scene.empty() ? std::string(kDefaultScene) : o.scene;
    if (!engine::SceneRegistry::has(scene)) {
        std::fprintf(stderr, "velkor: unknown scene '%s'; registered scenes: %s\n", scene.c_str(),
                     sceneList().c_str());
        return 2;
    }
    std::unique_ptr<engine::ScriptPlayer> script;
    if (!o.script.empty()) {
        engine::Script parsed;
        std::string error;
        if (!engine::Script::load(o.script, parsed, error)) {
            std::fprintf(stderr, "velkor: %s\n", error.c_str());
            return 2;
        }
        script = std::make_unique<engine::ScriptPlayer>(std::move(parsed));
    }
    if (!o.dataDir.empty()) engine::DataDir::set(o.dataDir);
    if (!engine::DataDir::ensure()) {
        std::fprintf(stderr, "velkor: cannot create the data directory %s\n",
                     engine::DataDir::path().c_str());
        return 1;
    }
    if (o.seed) engine::Random::seed(*o.seed);
    publishOptions(o, scene);
    engine::setLogToStdout(true);
    engine::Prefs::open(engine::DataDir::path());
    if (!o.practiseLevel.empty()) engine::Prefs::setString("PractiseLevel", o.practiseLevel);

    engine::installUiScriptActions();
    // A headless run opens no browser: the address goes to the log.
    engine::Browser::setHeadless(o.headless);
    std::unique_ptr<engine::Frontend> frontend;
    if (!o.headless) {
        frontend = engine::createFrontend();
        if (!frontend) {
            engine::debugLog("no window available yet; running headless");
        } else if (!frontend->open()) {
            engine::debugLog("cannot open a window; running headless");
            frontend.reset();
        }
    }

    {
        engine::Engine engine;
        if (frontend) {
            engine::Time::useRealClock();
            engine.setRenderHook(frontend->renderHook());
        } else {
            engine::Time::useVirtualClock(systemMillis());
        }
        engine.loadScene(scene);
        runFrames(engine, o, script.get(), frontend.get());
        if (!o.screenshot.empty()) {
            if (frontend) {
                if (!frontend->screenshot(o.screenshot))
                    engine::debugError("screenshot " + o.screenshot + " failed");
            } else {
                engine::debugLog("screenshot " + o.screenshot + " skipped (no window)");
            }
        }
    }
    if (engine::Prefs::dirty()) engine::Prefs::save();
    return 0;
}

} // namespace app
