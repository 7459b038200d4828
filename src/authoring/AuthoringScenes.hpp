#pragma once

/// Registers every scene builder of the authoring layer with the engine's scene registry
/// ("FlightCheckScene", ...). The app calls it once at start-up.
void registerAuthoringScenes();
