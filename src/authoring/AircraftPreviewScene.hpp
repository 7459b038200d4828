#pragma once

#include <string_view>

namespace engine {
class Scene;
}

/// "AircraftPreviewScene": the authored world at airfield AF04 seen from a little above it, in the
/// fog and light of a clear day, with three aircraft of different types in flight close to the
/// camera (held still, engines running; objects named by type: "CAMEL", "FOKDR1", "SE5A"), a
/// fourth ("ALBD3") farther off showing its name tag, and a line of status text.
void buildAircraftPreviewScene(engine::Scene& scene);

/// "AircraftOrbitScene.CAMEL" and one per type: the aircraft on the grass of AF04 with the
/// camera circling it, as in the hangar.
void buildAircraftOrbitScene(engine::Scene& scene, std::string_view type);

/// "AircraftChaseScene": a CAMEL flying over AF04 seen by the flight camera's chase view, with a
/// triplane ahead of it showing its name tag.
void buildAircraftChaseScene(engine::Scene& scene);

/// Registers the preview scene, the chase scene and the nine orbit scenes.
void registerAircraftPreviewScenes();
