// What a person needs to aim, hit and win in a practice flight: tracers and hits the log names,
// dialogs that answer the keyboard, a pause, and a trainer that holds its height hands off.

#include "authoring/PractiseScenes.hpp"
#include "authoring/VkAircraftVisual.hpp"
#include "scenes/flight/FlightSceneFixture.hpp"
#include "scenes/flight/VkFlightCamera.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "scenes/flight/VkTargetDronesSceneController.hpp"
#include "scenes/menu/VkDialogController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Script.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "engine/ui/UiButton.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiRect.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiText.hpp"
#include "engine/ui/VirtualStick.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkBullitControl.hpp"
#include "flight/model/VkAircraftModel.hpp"

#include <algorithm>
#include <string>

namespace {

// Runs the practice scene with a fixed clock and random seed, driven by keys and controller
// messages. Preferences and player settings that the scene reads at its start must be set before
// load().
class PlayableFlightTest : public FlightSceneFixture {
protected:
    void SetUp() override {
        FlightSceneFixture::SetUp();
        registerPractiseScenes();
        engine::Application::setOption("headless", "1");
        // Skips the question about the control type, so the briefing is the first dialog a test
        // meets. Tests of that question set the preference back to YES before they call load().
        engine::Prefs::setString("ShowControlDialog", "NO");
    }

    // Builds a new engine on each call, so a test can load several times with other settings.
    // References and pointers taken from an earlier load are dead afterwards.
    VkTargetDronesSceneController& load(const std::string& level = "easy") {
        engine::Prefs::setString("PractiseLevel", level);
        // The old engine goes first; a plain assignment would construct the new one while the old
        // one was still alive.
        engine_.reset();
        engine_ = std::make_unique<engine::Engine>();
        // Clock and seed are fixed before the scene loads, so that its start-up already runs on
        // them and a test repeats the same flight.
        engine::Time::useVirtualClock(1'700'000'000'000);
        engine::Random::seed(11);
        engine_->loadScene("TargetDronesScene");
        tick();
        auto* c = scene().findObjectOfType<VkTargetDronesSceneController>();
        // An ASSERT cannot stand here, because it returns without a value and this function
        // returns a reference.
        EXPECT_NE(c, nullptr);
        return *c;
    }

    VkDialogController& dialog(VkTargetDronesSceneController& c) { return *c.vkDialogController; }

    // One tick follows the key, so its effect can be checked right after the call. Two taps in a
    // row are two separate presses in two frames.
    void tap(const char* key) {
        engine::Input::tapKey(key);
        tick();
    }

    std::string dialogTitle(VkTargetDronesSceneController& c) {
        return dialog(c).titleText ? dialog(c).titleText->text() : std::string();
    }
};

TEST_F(PlayableFlightTest, EveryThirdRoundIsATracerAndAHitNamesItsTarget) {
    VkPlayerSettings::PlayerName = "Tester";
    auto& c = load();
    VkAircraft* player = c.getPlayerVkAircraft();
    ASSERT_NE(player, nullptr);
    VkAircraft* drone = c.createDrone();
    ASSERT_NE(drone, nullptr);
    // Past the drone's spawn protection, then the drone sits right ahead of the guns.
    tick(560);
    engine::Input::pressKey("Space");
    int rounds = 0, tracers = 0, sparks = 0;
    // Capturing starts only now, so the hit message looked for below must come from this burst of
    // fire.
    engine::LogCapture capture;
    for (int i = 0; i < 60; ++i) {
        const engine::Transform& t = player->transform();
        // Set again before every tick: the player flies on, and a drone placed once would drift
        // out of the line of fire.
        drone->rigidBody->setPosition(t.position() + t.forward() * 40.0f);
        drone->rigidBody->setRotation(t.rotation());
        drone->rigidBody->setVelocity(player->rigidBody->velocity());
        tick();
        for (VkBullitControl* b : scene().findObjectsOfType<VkBullitControl>()) {
            // A round lives for several frames, so it is renamed when first seen and skipped from
            // then on. The name check keeps out rounds that the drone fires.
            if (b->from_Name != "Tester" || b->gameObject().name == "counted") continue;
            b->gameObject().name = "counted";
            ++rounds;
            if (auto* trail = b->getComponent<engine::TrailRenderer>(); trail && trail->enabled()) ++tracers;
        }
        // Counts frames in which a burst is present, not hits; one burst can be counted many
        // times, which is enough for the check above zero.
        if (scene().find("BulletHit")) ++sparks;
    }
    engine::Input::releaseKey("Space");
    // The ratio needs enough rounds to mean anything. With one tracer in three, 7 rounds holding 3
    // tracers give 0.43, inside the margin of 0.15, but 4 rounds holding 2 would give 0.5 and
    // fail.
    ASSERT_GE(rounds, 6);
    EXPECT_NEAR(static_cast<double>(tracers) / rounds, 1.0 / VkBullitControl::tracerEvery, 0.15);
    EXPECT_GT(drone->getDamage(), 0);
    EXPECT_TRUE(capture.contains("hit DRONE PUP "));
    // The hits left bursts of sparks where they struck.
    EXPECT_GT(sparks, 0);
}

TEST_F(PlayableFlightTest, AnEnemyOfTheOwnTypeCarriesTheEnemyMark) {
    auto& c = load("hard");
    VkAircraft* drone = c.createDrone();
    ASSERT_NE(drone, nullptr);
    // These two are preconditions: an enemy in the player's own type is the case where the shape
    // alone does not tell friend from foe.
    ASSERT_EQ(drone->vkTeam, VkPlayerSettings::TEAM_BRAVO);
    ASSERT_EQ(drone->aircraftName, c.getPlayerVkAircraft()->aircraftName);
    engine::GameObject* mark = drone->gameObject().findChild("EnemyMark");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->activeSelf());
    // The player's own aircraft carries none.
    engine::GameObject* own = c.getPlayerAircraft()->findChild("EnemyMark");
    // The mark must exist and be switched off. A renamed or lost child fails here instead of
    // passing as an aircraft without a mark.
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->activeSelf());
}

TEST_F(PlayableFlightTest, TheMissionLogNamesTheTypeFlown) {
    VkPlayerSettings::CurrentAircraft = "UnknownAircraft";
    load();
    // A name that is no known type falls back to the trainer, and the log must carry the type
    // really flown, not the setting's text.
    EXPECT_EQ(VkSessionState::vkMissionLogg->aircraft, "PUP_TRN");
    VkPlayerSettings::CurrentAircraft = "CAMEL";
    load();
    EXPECT_EQ(VkSessionState::vkMissionLogg->aircraft, "CAMEL");
}

TEST_F(PlayableFlightTest, PadlockLeavesTheOwnAircraftOutWhenLookingAwayFromTheNose) {
    auto& c = load();
    VkAircraft* player = c.getPlayerVkAircraft();
    VkAircraft* drone = c.createDrone();
    ASSERT_NE(drone, nullptr);
    // The offset is in the player's own axes and is turned into the world by its rotation: (0, 0,
    // 100) is 100 units off the nose, (100, 0, 0) the same distance straight out to the side.
    auto place = [&](engine::Vec3 offset) {
        const engine::Transform& t = player->transform();
        drone->rigidBody->setPosition(t.position() + t.rotation() * offset);
        drone->rigidBody->setVelocity(player->rigidBody->velocity());
    };
    // The drone is in place before the view changes, so that the padlock has it to pick as its
    // target.
    place(engine::Vec3(0, 0, 100));
    tick();
    // Each message steps to the next view: from chase to cockpit, then to padlock. The third one
    // further down leaves the padlock, and the aircraft must be drawn again.
    c.OnMessage("camera");
    c.OnMessage("camera");
    ASSERT_EQ(c.getVkCamera()->GetCameraMode(), CAMERA_MODE_PADLOCK);
    ASSERT_EQ(c.getVkCamera()->getObjectTarget(), &drone->gameObject());
    engine::GameObject* lod1 = player->gameObject().findChild("Lod1");
    ASSERT_NE(lod1, nullptr);
    // Placing before each tick keeps the target at a steady angle while both aircraft move and the
    // view follows.
    for (int i = 0; i < 3; ++i) {
        place(engine::Vec3(0, 0, 100));
        tick();
    }
    EXPECT_TRUE(lod1->activeSelf()) << "ahead: the cockpit frames the target";
    for (int i = 0; i < 3; ++i) {
        place(engine::Vec3(100, 0, 0));
        tick();
    }
    EXPECT_FALSE(lod1->activeSelf()) << "abeam: the cockpit would hide the target";
    c.OnMessage("camera");
    tick();
    EXPECT_TRUE(lod1->activeSelf());
}

TEST_F(PlayableFlightTest, HitsTakenNameTheShooter) {
    auto& c = load();
    VkAircraft* player = c.getPlayerVkAircraft();
    ASSERT_NE(player, nullptr);
    tick(560);
    engine::LogCapture capture;
    // Two hits from different sources: the part of the name after the dot is what the log shows,
    // while a hit by plain SYSTEM has no shooter to name and must add no row.
    player->setDamage(-1, "SYSTEM.DRONE", "BRAVO", "", VkAircraft::ACPART_TAIL, 3);
    player->setDamage(-1, "SYSTEM", "", "", VkAircraft::ACPART_BODY, 3);
    tick();
    EXPECT_TRUE(capture.contains("hit by DRONE"));
    // rfind with position 0 matches only at the start of a row, so this counts rows beginning with
    // "hit by": one from the two hits.
    EXPECT_EQ(std::count_if(c.logRows.begin(), c.logRows.end(),
                            [](const std::string& r) { return r.rfind("hit by", 0) == 0; }),
              1);
}

TEST_F(PlayableFlightTest, DialogsAnswerReturnEscapeAndTheArrows) {
    engine::Prefs::setString("ShowControlDialog", "YES");
    auto& c = load();
    tick();
    ASSERT_TRUE(dialog(c).isOpen());
    EXPECT_EQ(dialogTitle(c), "Select control type");
    // Escape answers the question with its first choice and opens no menu behind it.
    VkPlayerSettings::currentControlMode = VkPlayerSettings::CONTROL_MODE_TILT;
    // The mode was set to tilt just before, so finding pad afterwards proves that the key chose it
    // and that it was not simply left over.
    tap("Escape");
    EXPECT_EQ(VkPlayerSettings::currentControlMode, VkPlayerSettings::CONTROL_MODE_PAD);
    EXPECT_FALSE(c.topMenu->activeSelf());
    // The briefing follows the answered question, and this tick gives it time to open.
    tick();
    ASSERT_TRUE(dialog(c).isOpen());
    EXPECT_EQ(dialogTitle(c), "Briefing");
    tap("Return");
    EXPECT_FALSE(dialog(c).isOpen());
    EXPECT_FALSE(c.topMenu->activeSelf());
    // With no dialog open, Escape is the menu again.
    tap("Escape");
    EXPECT_TRUE(c.topMenu->activeSelf());
}

TEST_F(PlayableFlightTest, ArrowMovesTheFocusOfAQuestion) {
    engine::Prefs::setString("ShowControlDialog", "YES");
    auto& c = load();
    tick();
    ASSERT_TRUE(dialog(c).isOpen());
    EXPECT_EQ(dialog(c).focusedButton(), dialog(c).leftButton);
    tap("Right");
    EXPECT_EQ(dialog(c).focusedButton(), dialog(c).rightButton);
    // Return presses whichever button has the focus. The left button stands for pad and the right
    // one for tilt, so the tilt mode shows that the arrow really moved the choice.
    tap("Return");
    EXPECT_EQ(VkPlayerSettings::currentControlMode, VkPlayerSettings::CONTROL_MODE_TILT);
}

TEST_F(PlayableFlightTest, TheMenuAnswersTheGamepadAndTheKeyboard) {
    auto& c = load();
    tick();
    // Looks the button up by name under the menu; a name that is not found counts as not focused.
    auto focused = [&](const char* name) {
        engine::GameObject* o = c.topMenu->findChild(name);
        return o && o->getComponent<engine::UiButton>()->keyboardFocus;
    };
    // The briefing's "Ok" first.
    ASSERT_TRUE(dialog(c).isOpen());
    tap("Return");
    ASSERT_FALSE(dialog(c).isOpen());
    // The gamepad's keys as the input maps them: Start is Escape, A Space, B Backspace, the d-pad
    // Left, Right, S (up) and X (down).
    tap("Escape");
    ASSERT_TRUE(c.topMenu->activeSelf());
    EXPECT_TRUE(focused("Button_main_menu"));
    tap("Right");
    EXPECT_TRUE(focused("Button_view_menu"));
    EXPECT_FALSE(focused("Button_main_menu"));
    // Remembered before the d-pad keys are used, since S and X also work the trim in flight.
    const float trim = c.trimSlider->value();
    tap("Space");
    EXPECT_TRUE(c.viewMenu->activeSelf());
    EXPECT_FALSE(c.spaceTriggerDown) << "A pressed in the menu fired the guns";
    tap("X");
    EXPECT_TRUE(focused("Button_camera_view")) << "down from a tab goes to the button under it";
    EXPECT_EQ(c.trimSlider->value(), trim) << "the d-pad moved the trim while the menu had it";
    tap("Right");
    EXPECT_TRUE(focused("Button_view_camera"));
    tap("Return");
    ASSERT_TRUE(c.cameraSettings->activeSelf());
    tap("Down");
    EXPECT_TRUE(c.cameraScaleSlider->keyboardFocus);
    const float scale = VkPlayerSettings::cameraScale;
    tap("Right");
    // One press adds 0.05 * 2.5 = 0.125, and the player setting itself must change, not just the
    // slider's picture.
    EXPECT_NEAR(VkPlayerSettings::cameraScale, scale + 0.05f * 2.5f, 1e-4f);
    tap("S");
    EXPECT_TRUE(focused("Button_view_camera")) << "up again from the slider";
    tap("S");
    EXPECT_TRUE(focused("Button_auto_menu")) << "up to the nearest tab";
    // Held arrows stay with the menu while it is open and reach the stick again once it closes.
    engine::Input::pressKey("Down");
    tick(10);
    EXPECT_EQ(c.joystickRightStd->vertical(), 0.0f);
    engine::Input::releaseKey("Down");
    // One Backspace closes the whole menu, even from the camera settings two levels down.
    tap("Backspace");
    EXPECT_FALSE(c.topMenu->activeSelf());
    // The key was released and is pressed afresh, so the stick's movement can only come from a
    // press made after the menu closed.
    engine::Input::pressKey("Down");
    tick(10);
    EXPECT_LT(c.joystickRightStd->vertical(), 0.0f);
    engine::Input::releaseKey("Down");
}

TEST_F(PlayableFlightTest, CockpitDialsShowClearOfEveryControlAt1280x720) {
    struct Case {
        const char* name;
        int guiMode;
    };
    const Case cases[] = {{"standard controls", VkPlayerSettings::GUI_MODE_STD},
                          {"advanced controls", VkPlayerSettings::GUI_MODE_ADV}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Set before load(), so that the scene comes up with this set of controls.
        VkPlayerSettings::currentGuiMode = k.guiMode;
        auto& c = load();
        c.OnMessage("camera");
        tick(3);
        ASSERT_EQ(c.getVkCamera()->GetCameraMode(), CAMERA_MODE_COCKPIT);
        ASSERT_TRUE(c.instrumentsGui->activeInHierarchy());
        VkAircraft* player = c.getPlayerVkAircraft();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(player->g_cockpit, nullptr);
        ASSERT_TRUE(player->g_cockpit->activeInHierarchy());
        engine::Camera* camera = engine::Camera::main(scene());
        ASSERT_NE(camera, nullptr);
        // The projected size and place of the dials depend on the field of view, so another value
        // would make the limits below meaningless.
        ASSERT_EQ(camera->fieldOfView, 60.0f);
        // The screen in canvas units: the aiming aids' full-screen rectangle.
        const engine::UiBox screen = scene().find("CombatSight")->getComponent<engine::UiRect>()->box();
        ASSERT_EQ(screen.size(), engine::Vec2(1280, 720));
        // Turns a world point into canvas units: viewport (0.5, 0.5) becomes (640, 360). The depth
        // must be positive, because a point behind the camera can also project to a place on the
        // screen.
        auto onScreen = [&](engine::Vec3 world) {
            const engine::Vec3 vp = camera->worldToViewportPoint(world);
            EXPECT_GT(vp.z, 0.0f);
            return screen.min + engine::Vec2(vp.x, vp.y) * screen.size();
        };
        // What the player can see or touch: drawn buttons, sliders and sticks, and the gauge strip.
        std::vector<std::pair<std::string, engine::UiBox>> controls;
        engine::GameObject* hud = scene().find("FlightGui");
        ASSERT_NE(hud, nullptr);
        for (engine::UiWidget* w : hud->getComponentsInChildren<engine::UiWidget>()) {
            if (!w->visible() || !w->handlesPointer()) continue;
            // A fully transparent stick or image takes touches but hides nothing, so a dial may
            // lie under it.
            if (auto* stick = dynamic_cast<engine::VirtualStick*>(w); stick && stick->color.a == 0.0f)
                continue;
            if (auto* image = w->gameObject().getComponent<engine::UiImage>();
                image && image->color.a == 0.0f)
                continue;
            controls.emplace_back(w->gameObject().name, w->rect()->box());
        }
        // The gauge strip and the arrow are added by name, since the loop keeps only widgets that
        // handle the pointer.
        controls.emplace_back("InstrumentsGui", c.instrumentsGui->getComponent<engine::UiRect>()->box());
        controls.emplace_back("IndicatorArrow",
                              scene().find("IndicatorArrow")->getComponent<engine::UiRect>()->box());
        // With an empty list the overlap loop would compare nothing and pass.
        ASSERT_GE(controls.size(), 5u);
        const engine::Transform& cockpit = player->g_cockpit->transform();
        const engine::Vec3 eye = player->gameObject().findChild("pilotPosition")->transform().localPosition();
        for (const VkCockpitDial& dial : vkCockpitDials(eye)) {
            const engine::Vec2 centre = onScreen(cockpit.transformPoint(dial.centre));
            // A point one radius to the side is projected too, so the distance between both gives
            // the dial's radius as drawn.
            const engine::Vec2 edge =
                onScreen(cockpit.transformPoint(dial.centre + engine::Vec3(dial.radius, 0, 0)));
            const float r = glm::distance(centre, edge);
            EXPECT_GT(r, 20.0f) << "a dial too small to read";
            // The square round the dial is tested in place of the circle, which is slightly
            // stricter at the corners.
            const engine::UiBox box{centre - engine::Vec2(r), centre + engine::Vec2(r)};
            EXPECT_TRUE(screen.contains(box.min) && screen.contains(box.max));
            for (const auto& [name, rect] : controls) {
                const engine::UiBox overlap = box.intersect(rect);
                // Both axes must overlap, and the strict comparison lets a dial touch a control's
                // edge.
                EXPECT_FALSE(overlap.min.x < overlap.max.x && overlap.min.y < overlap.max.y)
                    << "a dial at " << centre.x << "," << centre.y << " lies under " << name;
            }
            // Below the gunsight's ring, which is centred on the aim line.
            EXPECT_LT(box.max.y, screen.center().y - 62.0f);
        }
    }
}

TEST_F(PlayableFlightTest, HelpTeachesTheControlsOnItsSecondPage) {
    auto& c = load();
    c.ProcessCommand(".HELP");
    ASSERT_TRUE(dialog(c).isOpen());
    EXPECT_EQ(dialogTitle(c), "Help");
    EXPECT_EQ(dialog(c).panelText->text(), c.GetHelp());
    // The first Return turns to the second page and the next one closes the dialog, so the player
    // cannot miss the controls by confirming once.
    tap("Return");
    ASSERT_TRUE(dialog(c).isOpen());
    EXPECT_EQ(dialogTitle(c), "Controls");
    EXPECT_NE(dialog(c).panelText->text().find("Trim: S nose down"), std::string::npos);
    tap("Return");
    EXPECT_FALSE(dialog(c).isOpen());
}

TEST_F(PlayableFlightTest, ArrowKeysRampTheFlightStick) {
    auto& c = load();
    engine::Input::pressKey("Down");
    tick();
    const float first = c.joystickRightStd->vertical();
    EXPECT_LT(first, 0.0f);
    // A single tick may move the stick by less than a fifth of its travel, so a short tap gives a
    // small correction and not full deflection.
    EXPECT_GT(first, -0.2f);
    // Together with the first tick this makes 16, by which time the stick must be at its stop.
    // After release it has only 6 ticks to be back at exactly zero.
    tick(15);
    EXPECT_FLOAT_EQ(c.joystickRightStd->vertical(), -1.0f);
    engine::Input::releaseKey("Down");
    tick(6);
    EXPECT_FLOAT_EQ(c.joystickRightStd->vertical(), 0.0f);
}

TEST_F(PlayableFlightTest, PauseStopsTheSimulationClock) {
    auto& c = load();
    tick(50);
    VkAircraft* player = c.getPlayerVkAircraft();
    ASSERT_NE(player, nullptr);
    tap("P");
    ASSERT_TRUE(c.isPaused());
    const float gameTime = engine::Time::time();
    const engine::Vec3 at = player->transform().position();
    // Far longer than the flight before the pause, so even a slow creep of clock or aircraft would
    // show. Both are compared with the values taken just after the pause began.
    tick(200);
    EXPECT_FLOAT_EQ(engine::Time::time(), gameTime);
    EXPECT_EQ(player->transform().position(), at);
    // A paused flight is no slow flight: the frame-rate watchdog leaves it alone.
    EXPECT_FALSE(c.exiting);
    tap("P");
    EXPECT_FALSE(c.isPaused());
    tick(10);
    EXPECT_GT(engine::Time::time(), gameTime);
    EXPECT_NE(player->transform().position(), at);
}

TEST_F(PlayableFlightTest, AFlightThatCannotPauseSaysSo) {
    auto& c = loadBareController();
    // The refusal leaves the state alone and is reported as the newest log row, so the key never
    // seems dead to the player.
    c.togglePause();
    EXPECT_FALSE(c.isPaused());
    ASSERT_FALSE(c.logRows.empty());
    EXPECT_EQ(c.logRows.back(), "Online flights cannot pause");
}

TEST_F(PlayableFlightTest, TrainerHoldsItsHeightHandsOffAtTheStartThrottle) {
    auto& c = load();
    VkAircraft* player = c.getPlayerVkAircraft();
    ASSERT_NE(player, nullptr);
    // A player's inputs only: a short pull and push on the arrow keys, then hands off.
    engine::Script script;
    std::string error;
    // Each script line gives a start time, an action, a key and a length in seconds: Up is held
    // from 0.5 to 0.8, Down from 1.0 to 1.3.
    ASSERT_TRUE(engine::Script::parse("0.5 hold Up 0.3\n1.0 hold Down 0.3\n", "test", script, error))
        << error;
    engine::ScriptPlayer player1(script);
    const float startFeet = player->transform().position().y * VkAircraftModel::UNITS_2_FEET;
    float lowest = startFeet, highest = startFeet;
    // 60 * 50 frames of 0.02 s make one minute. The script is applied before each tick, so frame
    // 25, at 0.5 s, is the one in which the pull begins.
    for (int frame = 0; frame < 60 * 50; ++frame) {
        player1.applyUpTo(frame * 0.02, &scene(), nullptr);
        tick();
        const float feet = player->transform().position().y * VkAircraftModel::UNITS_2_FEET;
        // The extremes are kept for the whole minute, since a deep dive followed by a climb back
        // would go unnoticed if just the final height were compared.
        lowest = std::min(lowest, feet);
        highest = std::max(highest, feet);
    }
    // The aircraft must still be flown by the player's input, so that the steady height is its own
    // trim and not the work of another pilot.
    EXPECT_EQ(player->inputType, VkAircraft::INPUT_TYPE_PLAYER);
    EXPECT_GT(lowest, startFeet - 300.0f);
    EXPECT_LT(highest, startFeet + 300.0f);
}

} // namespace
