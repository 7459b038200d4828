#include "authoring/AuthoringScenes.hpp"

#include "authoring/DuelScene.hpp"
#include "authoring/FlightCheckScene.hpp"

void registerAuthoringScenes() {
    registerFlightCheckScene();
    registerDuelScene();
}
