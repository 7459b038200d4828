// The online flight's figures, headless and without a renderer:
// - how closely a proxy follows its owner: one flight of a manoeuvring aircraft is recorded (its
//   true position every frame and the AC_UPD it sends every 200 ms, the rate when another aircraft
//   is near), then played into a second flight's online controller with 0, 100 and 200 ms added
//   round trip (half of it each way, +-10 ms jitter, order kept as TCP keeps it); each frame the
//   proxy's shown position is compared with the owner's true position at that moment, in the
//   trainer's wingspans (p50, p95);
// - what a proxy costs: frames with 63 proxies (each updated at 5 Hz) against frames with none.
//   bin/bench/online
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "authoring/OnlineScenes.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/DataDir.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkControlsWriter.hpp"
#include "scenes/online/VkArenaWire.hpp"
#include "scenes/online/VkOnlineFlightSceneController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

namespace {

constexpr float FRAME = 0.02f;
constexpr std::int64_t CLOCK_START = 1'700'000'000'000;
/// The trainer's span in world units (its drawn wings).
constexpr float WINGSPAN = 8.1f;

using PS = VkPlayerSettings;

void prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::setLogToStdout(false);
    engine::DataDir::set(std::filesystem::temp_directory_path() / "velkor-online-bench");
    engine::DataDir::ensure();
    engine::Application::setOption("headless", "1");
    // Nothing listens on this port: the arena connection fails quietly and messages are fed in.
    engine::Application::setOption("base-port", "1");
    registerOnlineScenes();
    engine::Prefs::setString("ShowControlDialog", "NO");
}

/// The owner's stick: gentle turns and pitch changes, so the path is not a straight line.
class Manoeuvre : public VkControlsWriter {
public:
    void writeControls(const VkAircraft&, VkControls& c) override {
        const float t = static_cast<float>(engine::Time::timeAsDouble());
        c.aileronInput = 0.35f * std::sin(t * 0.45f);
        c.elevatorInput = 0.12f + 0.15f * std::sin(t * 0.8f);
        c.rudderInput = 0.0f;
        c.throttleInput = 0.9f;
        c.triggerInput = 0;
    }
};

struct Flight {
    std::unique_ptr<engine::Engine> engine;
    VkOnlineFlightSceneController* controller = nullptr;
    VkAircraft* player = nullptr;

    Flight(const std::string& id, const std::string& name) {
        PS::resetToStartValues();
        VkSessionState::resetToStartValues();
        PS::PlayerId = id;
        PS::PlayerName = name;
        PS::CurrentAircraft = "PUP_TRN";
        engine = std::make_unique<engine::Engine>();
        engine::Time::useVirtualClock(CLOCK_START);
        engine::Random::seed(7);
        engine->loadScene("FurballScene");
        engine->tick(FRAME);
        controller = engine->currentScene()->findObjectOfType<VkOnlineFlightSceneController>();
        player = controller ? controller->getPlayerVkAircraft() : nullptr;
    }
};

struct Recorded {
    std::vector<engine::Vec3> truth; // per frame after the first
    std::vector<std::pair<std::int64_t, std::string>> updates;
};

const Recorded& ownerFlight() {
    static Recorded r = [] {
        prepare();
        Recorded out;
        Flight f("1", "owner");
        if (!f.player || !f.player->rigidBody) return out;
        Manoeuvre stick;
        f.player->controlsWriter = &stick;
        std::int64_t lastSent = 0;
        for (int frame = 0; frame < 50 * 70; ++frame) {
            f.engine->tick(FRAME);
            if (!f.player->rigidBody) break;
            const std::int64_t now = engine::Time::wallMillis();
            out.truth.push_back(f.player->rigidBody->position());
            if (now - lastSent > 200) {
                lastSent = now;
                out.updates.emplace_back(now, f.controller->playerUpdateMessage());
            }
        }
        f.player->controlsWriter = nullptr;
        return out;
    }();
    return r;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void BM_ProxySmoothness(benchmark::State& state) {
    const int roundTripMs = static_cast<int>(state.range(0));
    const Recorded& owner = ownerFlight();
    if (owner.truth.size() < 1000) {
        state.SkipWithError("the owner's flight did not fly");
        return;
    }
    std::vector<double> errors;
    int snaps = 0, blends = 0;
    for (auto _ : state) {
        Flight viewer("2", "viewer");
        if (!viewer.controller) {
            state.SkipWithError("no online controller");
            return;
        }
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> jitter(-10, 10);
        std::deque<std::pair<std::int64_t, std::string>> inFlight;
        std::int64_t lastDue = 0;
        for (const auto& [sent, text] : owner.updates) {
            const int oneWay = roundTripMs / 2 + (roundTripMs ? jitter(rng) : 0);
            lastDue = std::max(lastDue, sent + oneWay);
            inFlight.emplace_back(lastDue, text);
        }
        errors.clear();
        for (std::size_t frame = 0; frame < owner.truth.size(); ++frame) {
            // The viewer's own aircraft watches from 60 units above the owner.
            if (viewer.player && viewer.player->rigidBody) {
                viewer.player->rigidBody->setPosition(owner.truth[frame] + engine::Vec3(0, 60, 0));
            }
            viewer.engine->tick(FRAME);
            const std::int64_t now = engine::Time::wallMillis();
            while (!inFlight.empty() && inFlight.front().first <= now) {
                viewer.controller->handleArenaMessage(inFlight.front().second);
                inFlight.pop_front();
            }
            VkAircraft* proxy = viewer.controller->proxyOf(1);
            // The first two seconds are the join.
            if (!proxy || !proxy->rigidBody || frame < 100) continue;
            errors.push_back(glm::length(proxy->rigidBody->position() - owner.truth[frame]) / WINGSPAN);
        }
        if (auto it = viewer.controller->playerDataMap.find(1);
            it != viewer.controller->playerDataMap.end()) {
            snaps = it->second.pilot->snaps();
            blends = it->second.pilot->blends();
        }
    }
    double path = 0;
    for (std::size_t i = 1; i < owner.truth.size(); ++i)
        path += glm::length(owner.truth[i] - owner.truth[i - 1]);
    state.counters["owner_units_per_s"] = path / (static_cast<double>(owner.truth.size()) * FRAME);
    state.counters["rtt_ms"] = roundTripMs;
    state.counters["p50_wingspans"] = percentile(errors, 0.50);
    state.counters["p95_wingspans"] = percentile(errors, 0.95);
    state.counters["max_wingspans"] = percentile(errors, 1.0);
    state.counters["samples"] = static_cast<double>(errors.size());
    state.counters["blends"] = blends;
    state.counters["snaps"] = snaps;
}

/// Frames of a flight with `proxies` other players, each sending AC_UPD at 5 Hz from a circle of
/// its own; the mean frame time in microseconds over `frames` frames after a warm-up.
double frameMicros(int proxies, int frames) {
    Flight viewer("2", "viewer");
    if (!viewer.controller) return NAN;
    auto feed = [&](int frame) {
        const double t = frame * FRAME;
        for (int i = 0; i < proxies; ++i) {
            if ((frame + i) % 10 != 0) continue; // every 200 ms each
            vkarena::AircraftState s;
            s.name = "pilot" + std::to_string(i);
            s.type = "PUP_TRN";
            s.team = "ALPHA";
            const double a = t * 0.2 + i;
            s.position =
                engine::Vec3(static_cast<float>(std::cos(a) * 300 + (i % 8) * 60), 150.0f + (i % 5) * 10,
                             static_cast<float>(std::sin(a) * 300 + (i / 8) * 60));
            s.rotation = engine::angleAxis(static_cast<float>(-a * 57.2958), engine::Vec3(0, 1, 0));
            s.velocity = engine::Vec3(static_cast<float>(-std::sin(a) * 60), 0.0f,
                                      static_cast<float>(std::cos(a) * 60));
            s.throttle = 0.8f;
            s.engineOn = true;
            viewer.controller->handleArenaMessage(vkarena::updateMessage(std::to_string(100 + i), s));
        }
    };
    for (int f = 0; f < 250; ++f) {
        feed(f);
        viewer.engine->tick(FRAME);
    }
    const auto start = std::chrono::steady_clock::now();
    for (int f = 250; f < 250 + frames; ++f) {
        feed(f);
        viewer.engine->tick(FRAME);
    }
    const auto us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    if (static_cast<int>(viewer.controller->playerDataMap.size()) != proxies) return NAN;
    return us / frames;
}

void BM_FrameCostPerProxy(benchmark::State& state) {
    prepare();
    const int proxies = static_cast<int>(state.range(0));
    double base = 0, loaded = 0;
    for (auto _ : state) {
        base = frameMicros(0, 1500);
        loaded = frameMicros(proxies, 1500);
    }
    if (std::isnan(base) || std::isnan(loaded)) {
        state.SkipWithError("the proxies were not all shown");
        return;
    }
    state.counters["proxies"] = proxies;
    state.counters["frame_us_without"] = base;
    state.counters["frame_us_with"] = loaded;
    state.counters["us_per_proxy_per_frame"] = (loaded - base) / proxies;
}

} // namespace

BENCHMARK(BM_ProxySmoothness)->Arg(0)->Arg(100)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameCostPerProxy)->Arg(63)->Iterations(1)->Unit(benchmark::kMillisecond);
