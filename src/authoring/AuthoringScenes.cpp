#include "authoring/AuthoringScenes.hpp"

#include "authoring/FlightCheckScene.hpp"

void registerAuthoringScenes() {
    registerFlightCheckScene();
}
