#pragma once

/// Registers the first scenes of a run: "IntroScene" (the splash with the terrain content step),
/// "LoginScene" and, until the hangar exists, a "HangarScene" stand-in.
void registerLoginScenes();
