/*
 * Fills the two online furball scenes and registers a builder for each under its scene name. A
 * registered builder decides at build time: it sets up the world, camera, map, scene controller,
 * interface and game-play controller or, when the command line asks for a log-in and no player is
 * known, just one object that logs in. That object polls its own TCP client from its update and,
 * on completion, loads the same scene name again. The second build takes the full path provided
 * the exchange has set the player id.
 */
#include "authoring/OnlineScenes.hpp"

#include "authoring/FlightSceneInterface.hpp"
#include "authoring/FlightTestScene.hpp"
#include "authoring/VkAircraftTemplate.hpp"
#include "authoring/VkBulletTemplate.hpp"
#include "authoring/VkTerrain.hpp"
#include "authoring/VkWorldLayout.hpp"
#include "authoring/VkWorldTemplates.hpp"
#include "engine/core/Application.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Prefs.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/RenderSettings.hpp"
#include "maps/VkInFlightMapLayout.hpp"
#include "maps/VkMapController.hpp"
#include "net/VkTcpClient.hpp"
#include "scenes/flight/VkCamera.hpp"
#include "scenes/menu/VkDialogController.hpp"
#include "scenes/online/VkArenaGamePlayController.hpp"
#include "scenes/online/VkOnlineFlightSceneController.hpp"
#include "session/VkLoginExchange.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkServerAddress.hpp"

#include <array>
#include <memory>
#include <string>

namespace {

using engine::Vec3;

// The order must match the slots array in buildArena, which pairs the two by index: entry 3,
// "DH2", fills c.DH2. A change to one list alone puts templates under the wrong type.
constexpr std::array<const char*, 9> kTypes{"ALBD3", "PUP",   "FOKE",  "DH2",   "PUP_TRN",
                                            "SE5A",  "FOKD7", "CAMEL", "FOKDR1"};

// Returns the word after the first match of the name: "-name Bob" gives "Bob". The i + 1 bound
// means a name that comes last, with no value behind it, gives an empty string, as does a missing
// one.
std::string argument(const std::string& name) {
    const auto& args = engine::Application::args();
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) return args[i + 1];
    return "";
}

/// Sun, fog, the terrain with its woods and water, and the world's airfields, guns and balloons
/// with their behaviour, standing on the terrain.
void buildWorld(engine::Scene& scene) {
    engine::RenderSettings& settings = engine::RenderSettings::current();
    // The settings are shared between scenes, so they go back to their defaults first and nothing
    // set by an earlier scene carries over.
    settings = engine::RenderSettings();
    settings.fogStart = 350;
    settings.fogEnd = 1900;
    engine::GameObject& sun = scene.createObject("Directional Light");
    sun.transform().setRotation(engine::eulerToQuat(Vec3(45, 35, 0)));
    sun.addComponent<engine::Light>().intensity = 0.95f;
    vkterrain::Options terrain;
    if (engine::Application::option("headless")) terrain.textures = false;
    vkterrain::buildTerrain(scene, terrain);
    vkBuildWorldObjects(scene, vkWorldLayout());
}

template <class GamePlay> void buildArena(engine::Scene& scene) {
    buildWorld(scene);

    engine::GameObject& cameraObject = scene.createObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.transform().setPosition(Vec3(0.0f, 120.0f, -10.0f));
    auto& camera = cameraObject.addComponent<engine::Camera>();
    camera.fieldOfView = 60.0f;
    camera.farClipPlane = 2200.0f;
    auto& flightCamera = cameraObject.addComponent<VkCamera>();
    // With no stored preference the framing is on; a stored 0 turns it off.
    flightCamera.aimFraming = engine::Prefs::getInt("ChaseAimFraming", 1) != 0;

    engine::GameObject& environment = scene.createObject("EnvironmentController");
    environment.addComponent<VkEnvironmentStandIn>();
    VkMapController& mapController = vkBuildInFlightMap(scene);

    engine::GameObject& controllerObject = scene.createObject("FlightSceneController");
    auto& c = controllerObject.addComponent<VkOnlineFlightSceneController>();
    c.mainCamera = &camera;
    c.environmentController = &environment;
    c._mapController = &mapController.gameObject();
    c._vkMapController = &mapController;
    c.bullitPrefab = vkBulletTemplate();
    // Holds the addresses of the controller's fields, so the loop below writes straight into them.
    // The fields point at the templates without copying them.
    const engine::Template** slots[] = {&c.ALBD3, &c.PUP,   &c.FOKE,  &c.DH2,   &c.PUP_TRN,
                                        &c.SE5A,  &c.FOKD7, &c.CAMEL, &c.FOKDR1};
    for (std::size_t i = 0; i < kTypes.size(); ++i) *slots[i] = &vkAircraftTemplate(kTypes[i]);
    VkDialogController& dialog = buildFlightSceneInterface(scene, c, flightCamera.joystickView);
    c.vkDialogController = &dialog;
    c.dialogPanel = &dialog.gameObject();

    // After the scene controller, so its start runs first and the aircraft exists before the first
    // after-update.
    auto& gamePlay = scene.createObject("GamePlayController").addComponent<GamePlay>();
    gamePlay.sceneController = &controllerObject;
}

/// Logs in with the desktop options, then loads the scene it stands in for.
class VkOnlineLoginFirst : public engine::Component {
public:
    std::string nextScene;

    // Handlers and callbacks are set before the client starts, so no reply can arrive without a
    // receiver. The callbacks capture this component, which also holds the exchange.
    void start() override {
        client_ = std::make_shared<net::VkTcpClient>(VkServerAddress::host(), VkServerAddress::accountPort());
        exchange_.registerOn(handlers_, *client_);
        exchange_.onComplete = [this] {
            engine::debugLog("logged in as " + VkPlayerSettings::PlayerName + ", loading " + nextScene);
            engine::SceneManager::loadSceneAsync(nextScene);
        };
        exchange_.onFailed = [this](const std::string& step, const std::string& error, const std::string&) {
            // Shown once; a refused log-in is not tried again.
            engine::debugError("log-in for " + nextScene + " refused at " + step + ": " + error);
            // Makes update return early from the next frame on, so no further messages are
            // dispatched.
            failed_ = true;
        };
        client_->Start();
    }
    void update() override {
        if (failed_ || !client_ || client_->GetStatus() != net::VkTcpClient::CONNECTED) return;
        // Connected holds for many frames but the exchange must begin once. Options that were not
        // given are passed as empty strings.
        if (!begun_) {
            begun_ = true;
            exchange_.begin(*client_, argument("-name"), argument("-email"), argument("-psw"));
        }
        while (auto m = client_->NextMessage()) net::dispatchText(handlers_, *m, net::Side::ToClient);
    }
    void onDestroy() override {
        // The client is null if start never ran.
        if (client_) client_->Close();
    }

private:
    std::shared_ptr<net::VkTcpClient> client_;
    VkLoginExchange exchange_;
    net::Dispatcher<const net::Incoming> handlers_;
    bool begun_ = false;
    bool failed_ = false;
};

/// Whether the desktop log-in options ask for a log-in that has not happened yet.
bool mustLogInFirst() {
    // Needs exactly "true" after -login. The exchange must have replaced "UnknownId" by the time
    // it completes, or the reload would end up in the log-in again.
    return argument("-login") == "true" && VkPlayerSettings::PlayerId == "UnknownId";
}

// The log-in check sits inside the returned builder, so it sees the player id as it is at each
// load and not at registration. The lambda keeps the bare pointer, so the name must outlive it, as
// a string literal does.
template <class GamePlay> engine::SceneBuilder arena(const char* name) {
    return [name](engine::Scene& scene) {
        if (mustLogInFirst()) {
            scene.createObject("OnlineLoginFirst").addComponent<VkOnlineLoginFirst>().nextScene = name;
            return;
        }
        buildArena<GamePlay>(scene);
    };
}

} // namespace

// Builds the arena at once, without the log-in check of the registered builder.
void buildFurballScene(engine::Scene& scene) {
    buildArena<VkFurballGamePlayController>(scene);
}

void buildTeamFurballScene(engine::Scene& scene) {
    buildArena<VkTeamFurballGamePlayController>(scene);
}

void registerOnlineScenes() {
    // The name appears twice and must be the same in both places, since the log-in object loads
    // the scene by the second one.
    engine::SceneManager::registerScene("FurballScene", arena<VkFurballGamePlayController>("FurballScene"));
    engine::SceneManager::registerScene("TeamFurballScene",
                                        arena<VkTeamFurballGamePlayController>("TeamFurballScene"));
}
