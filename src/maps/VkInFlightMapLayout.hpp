#pragma once

namespace engine {
class GameObject;
class Scene;
} // namespace engine
class VkMapController;

/// Builds the in-flight map's user interface into `scene`: a canvas "MapCanvas" with "MapRoot",
/// the 230 x 230 "MapImage" (with its VkMapImage and a button that steps the zoom on a click) near the
/// top-right corner, "SelfPositionSymbol", ten friendly, ten enemy and ten airfield symbols (each
/// airfield symbol with its number label), the texts "MapImageText" below and "MapImageTextTop"
/// above, and "MapImageController" carrying the VkMapController, which it returns.
VkMapController& vkBuildInFlightMap(engine::Scene& scene);
