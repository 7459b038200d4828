/*
 * Calls the registration functions of the authoring layer one after another, starting with the
 * terrain's picture painter. It builds no scene itself; it only brings the separate scene modules
 * together behind one start-up call.
 */
#include "authoring/AuthoringScenes.hpp"

#include "authoring/AircraftPreviewScene.hpp"
#include "authoring/BriefingScenes.hpp"
#include "authoring/DonateScene.hpp"
#include "authoring/DuelScene.hpp"
#include "authoring/FlightCheckScene.hpp"
#include "authoring/FlightTestScene.hpp"
#include "authoring/FriendlyArenaScene.hpp"
#include "authoring/LoginScenes.hpp"
#include "authoring/OnlineScenes.hpp"
#include "authoring/PractiseScenes.hpp"
#include "authoring/SettingsScene.hpp"
#include "authoring/ShopScenes.hpp"
#include "authoring/VkTerrain.hpp"
#include "authoring/WorldTestScene.hpp"

// A registration for a new scene belongs above the practice scenes, which have to come after
// whatever they might stand in for.
void registerAuthoringScenes() {
    vkterrain::registerPicturePainter();
    registerFlightCheckScene();
    registerAircraftPreviewScenes();
    registerDuelScene();
    registerFlightTestScene();
    registerDonateScene();
    registerWorldTestScene();
    registerLoginScenes();
    registerOnlineScenes();
    registerBriefingScenes();
    registerShopScenes();
    registerSettingsScene();
    registerFriendlyArenaScene();
    // Last: the practice scenes only stand in for a hangar that nobody registered.
    registerPractiseScenes();
}
