/*
 * Sets up and drives the friendly arena's flights: free flight from an airfield, three lessons, a
 * challenge and the AF04 race. start() reads the choices from the session state, creates and
 * places the aircraft and opens a mission log; update() then ticks the timers and steps race,
 * lesson and challenge, while lateUpdate() does the one-time map and tower set-up. Aircraft events
 * reach OnMessage(), and server answers come through handlers registered in start(), which refresh
 * the session's race scores or the info rows. The scene controller must be set before start(), as
 * the frame methods do nothing without it.
 */
#include "scenes/friendly/VkFriendlyArenaGamePlayController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/UiSlider.hpp"
#include "engine/ui/UiText.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkFlightContext.hpp"
#include "maps/VkFlightMap.hpp"
#include "maps/VkMissionAreaProvider.hpp"
#include "net/Protocol.hpp"
#include "scenes/flight/VkFlightCamera.hpp"
#include "scenes/flight/VkFlightSceneControllerBase.hpp"
#include "scenes/flight/VkMissionLogg.hpp"
#include "scenes/friendly/VkRaceScoreText.hpp"
#include "scenes/friendly/VkStopwatchText.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkTowerControllerBase.hpp"

#include <memory>

namespace {

using engine::Vec3;
using PS = VkPlayerSettings;
using SS = VkSessionState;

// Corners as (x, z): x grows to the right and z towards the top, so the world origin lies in the
// middle of a square 7531.8 units wide.
constexpr engine::Vec2 kMapUL{-3765.9f, 3765.9f};
constexpr engine::Vec2 kMapLR{3765.9f, -3765.9f};

} // namespace

// The lesson is copied once, so a later change of the session's selection does not alter a running
// lesson or its texts. The challenge and the airfield, in contrast, are read from the session
// state each time.
VkFriendlyArenaGamePlayController::VkFriendlyArenaGamePlayController()
    : lesson(SS::selected_friendly_lesson), texts(SS::selected_friendly_lesson) {}

// Returns 0 for an empty or unknown name, so such a value matches none of the lesson-specific
// branches.
int VkFriendlyArenaGamePlayController::lessonNumber() const {
    if (lesson == "lesson_1") return 1;
    if (lesson == "lesson_2") return 2;
    if (lesson == "lesson_3") return 3;
    return 0;
}

bool VkFriendlyArenaGamePlayController::challengeSelected() const {
    return SS::selected_friendly_challange == "challange_1";
}

// Finished lessons are stored as numbers, each closed by a bar: in "1|3|" the search for "3|"
// succeeds and the one for "2|" fails. It is a plain substring search, so lesson numbers have to
// stay single digits.
bool VkFriendlyArenaGamePlayController::lessonDone(int n) {
    return PS::flightSchool.find(std::to_string(n) + "|") != std::string::npos;
}

// --- start ---

void VkFriendlyArenaGamePlayController::start() {
    engine::debugLog("friendly arena: lesson '" + lesson + "' challenge '" + SS::selected_friendly_challange +
                     "' airfield '" + SS::selected_friendly_af + "'");
    initiatedMapController = false;
    hasInitiatedTowerControllers = false;
    if (!sceneController) {
        engine::debugError("friendly arena: no scene controller");
        return;
    }
    sc().setGameMode(VkFlightSceneControllerBase::GAME_MODE_FRIENDLY);
    VkFlightContext::of(scene()).gameMode = VkFlightContext::GAME_MODE_FRIENDLY;
    // The handlers are registered before the connection is opened, so that an early answer already
    // finds its receiver. They capture this controller by plain pointer.
    sc().onAccountMessage(net::Command::PLAYER_RACE_SCORE_ADD_RES,
                          [this](const net::Incoming& in) { onRaceScoreAdded(in); });
    sc().onAccountMessage(net::Command::PLAYER_RACE_SCORE_RES,
                          [this](const net::Incoming& in) { onRaceScores(in); });
    if (openArenaConnection) openArenaConnection();

    createPlayerAircraft();
    VkAircraft* ac = sc().getPlayerVkAircraft();
    // Without an aircraft nothing below can work, and the placing methods rely on this check
    // instead of testing the pointer themselves.
    if (!ac) return;
    if (challengeSelected()) {
        ac->eventListeners.push_back(this);
        // The challenge starts and ends at AF01.
        SS::selected_friendly_af = "AF01";
    }
    // The order matters: the airfield gives the starting pose, a lesson then replaces it with an
    // airborne one, and the lesson drone is placed relative to the player's final position.
    placeAtAirfield();
    if (lessonSelected()) placeForLesson();
    if (lessonNumber() == 3) createLessonDrone();

    engine::GameObject& player = ac->gameObject();
    // Starts the camera three units behind the aircraft, which needs the pose to be final by now.
    if (sc().mainCamera)
        sc().mainCamera->transform().setPosition(player.transform().position() -
                                                 player.transform().forward() * 3.0f);
    ac->eventListeners.push_back(sceneController);
    ac->staticDisplay = false;
    if (VkFlightCamera* cam = sc().getVkCamera()) cam->setObjectSource(&player);

    auto mission = std::make_shared<VkMissionLogg>();
    mission->scene = "Friendly";
    mission->startTime = engine::Time::wallMillis();
    // Start and end are equal at first, so the log describes a flight of zero length until the end
    // time is moved on.
    mission->endTime = mission->startTime;
    mission->aircraft = PS::CurrentAircraft;
    SS::vkMissionLogg = mission;

    // The height ranges do not overlap: the lower layer stays at 95 or below and the upper one at
    // 200 or above, so the layers cannot swap places.
    cloudheight1 = engine::Random::range(85, 95);
    cloudCover1 = engine::Random::range(25, 150);
    cloudheight2 = engine::Random::range(200, 250);
    cloudCover2 = engine::Random::range(5, 50);

    // The race's score list for the introduction, when the briefing did not bring it.
    if (SS::selected_friendly_af == "AF04" && SS::race_score.empty())
        send(net::message(net::Command::PLAYER_RACE_SCORE_REQ,
                          {PS::PlayerId, PS::PlayerToken, "RACE1", PS::CurrentAircraft}));
}

// Creates the aircraft from the template of the player's current type and hands it to the scene
// controller. If the template is missing nothing is registered, and start() stops at its own
// check.
void VkFriendlyArenaGamePlayController::createPlayerAircraft() {
    const engine::Template* tmpl = sc().templateFor(PS::CurrentAircraft);
    if (!tmpl) {
        engine::debugError("friendly arena: no aircraft template for " + PS::CurrentAircraft);
        return;
    }
    // Without a spawn object the aircraft appears at the world origin, unrotated.
    Vec3 at(0.0f);
    engine::Quat rot(1, 0, 0, 0);
    if (sc().playerSpawnPosition) {
        at = sc().playerSpawnPosition->transform().position();
        rot = sc().playerSpawnPosition->transform().rotation();
    }
    engine::GameObject& player = scene().instantiate(*tmpl, at, rot);
    player.tag = "aircraft";
    sc().setPlayerAircraft(&player);
    auto* ac = player.getComponent<VkAircraft>();
    // Stored even when null, so the scene controller and start() both see that the object carries
    // no VkAircraft.
    sc().setPlayerVkAircraft(ac);
    if (!ac) return;
    if (PS::PlayerId != "UnknownId") {
        // std::stoi throws both for text that is no number and for one too large for an int.
        // Either way the flight goes on and playerid keeps the value it had.
        try {
            ac->playerid = std::stoi(PS::PlayerId);
        } catch (const std::exception&) {
            engine::debugLog("friendly arena: player id '" + PS::PlayerId + "' is not a number");
        }
    }
    ac->vkName = PS::PlayerName;
    ac->vkTeam = PS::TEAM_ALPHA;
    ac->commands.push_back("engine 1");
    // The default is a start on the ground; placeForLesson() changes the state to airborne
    // afterwards.
    ac->currentAirState = VkAircraft::STATE_AIR_ONGROUND;
    ac->useUpgrades = PS::useUppgrades;
}

// Moves the player's aircraft to the spawn of the selected airfield. The spawn object itself is
// shifted by the random offset, so a second call would start from the already shifted place.
void VkFriendlyArenaGamePlayController::placeAtAirfield() {
    const std::string& af = SS::selected_friendly_af;
    // Index 0 stands for AF01 and also catches an empty or unknown name. "AF02" gives 1 and "AF10"
    // gives 9, so afSpawns needs ten entries.
    int index = 0;
    for (int n = 2; n <= 10; ++n)
        if (af == (n < 10 ? "AF0" : "AF") + std::to_string(n)) index = n - 1;
    engine::GameObject* spawn = afSpawns[static_cast<std::size_t>(index)];
    if (!spawn) return;
    engine::Transform& t = spawn->transform();
    // A few units apart, so players who spawn together do not stand in one another.
    t.setPosition(t.position() + t.forward() * static_cast<float>(engine::Random::range(0, 20)) +
                  t.right() * static_cast<float>(engine::Random::range(-5, 5)));
    VkAircraft* ac = sc().getPlayerVkAircraft();
    // Body and transform get the same pose, so physics and picture agree from the first step.
    if (ac->rigidBody) {
        ac->rigidBody->setPosition(t.position());
        ac->rigidBody->setRotation(t.rotation());
    }
    ac->gameObject().transform().setPosition(t.position());
    ac->gameObject().transform().setRotation(t.rotation());
}

// Puts the player in the air at the general spawn point, overriding the airfield, and sets state,
// speed and throttle together so the aircraft is already flying when the lesson begins.
void VkFriendlyArenaGamePlayController::placeForLesson() {
    VkAircraft* ac = sc().getPlayerVkAircraft();
    if (sc().playerSpawnPosition) {
        const engine::Transform& t = sc().playerSpawnPosition->transform();
        if (ac->rigidBody) {
            ac->rigidBody->setPosition(t.position());
            ac->rigidBody->setRotation(t.rotation());
        }
        ac->gameObject().transform().setPosition(t.position());
        ac->gameObject().transform().setRotation(t.rotation());
    }
    ac->vkTeam = PS::TEAM_ALPHA;
    ac->currentAirState = VkAircraft::STATE_AIR_AIRBORNE;
    // The velocity is given in world axes, 15 units along +z, and does not turn with the spawn
    // point's rotation.
    if (ac->rigidBody) ac->rigidBody->setVelocity(Vec3(0, 0, 15));
    ac->throttleInput = 0.75f;
    // The slider must match the throttle input, but without a notification: listeners would take
    // it for a move by the player, and VkControlHighlights would end the throttle flash.
    if (sc().throttleSlider) sc().throttleSlider->setValueWithoutNotify(0.75f);
    ac->staticDisplay = false;
    // Lets OnMessage() hear the landing and take-off that lesson 2 waits for.
    ac->eventListeners.push_back(this);
}

// Creates the aircraft that lesson 3 shows to the player. It takes a random heading and circles
// its own creation point on autopilot.
void VkFriendlyArenaGamePlayController::createLessonDrone() {
    const VkAircraft* player = sc().getPlayerVkAircraft();
    const engine::Template* tmpl = sc().templateFor("PUP");
    if (!tmpl || !player) return;
    const Vec3 at = player->gameObject().transform().position() + Vec3(0, 0, 500);
    const float heading = static_cast<float>(engine::Random::range(0, 360));
    const engine::Quat rot = engine::angleAxis(heading, Vec3(0, 1, 0));
    engine::GameObject& o = scene().instantiate(*tmpl, at, rot);
    auto* ac = o.getComponent<VkAircraft>();
    if (!ac) {
        // An object without a VkAircraft could not be steered or tracked, so it is removed again
        // at once.
        scene().destroy(o);
        return;
    }
    ac->eventListeners.push_back(this);
    ac->staticDisplay = false;
    o.tag = "aircraft";
    ac->vkName = DRONE_NAME;
    ac->vkTeam = PS::TEAM_BRAVO;
    ac->commands.push_back("engine 1");
    ac->throttleInput = 0.85f;
    ac->currentAirState = VkAircraft::STATE_AIR_AIRBORNE;
    // The speed follows the random heading: at 90 degrees the forward vector (0, 0, 1) turns to +x
    // and the velocity becomes (15, 0, 0).
    if (ac->rigidBody) ac->rigidBody->setVelocity(rot * Vec3(0, 0, 1) * 15.0f);
    ac->setInputType(VkAircraft::INPUT_TYPE_AUTO);
    ac->setAutoPilot(VkAircraft::AUTO_LOITER);
    ac->desiredAutoLoiterPosition = at;
    ac->desiredAutoSpeed = 75.0f;
    targetDrone = TargetDrone{engine::Ref<engine::GameObject>(&o), engine::Ref<VkAircraft>(ac)};
    // Only a flag is set here; update() enters the drone on the map in its next run.
    addTargetDrone = true;
}

// --- frame ---

void VkFriendlyArenaGamePlayController::update() {
    if (!sceneController) return;
    // The timers advance first, so the checks below see this frame's state.
    delay.Tick();
    gamePlayInfoTextDelay.Tick();
    raceInfoTextDelay.Tick();

    if (SS::selected_friendly_af == "AF04" && show_race_message) {
        // Cleared before the dialog opens, so the introduction comes up once and not in every
        // frame.
        show_race_message = false;
        if (dialogBack) dialogBack->setActive(true);
        if (vkDialogController)
            vkDialogController->Show(
                RACE_TITLE, VkFlightSchoolTexts::af04_race_message, "NO", [this] { OnDialogClose(); }, "YES",
                [this] { OnShowRacingScores(); }, nullptr);
    }
    // When a message has had its time both info fields are emptied, and a running challenge gets
    // its stopwatch back in the single line.
    if (gamePlayInfoTextDelay.GetState() == VkDelay::STATE::DONE) {
        setInfo("");
        setInfoRows("");
        if (challange1_stopwatch.running)
            setInfo(vkStopwatchText(challange1_stopwatch.elapsedMilliseconds()));
    }
    raceFrame();
    if (addTargetDrone) {
        addTargetDrone = false;
        if (VkFlightMap* map = sc().getVkMapController())
            if (VkAircraft* drone = targetDrone.vkAircraft.get()) map->addAircraft(drone);
    }
    // Leaves the idle state before lessonFrame() runs, so the first lesson step is handled in the
    // same frame.
    if (lessonSelected() && fs_state == 0) fs_state = 1;
    lessonFrame();
    challengeFrame();
}

void VkFriendlyArenaGamePlayController::lateUpdate() {
    if (!sceneController) return;
    if (!initiatedMapController) {
        // The flag is set before the work, so the set-up is tried once per start().
        initiatedMapController = true;
        if (VkFlightMap* map = sc().getVkMapController()) {
            map->setSceneULLR(kMapUL, kMapLR);
            map->setPlayerVkAircraft(sc().getPlayerVkAircraft());
            // A map serves as mission area provider only if its class also implements that
            // interface; otherwise the scene controller keeps what it has.
            if (auto* provider = dynamic_cast<VkMissionAreaProvider*>(map))
                sc()._vkMissionAreaProvider = provider;
        }
    }
    if (!hasInitiatedTowerControllers) {
        hasInitiatedTowerControllers = true;
        VkTowerControllerBase::updateTowerControllers(scene(), VkFlightContext::GAME_MODE_FRIENDLY);
    }
}

void VkFriendlyArenaGamePlayController::onDestroy() {
    if (engine::GameObject* o = targetDrone.gameObject.get()) {
        // The drone leaves the map before its object is destroyed, while the pointer is still
        // good.
        if (sceneController)
            if (VkFlightMap* map = sc().getVkMapController())
                if (VkAircraft* drone = targetDrone.vkAircraft.get()) map->removeAircraft(drone);
        scene().destroy(*o);
    }
    targetDrone = TargetDrone{};
}

// --- events ---

void VkFriendlyArenaGamePlayController::OnMessage(engine::GameObject& sender, const std::string& type,
                                                  const std::string& msg) {
    // The lesson drone reports to this listener too, so the sender check keeps its landings and
    // take-offs out of the player's progress.
    if (type != "LOG" || !sceneController || &sender != sc().getPlayerAircraft()) return;
    // Each flag counts only in its own step: a message naming AF01 that arrives in state 3 is
    // ignored, in state 4 it marks the landing.
    if (lessonNumber() == 2 && fs_state == 4 && msg.find("AF01") != std::string::npos)
        fs_02_landed_af01 = true;
    if (lessonNumber() == 2 && fs_state == 6 && msg.find("TAKE OFF") != std::string::npos)
        fs_02_takeoff_af01 = true;
    if (challengeSelected()) challengeLanded(msg);
}

// --- dialogs and texts ---

void VkFriendlyArenaGamePlayController::showDialog(const std::string& title, const std::string& text,
                                                   std::function<void()> ok) {
    if (dialogBack) dialogBack->setActive(true);
    if (vkDialogController) vkDialogController->Show(title, text, "Ok", std::move(ok), nullptr);
}

void VkFriendlyArenaGamePlayController::showLessonText(const std::string& text) {
    // Records that a lesson text is open; its Ok button leads to the flight-school handler instead
    // of the plain close.
    lessonTextShowing_ = true;
    showDialog(FLIGHT_SCHOOL_TITLE, text, [this] { OnFlightSchoolDialogClose(); });
}

void VkFriendlyArenaGamePlayController::closeDialog() {
    if (dialogBack) dialogBack->setActive(false);
    // Either switches the panel object off directly or, when none is set, lets the dialog
    // controller hide itself.
    if (dialogPanel)
        dialogPanel->setActive(false);
    else if (vkDialogController)
        vkDialogController->Hide();
}

void VkFriendlyArenaGamePlayController::OnDialogClose() {
    closeDialog();
}

void VkFriendlyArenaGamePlayController::OnShowRacingScores() {
    // Closes the question first, which also turns the backdrop off, so the backdrop has to be
    // switched on again for the list.
    closeDialog();
    if (dialogBack) dialogBack->setActive(true);
    if (vkDialogController)
        vkDialogController->Show(
            RACE_TITLE, SS::race_score, "OK", [this] { OnDialogClose(); }, nullptr);
}

void VkFriendlyArenaGamePlayController::setInfo(const std::string& text) {
    if (sc().gamePlayInfoText) sc().gamePlayInfoText->setText(text);
}

void VkFriendlyArenaGamePlayController::setInfoRows(const std::string& text) {
    if (sc().gamePlayInfoTextRows) sc().gamePlayInfoTextRows->setText(text);
}

void VkFriendlyArenaGamePlayController::send(const std::string& msg) {
    sc().enqueueAccountServerMessage(msg);
}

// --- the account server's answers ---

void VkFriendlyArenaGamePlayController::onRaceScoreAdded(const net::Incoming& in) {
    const auto status = in.text(net::toClient(net::Command::PLAYER_RACE_SCORE_ADD_RES, "status"));
    if (!status) {
        engine::debugLog("friendly arena: malformed race answer: " + std::string(in.problem()));
        return;
    }
    if (*status == net::STATUS_OK) {
        const auto race = in.textOr(net::toClient(net::Command::PLAYER_RACE_SCORE_ADD_RES, "race"));
        const auto time = in.textOr(net::toClient(net::Command::PLAYER_RACE_SCORE_ADD_RES, "timeText"));
        sc().Log("TIME STORED " + std::string(race) + " " + std::string(time));
        // The new time in the score list the next introduction or result shows.
        if (race == "RACE1")
            send(net::message(net::Command::PLAYER_RACE_SCORE_REQ,
                              {PS::PlayerId, PS::PlayerToken, "RACE1", PS::CurrentAircraft}));
        return;
    }
    const auto message = in.textOr(net::toClient(net::Command::PLAYER_RACE_SCORE_ADD_RES, "message"));
    // An answer without a reason still gives a full line: "TIME NOT STORED: refused".
    const std::string line = "TIME NOT STORED: " + std::string(message.empty() ? "refused" : message);
    sc().Log(line);
    // While the result is still shown, the refusal stands under it.
    if (raceInfoTextDelay.GetState() == VkDelay::STATE::RUNNING && sc().gamePlayInfoTextRows)
        setInfoRows(sc().gamePlayInfoTextRows->text() + "\n" + line);
}

void VkFriendlyArenaGamePlayController::onRaceScores(const net::Incoming& in) {
    // An answer that yields no text leaves the earlier list in place, so a bad reply does not wipe
    // good scores.
    if (auto text = vkRaceScoreText(in)) SS::race_score = *text;
}
