#include "app/GameRunner.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/DefaultScene.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/DataDir.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Frontend.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/Script.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/Browser.hpp"
#include "engine/ui/UiScriptActions.hpp"
#include "replay/VkFlightRecorder.hpp"
#include "replay/VkRecording.hpp"
#include "session/VkSessionState.hpp"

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

// What the friendly briefing would have chosen, for a flight started straight in its scene.
void chooseFriendlyActivity(const std::string& choice) {
    if (choice.rfind("lesson_", 0) == 0)
        VkSessionState::selected_friendly_lesson = choice;
    else if (choice.rfind("challange_", 0) == 0)
        VkSessionState::selected_friendly_challange = choice;
    else if (!choice.empty())
        VkSessionState::selected_friendly_af = choice;
}

std::int64_t systemMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Preferences and options a flight reads, carried in a recording.
constexpr const char* kRecordedPrefs[] = {"PractiseLevel", "ShowControlDialog"};
constexpr const char* kRecordedOptions[] = {"player-autopilot"};

// A recording or a replay of the run, if either was asked for.
struct FlightTape {
    VkFlightRecorder* recorder = nullptr;
    VkFlightReplay* replay = nullptr;
};

// Runs frames until the time limit (a replay: its last recorded frame), a quit request or a closed
// window. A replay in the window pauses and resumes with Space.
void runFrames(engine::Engine& engine, const Options& o, engine::ScriptPlayer* script,
               engine::Frontend* frontend, FlightTape tape) {
    const auto started = Clock::now();
    const std::clock_t cpuStarted = std::clock();
    auto last = started;
    double simulated = 0.0;
    bool paused = false;
    // Script screenshots are taken once their frame has been drawn and presented.
    std::vector<std::string> shots;
    auto screenshot = [&](const std::string& file) { shots.push_back(file); };
    // A timed run is a test or a measurement: only the background and a minimised window stop it,
    // not another window taking the focus of a shared display.
    if (frontend && o.seconds) frontend->setPauseOnFocusLoss(false);
    std::optional<Clock::time_point> suspendedSince;
    for (;;) {
        if (engine::Application::quitRequested()) break;
        if (tape.replay ? !tape.replay->framesLeft() : o.seconds && simulated >= *o.seconds - 1e-9) break;
        float dt = kHeadlessFrameSeconds;
        const auto frameBegin = Clock::now();
        if (frontend) {
            if (!frontend->pollEvents()) break;
            auto now = Clock::now();
            // Away from the player: nothing ticks, so the simulation and its clock stand still.
            if (frontend->suspended()) {
                if (!suspendedSince) {
                    suspendedSince = now;
                    std::printf("velkor: paused in the background at %.3f s of the simulation clock\n",
                                engine::Time::timeAsDouble());
                    std::fflush(stdout);
                }
                engine::Input::endFrame();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            if (suspendedSince) {
                // The time away is not a frame's time.
                std::printf("velkor: the simulation stood still for %.1f s in the background, at %.3f s of "
                            "the simulation clock\n",
                            std::chrono::duration<double>(now - *suspendedSince).count(),
                            engine::Time::timeAsDouble());
                std::fflush(stdout);
                suspendedSince.reset();
                last = now;
            }
            // A frame longer than the engine takes (the first one builds the scene) counts as the
            // engine counts it, so --seconds and a script's times are the simulation's own.
            dt = std::min(std::chrono::duration<float>(now - last).count(), engine::Time::maximumDeltaTime());
            last = now;
        }
        if (tape.replay) {
            if (frontend && engine::Input::getKeyDown("Space")) paused = !paused;
            if (paused) {
                frontend->present();
                engine::Input::endFrame();
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
                continue;
            }
            dt = tape.replay->takeFrame();
            tape.replay->follow(*engine.currentScene());
        }
        if (tape.recorder) {
            tape.recorder->follow(*engine.currentScene());
            tape.recorder->frame(dt);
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
            // A replay in the window runs at its recorded pace (times --speed).
            if (tape.replay && o.speed > 0.0)
                std::this_thread::sleep_until(frameBegin + std::chrono::duration_cast<Clock::duration>(
                                                               std::chrono::duration<double>(dt / o.speed)));
        } else if (o.speed > 0.0) {
            // Pace the virtual clock: simulated time runs at `speed` times real time.
            auto due = started + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(simulated / o.speed));
            std::this_thread::sleep_until(due);
        }
    }
    if (!frontend) {
        // The pace a headless run reached, by the wall clock and by this process's CPU time.
        const double wall = std::chrono::duration<double>(Clock::now() - started).count();
        const double cpu = static_cast<double>(std::clock() - cpuStarted) / CLOCKS_PER_SEC;
        std::printf("velkor: simulated %.1f s in %.2f s (%.0fx real time), CPU %.2f s (%.0fx)\n", simulated,
                    wall, wall > 0 ? simulated / wall : 0.0, cpu, cpu > 0 ? simulated / cpu : 0.0);
    }
}

} // namespace

int runGame(const Options& given) {
    Options o = given;
    std::unique_ptr<VkFlightReplay> replay;
    if (!o.replay.empty()) {
        VkRecording recording;
        std::string error;
        if (!VkRecording::load(o.replay, recording, error)) {
            std::fprintf(stderr, "velkor: %s\n", error.c_str());
            return 2;
        }
        // The recording decides what flies: its scene, seed, preferences and options.
        o.scene = recording.scene;
        o.seed = recording.seed;
        for (const auto& [key, value] : recording.options)
            if (key == "player-autopilot") o.playerAutopilot = value;
        replay = std::make_unique<VkFlightReplay>(std::move(recording));
    }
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
    // A recorded flight needs a seed to be played again: without one it takes the clock's.
    if (!o.record.empty() && !o.seed) o.seed = static_cast<std::uint64_t>(systemMillis());
    if (o.seed) engine::Random::seed(*o.seed);
    publishOptions(o, scene);
    engine::setLogToStdout(true);
    engine::setStdoutLevel(engine::logLevelFromName(o.logLevel).value_or(engine::LogLevel::Info));
    engine::Prefs::open(engine::DataDir::path());
    if (!o.practiseLevel.empty()) engine::Prefs::setString("PractiseLevel", o.practiseLevel);
    chooseFriendlyActivity(o.friendly);
    if (replay)
        for (const auto& [key, value] : replay->recording().prefs) {
            if (value.empty())
                engine::Prefs::deleteKey(key);
            else
                engine::Prefs::setString(key, value);
        }

    // Recorded and replayed flights run on the virtual clock, in a window too, so game-logic
    // timers follow the frames and not the machine.
    const std::int64_t clockStart = replay ? replay->recording().clockStart : systemMillis();
    std::unique_ptr<VkFlightRecorder> recorder;
    if (!o.record.empty()) {
        VkRecording header;
        header.build = VkRecording::thisBuild();
        header.seed = *o.seed;
        header.scene = scene;
        header.clockStart = clockStart;
        // An absent preference is recorded empty, and a replay removes it.
        for (const char* key : kRecordedPrefs) header.prefs.emplace_back(key, engine::Prefs::getString(key));
        for (const char* key : kRecordedOptions)
            if (auto value = engine::Application::option(key)) header.options.emplace_back(key, *value);
        recorder = std::make_unique<VkFlightRecorder>();
        std::string error;
        if (!recorder->open(o.record, header, error)) {
            std::fprintf(stderr, "velkor: %s\n", error.c_str());
            return 1;
        }
    }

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
        if (frontend && !recorder && !replay)
            engine::Time::useRealClock();
        else
            engine::Time::useVirtualClock(clockStart);
        if (frontend) engine.setRenderHook(frontend->renderHook());
        engine.loadScene(scene);
        runFrames(engine, o, script.get(), frontend.get(), FlightTape{recorder.get(), replay.get()});
        if (!o.screenshot.empty()) {
            if (frontend) {
                if (!frontend->screenshot(o.screenshot))
                    engine::debugError("screenshot " + o.screenshot + " failed");
            } else {
                engine::debugLog("screenshot " + o.screenshot + " skipped (no window)");
            }
        }
    }
    int code = 0;
    if (recorder) {
        if (!recorder->finish()) {
            std::fprintf(stderr, "velkor: writing the recording %s failed\n", o.record.c_str());
            code = 1;
        }
        std::printf("%s\n", recorder->hash().line().c_str());
    }
    if (replay) {
        std::printf("%s\n", replay->hash().line().c_str());
        if (replay->matches()) {
            std::printf("replay matches the recording\n");
        } else {
            const VkRecording& r = replay->recording();
            std::printf("replay differs from the recording (recorded flight hash %s after %lld steps%s)\n",
                        VkFlightHash::hex(r.hash).c_str(), static_cast<long long>(r.steps),
                        replay->controlsMismatch() ? ", and the player's controls did not line up" : "");
            code = 1;
        }
    }
    std::fflush(stdout);
    // A replay leaves the player's preferences as they were.
    if (!replay && engine::Prefs::dirty()) engine::Prefs::save();
    return code;
}

} // namespace app
