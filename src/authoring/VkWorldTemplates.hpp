#pragma once

#include "engine/core/Template.hpp"

namespace engine {
class Scene;
}
struct VkWorldLayout;

/// Visual templates of the world's objects, nose or front along +z, standing on y = 0. They carry
/// meshes, effects and labels only; the ground-war components (guns, towers, balloons) are added by
/// whoever places them, and find their parts by the child names given here. Every one but the tree,
/// cloud, windmill and race gate has its detail levels as children "Lod1", "Lod2", "Lod3" (the
/// first shown), which the detail controllers switch.

/// "ControlTower": a timber tower with a hut and windsock; "Label" (a TextLabel 18 units up) and
/// "Flag" (a white flag to colour by the owner).
const engine::Template& vkControlTowerTemplate();
/// "AAAGun": a sandbagged anti-aircraft gun; "BarrelPivot" (the gun's barrelPivot, pointing up at
/// rest, its barrel along its +z) with "Muzzle" at the barrel's end; "Label" above.
const engine::Template& vkAaaGunTemplate();
/// "Artillery": a field gun on two wheels; "BarrelPivot" (its barrel along +z), "Muzzle" at the
/// barrel's end with "Flash" (an inactive muzzle-flash effect).
const engine::Template& vkArtilleryTemplate();
/// "ObservationBalloon": a kite balloon whose origin is the envelope's centre (its controller holds
/// it at height); "Cable" hangs 70 units down towards the winch, "Fire" is an inactive effect.
const engine::Template& vkBalloonTemplate();

enum class VkBuildingKind { Hangar, Farmhouse, Barn, Church };
/// A building: "Lod1" detailed, "Lod2" a plain block, "Lod3" a smaller block.
const engine::Template& vkBuildingTemplate(VkBuildingKind kind);
/// "Windmill": a post mill facing +x; "Sails" (the controller's disc) turn about their local x axis.
const engine::Template& vkWindmillTemplate();
/// "Tree": a single poplar-like tree.
const engine::Template& vkTreeTemplate();
/// "CloudGroup": a group of white puffs about 60 units across.
const engine::Template& vkCloudTemplate();
/// "RaceGate": two striped pylons 40 units apart with a banner across their tops.
const engine::Template& vkRaceGateTemplate();

/// Places the visual objects of the layout into a scene, named as the arena knows them: the towers
/// "AF01" ... "AF10", "AF03.AAA01" ... "AF03.AAA03", "AF03.ARTY01" ... and "AF03.OBB01" for each
/// airfield, hangars beside the strips, the race gates at AF04, windmills and a sky of clouds.
/// For preview and picture scenes; the game's arena scenes place the same templates with their
/// behaviour components.
void vkBuildWorldObjects(engine::Scene& scene, const VkWorldLayout& layout);
