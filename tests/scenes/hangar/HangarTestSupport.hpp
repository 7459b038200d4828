#pragma once
// The game's own hangar scene on the shared headless scene fixture, pointed at no server unless a
// test starts one (the real one or a raw test peer), with helpers to tap and read the hangar's dialog.

#include "engine/core/Random.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "scenes/hangar/VkHangarSceneController.hpp"
#include "scenes/support/HeadlessSceneTest.hpp"

namespace hangartest {

namespace fs = std::filesystem;

class HangarSceneTest : public scenetest::HeadlessSceneTest {
protected:
    void SetUp() override {
        HeadlessSceneTest::SetUp();
        // Fuel in the tank: the no-fuel offer stays out of the way unless a test wants it.
        VkPlayerSettings::Fuel = 10;
        VkHangarSceneController::showFlightSchoolNag = false;
        // Nobody listens here unless a test starts a server.
        useServer(1);
        engine::Random::seed(20);
    }
    void TearDown() override {
        HeadlessSceneTest::TearDown();
        VkHangarSceneController::showFlightSchoolNag = true;
    }

    VkHangarSceneController& openHangar() {
        return HeadlessSceneTest::open<VkHangarSceneController>("HangarScene");
    }

    /// Taps a named widget and runs the frame that follows.
    void tap(const std::string& name) {
        HeadlessSceneTest::tap(name);
        tick();
    }
    static bool open(VkHangarSceneController& c) { return c.vkDialogController->isOpen(); }
    static std::string title(VkHangarSceneController& c) { return dialogTitle(c.vkDialogController); }
    static std::string text(VkHangarSceneController& c) { return c.vkDialogController->panelText->text(); }
    bool dialogTitled(VkHangarSceneController& c, const std::string& t, double seconds = 15.0) {
        return runUntil([&] { return title(c) == t; }, seconds);
    }
    bool authenticated(VkHangarSceneController& c) {
        return runUntil([&] { return c.statusText->text() == "CON OK"; });
    }
};

/// A finished flight's log as the flight scenes leave it.
inline std::shared_ptr<VkMissionLogg> missionLog(const std::string& scene, int airKills, int groundKills,
                                                 int airState, int dmgState, int landedState, int minutes = 1,
                                                 const std::string& aircraft = "PUP_TRN") {
    auto log = std::make_shared<VkMissionLogg>();
    log->scene = scene;
    log->aircraft = aircraft;
    log->airKills.resize(static_cast<std::size_t>(airKills));
    log->groundKills.resize(static_cast<std::size_t>(groundKills));
    log->airState = airState;
    log->dmgState = dmgState;
    log->landedState = landedState;
    log->duration = minutes;
    log->score = VkMissionLogg::scoreFor(airKills, dmgState);
    return log;
}

} // namespace hangartest
