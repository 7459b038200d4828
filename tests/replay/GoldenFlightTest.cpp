// Golden flights: fixed-seed headless flights whose per-step flight hash is stored here. They pin
// the whole simulation (flight model, autopilot and AI, guns, damage, the physics world) bit for
// bit, in the sanitizer Debug build of the tests and in Release alike (the build turns off
// floating-point contraction and fast-math everywhere, see the top CMakeLists.txt).
//
// When a change is meant to alter how aircraft fly, the new value is printed by the failing check
// ("flight hash ... after N steps"); or run one case alone:
//     build/debug/bin/replay_tests --gtest_filter='GoldenFlight.*'
// then store the new value in the table below, in a commit that says which behaviour changed and
// why. A change that only reorganises code must leave every value as it is.

#include "authoring/DuelScene.hpp"
#include "authoring/PractiseScenes.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Random.hpp"
#include "replay/VkFlightHash.hpp"
#include "scenes/flight/FlightSceneFixture.hpp"
#include "scenes/flight/VkFlightCamera.hpp"

#include <cmath>
#include <cstdint>
#include <set>
#include <string>

namespace {

class GoldenFlight : public FlightSceneFixture {
protected:
    /// Loads `sceneName` with `seed` and a fixed clock and runs `seconds` of frames of one physics
    /// step each (or until the scene asks to quit), with `pilot(t)` setting the player's input at
    /// the start of every frame; returns the flight hash line.
    template <class Pilot>
    std::string fly(const std::string& sceneName, std::uint64_t seed, double seconds, Pilot pilot) {
        engine_ = std::make_unique<engine::Engine>();
        engine::Time::useVirtualClock(1'700'000'000'000);
        engine::Random::seed(seed);
        engine::Application::setOption("seed", std::to_string(seed));
        engine_->loadScene(sceneName);
        VkFlightHash hash;
        const int frames = static_cast<int>(std::lround(seconds / 0.02));
        for (int frame = 0; frame < frames && !engine::Application::quitRequested(); ++frame) {
            hash.follow(*engine_->currentScene());
            pilot(frame * 0.02);
            tick();
        }
        return hash.line();
    }
};

void noPilot(double) {}

TEST_F(GoldenFlight, DuelOfTwoAiFighters) {
    registerDuelScene();
    EXPECT_EQ(fly("DuelScene", 4, 180.0, noPilot), "flight hash e09694c8ad15bf98 after 9000 steps");
}

TEST_F(GoldenFlight, PracticeFlightAtNormal) {
    registerPractiseScenes();
    engine::Prefs::setString("ShowControlDialog", "NO");
    engine::Prefs::setString("PractiseLevel", "normal");
    engine::Application::setOption("headless", "1");
    VkPlayerSettings::CurrentAircraft = "SE5A";
    // The player's aircraft on the fighting autopilot, mixed with a stick that weaves and pulls,
    // the trigger held in bursts.
    engine::Application::setOption("player-autopilot", "fight");
    const std::string line = fly("TargetDronesScene", 3, 120.0, [](double t) {
        engine::Input::setAxis(0, static_cast<float>(0.4 * std::sin(t / 3.0)));
        engine::Input::setAxis(1, static_cast<float>(0.3 * std::sin(t / 5.0 + 1.0)));
        engine::Input::setAxis(2, static_cast<float>(0.2 * std::cos(t / 4.0)));
        if (std::fmod(t, 6.0) < 1.5)
            engine::Input::pressKey("Space");
        else
            engine::Input::releaseKey("Space");
    });
    EXPECT_EQ(line, "flight hash 2abb503bc730d239 after 6000 steps");
}

// A replay may be watched from any view: the camera must not change the flight. The same practice
// flight with the view stepped through chase, cockpit and padlock every two seconds (panned back
// in the chase view, looking back in the cockpit) ends with the hash of the flight left in the
// chase view.
TEST_F(GoldenFlight, TheCameraViewDoesNotChangeTheFlight) {
    registerPractiseScenes();
    engine::Prefs::setString("ShowControlDialog", "NO");
    engine::Prefs::setString("PractiseLevel", "normal");
    engine::Application::setOption("headless", "1");
    engine::Application::setOption("player-autopilot", "fight");
    const std::string chase = fly("TargetDronesScene", 11, 30.0, noPilot);
    std::set<int> views;
    const std::string viewed = fly("TargetDronesScene", 11, 30.0, [this, &views](double t) {
        const int frame = static_cast<int>(std::lround(t / 0.02));
        auto* c = dynamic_cast<VkFlightSceneControllerBase*>(engine_->currentScene()->controller());
        if (!c) return;
        if (frame % 100 == 50) c->OnMessage("camera");
        if (frame % 100 == 75) c->OnMessage("camera_view");
        if (VkFlightCamera* cam = c->getVkCamera()) views.insert(cam->GetCameraMode());
    });
    EXPECT_EQ(views.size(), 3u) << "the views were stepped through";
    EXPECT_EQ(viewed, chase);
}

} // namespace
