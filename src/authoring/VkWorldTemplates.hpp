#pragma once

#include "engine/core/Template.hpp"

namespace engine {
class Scene;
}
struct VkWorldLayout;

/// Visual templates of the world's objects, nose or front along +z, standing on y = 0. They carry
/// meshes, effects and labels only; the ground-war components (guns, towers, balloons) are added by
/// whoever places them, and find their parts by the child names given here.

/// "ControlTower": a timber tower with a hut, windsock and flag; child "Label" (a TextLabel 12
/// units up) and "Flag" (coloured by the owner).
const engine::Template& vkControlTowerTemplate();
/// "AAAGun": a sandbagged anti-aircraft gun; "Turret" turns about y, its child "Barrel" about x
/// (pointing up at rest), "Muzzle" at the barrel's end; "Label" above.
const engine::Template& vkAaaGunTemplate();
/// "Artillery": a field gun on two wheels; "Barrel" elevates about x, "Muzzle" at its end, "Flash"
/// (an inactive muzzle-flash effect) there too.
const engine::Template& vkArtilleryTemplate();
/// "ObservationBalloon": a kite balloon 320 units up on its cable; "Envelope" (with the basket) can
/// be moved and hidden, "Cable" runs to the winch on the ground, "Fire" is an inactive effect.
const engine::Template& vkBalloonTemplate();

enum class VkBuildingKind { Hangar, Farmhouse, Barn, Church };
/// A building with "Lod1" (detailed) and "Lod2" (a plain block) children.
const engine::Template& vkBuildingTemplate(VkBuildingKind kind);
/// "Windmill": a post mill; "Sails" turn about the forward axis.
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
