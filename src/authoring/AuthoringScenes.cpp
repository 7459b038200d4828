#include "authoring/AuthoringScenes.hpp"

#include "authoring/DonateScene.hpp"
#include "authoring/DuelScene.hpp"
#include "authoring/FlightCheckScene.hpp"
#include "authoring/FlightTestScene.hpp"
#include "authoring/WorldTestScene.hpp"

void registerAuthoringScenes() {
    registerFlightCheckScene();
    registerDuelScene();
    registerFlightTestScene();
    registerDonateScene();
    registerWorldTestScene();
}
