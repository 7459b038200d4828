/*
 * Turns world positions into canvas positions and lays out the map's symbols after each frame's
 * update. setSceneULLR supplies the world's half sizes, calculateDimensions pairs them with the
 * picture's current corners, and X and Y read the resulting axis maps, so a change of either side
 * needs a rebuild. lateUpdate records the picture's original geometry, finds the symbols by name
 * and places them. At zoom 1 the picture stays fixed and the player's symbol moves; at higher
 * levels everything shifts so that the player stays at the centre. The aircraft list holds plain
 * pointers that the map does not own.
 */
#include "maps/VkMapController.hpp"

#include "engine/core/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiRect.hpp"
#include "engine/ui/UiText.hpp"
#include "flight/VkAircraft.hpp"
#include "flight/VkFlightContext.hpp"
#include "maps/VkMapImage.hpp"
#include "session/VkNumberText.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <algorithm>
#include <cmath>

namespace {
// Does not check for null: the caller must already know that the image and its rectangle exist.
engine::Vec3 rectPosition(engine::UiImage* img) {
    const engine::Vec2 p = img->rect()->position();
    return {p.x, p.y, 0.0f};
}

// Ignores a missing image or rectangle, so the layout code can pass symbols that the search has
// not found.
void place(engine::UiImage* img, float x, float y) {
    if (img && img->rect()) img->rect()->setPosition(engine::Vec2(x, y));
}

engine::UiImage* imageNamed(engine::Scene& scene, const std::string& name) {
    engine::GameObject* g = scene.find(name);
    return g ? g->getComponent<engine::UiImage>() : nullptr;
}

const engine::Vec4 BLUE{0.0f, 0.0f, 1.0f, 1.0f};
const engine::Vec4 BLACK{0.0f, 0.0f, 0.0f, 1.0f};
} // namespace

// The height is ul.y - lr.y because world z grows northward. Both halves are positive only if ul
// is the north-west corner and lr the south-east one.
void VkMapController::setSceneULLR(engine::Vec2 ul, engine::Vec2 lr) {
    externalSceneUL = ul;
    externalSceneLR = lr;
    width2 = (lr.x - ul.x) * 0.5f;
    height2 = (ul.y - lr.y) * 0.5f;
    internalSceneUL = {ul.x - width2, ul.y - height2};
    internalSceneLR = {lr.x - width2, lr.y - height2};
    // The axis maps depend on the rectangle: a map that already read its image rebuilds them.
    if (vkInterpolatorX) calculateDimensions();
}

// Computed on first use and then kept, with -1 meaning not computed yet, so a later change of maf
// does not reach this controller. A maf of 0.5 gives 0.5, and 1.0 would give 0.75.
float VkMapController::missionAreaFactor() {
    if (mafcalc == -1.0f) mafcalc = (maf - 0.5f) * 0.5f + 0.5f;
    return mafcalc;
}

// Goes from the edge to the middle of the scene and back out by the scaled half width. For a scene
// from x = 0 to 10000 and a factor of 0.5 that is 0 + 5000 - 2500 = 2500, and the right edge
// becomes 7500. The other sides work the same way.
float VkMapController::getMissionAreaLeft() {
    return externalSceneUL.x + width2 - width2 * missionAreaFactor();
}
float VkMapController::getMissionAreaRight() {
    return externalSceneLR.x - width2 + width2 * missionAreaFactor();
}
float VkMapController::getMissionAreaTop() {
    return externalSceneUL.y - height2 + height2 * missionAreaFactor();
}
float VkMapController::getMissionAreaBottom() {
    return externalSceneLR.y + height2 - height2 * missionAreaFactor();
}

// Compares pointers only and ignores an aircraft that is not listed. It removes one entry, and
// addAircraft does not check for duplicates, so an aircraft added twice must be removed twice.
void VkMapController::removeAircraft(VkAircraft* a) {
    auto it = std::find(_aircrafts.begin(), _aircrafts.end(), a);
    if (it != _aircrafts.end()) _aircrafts.erase(it);
}

// Without a picture the previous axis maps stay in force. The world input runs from -width2 to
// width2, so world x = 0 belongs to the middle of the picture.
void VkMapController::calculateDimensions() {
    if (!_mapImage || !_mapImage->rect()) return;
    const auto c = _mapImage->rect()->corners();
    for (int i = 0; i < 4; ++i) mapCornersPositions[i] = engine::Vec3(c[i].x, c[i].y, 0.0f);
    xs_ = {-width2, width2};
    // Corners run bottom-left, top-left, top-right, bottom-right: 0 and 3 differ in x, 0 and 1 in
    // y.
    xsOut_ = {mapCornersPositions[0].x, mapCornersPositions[3].x};
    ys_ = {-height2, height2};
    ysOut_ = {mapCornersPositions[0].y, mapCornersPositions[1].y};
    vkInterpolatorX = std::make_unique<VkInterpolator>(xs_, xsOut_);
    vkInterpolatorY = std::make_unique<VkInterpolator>(ys_, ysOut_);
}

// The text of the message is ignored, so any message steps the zoom, from 5 back to 1. Level 5
// switches MapRoot off.
void VkMapController::OnMessage(const std::string&) {
    zoomLevel += 1;
    if (zoomLevel > 5) zoomLevel = 1;
    if (_mapRoot) _mapRoot->setActive(zoomLevel != 5);
    if (_mapImage && _mapImage->rect()) {
        engine::UiRect* r = _mapImage->rect();
        // lateUpdate may have moved the picture to follow the player. It must be back in its
        // original place before the corners are read, because the axis maps describe the unshifted
        // picture and the shift is added separately.
        r->setPosition(engine::Vec2(mapOriginalPosition.x, mapOriginalPosition.y));
        const float s = ZOOM_SIZES[zoomLevel - 1];
        r->setSize(engine::Vec2(s, s));
    }
    calculateDimensions();
}

// Objects that are already set are kept. The aircraft list is emptied here, so aircraft have to be
// added after this has run.
void VkMapController::start() {
    auto textNamed = [&](const char* name) -> engine::UiText* {
        engine::GameObject* g = scene().find(name);
        return g ? g->getComponent<engine::UiText>() : nullptr;
    };
    if (!_mapRoot) _mapRoot = scene().find("MapRoot");
    if (!_mapImage) _mapImage = imageNamed(scene(), "MapImage");
    if (!_mapText) _mapText = textNamed("MapImageText");
    if (!_mapTextTop) _mapTextTop = textNamed("MapImageTextTop");
    if (_mapText) _mapText->setText("bottom");
    if (_mapTextTop) _mapTextTop->setText("top");
    maf = 0.5f;
    _aircrafts.clear();
}

// The first element stands for its whole array: once it is found, the other nine are not searched
// for again, even if some are null.
void VkMapController::findObjects() {
    if (lookupWait_ > 0) {
        --lookupWait_;
        return;
    }
    if (!_selfPositionSymbol) _selfPositionSymbol = imageNamed(scene(), "SelfPositionSymbol");
    if (!towers[0])
        for (int n = 1; n <= 10; ++n)
            towers[n - 1] = scene().find(std::string(n < 10 ? "TowerAF0" : "TowerAF") + std::to_string(n));
    if (!airfieldSymbols[0]) {
        for (int n = 1; n <= 10; ++n) {
            airfieldSymbols[n - 1] = imageNamed(scene(), "airfieldPositionSymbol" + std::to_string(n));
            airfieldTexts[n - 1] =
                airfieldSymbols[n - 1]
                    ? airfieldSymbols[n - 1]->gameObject().getComponentInChildren<engine::UiText>(true)
                    : nullptr;
        }
    }
    if (!friendlySymbols[0])
        for (int n = 1; n <= 10; ++n)
            friendlySymbols[n - 1] = imageNamed(scene(), "FriendlyPositionSymbol" + std::to_string(n));
    if (!enemySymbols[0])
        for (int n = 1; n <= 10; ++n)
            enemySymbols[n - 1] = imageNamed(scene(), "EnemyPositionSymbol" + std::to_string(n));
    const bool missing =
        !_selfPositionSymbol || !towers[0] || !airfieldSymbols[0] || !friendlySymbols[0] || !enemySymbols[0];
    // A failed search in frame 0 sets the wait to 24. Frames 1 to 24 count it down and frame 25
    // searches again.
    lookupWait_ = missing ? LOOKUP_RETRY_FRAMES - 1 : 0;
}

// The label grows with the zoom: airfield 3 reads "3" at level 1, "03" at level 2 and "AF03" from
// level 3 on, while airfield 10 gets no zero. An airfield missing from the registry keeps its last
// text and colour.
void VkMapController::updateAirfieldLabels() {
    const auto& registry = VkFlightContext::of(scene()).airfieldsById;
    for (int n = 1; n <= 10; ++n) {
        auto it = registry.find(n);
        if (it == registry.end() || !it->second) continue;
        const VkAirfield* tower = it->second;
        std::string label = n <= 9 ? "0" : "";
        if (zoomLevel == 1) label.clear();
        if (zoomLevel > 2) label = "AF" + label;
        label += std::to_string(tower->id);
        const engine::Vec4 colour = tower->vkTeam == VkPlayerSettings::CurrentTeam ? BLUE : BLACK;
        if (engine::UiText* t = airfieldTexts[n - 1]) {
            t->setText(label);
            t->color = colour;
        }
        if (engine::UiImage* s = airfieldSymbols[n - 1]) s->color = colour;
    }
}

// Sorts the list nearest first, so the ten symbols of each side go to the nearest aircraft. m and
// o are the shift that keeps the player centred, both 0 at zoom 1. Symbols left over stay where
// lateUpdate parked them.
void VkMapController::placeAircraftSymbols(float m, float o) {
    std::stable_sort(_aircrafts.begin(), _aircrafts.end(), [](const VkAircraft* a, const VkAircraft* b) {
        return a->cameraDistance < b->cameraDistance;
    });
    VkSessionState::closeAircraftDistance = 9999.0f;
    if (!_aircrafts.empty()) VkSessionState::closeAircraftDistance = _aircrafts.front()->cameraDistance;
    // k and j are the next free friendly and enemy slots, counted from 1. A value of 11 means that
    // side is full, and the loop ends once both are.
    int k = 1, j = 1;
    const std::string ownTeam = _playerVkAircraft ? _playerVkAircraft->vkTeam : VkPlayerSettings::CurrentTeam;
    for (VkAircraft* a : _aircrafts) {
        if (k > 10 && j > 10) break;
        const float x = X(a->pos.x) + m, y = Y(a->pos.z) + o;
        if (a->vkTeam == ownTeam) {
            if (k <= 10) place(friendlySymbols[k++ - 1], x, y);
        } else if (j <= 10) {
            place(enemySymbols[j++ - 1], x, y);
        }
    }
}

void VkMapController::lateUpdate() {
    // The old value is tested, so the sweep runs on every 102nd call. It comes before the headless
    // check because the list also needs pruning when nothing is drawn.
    const int c = checkDeadAircrafts++;
    if (c > 100) {
        checkDeadAircrafts = 0;
        std::erase_if(_aircrafts, [](const VkAircraft* a) { return a->exploded; });
    }
    // The map is only ever looked at: without a window there is nothing to lay out.
    if (engine::Application::headless()) return;
    // Must run before the first zoom step, since the size and position recorded here are the
    // reference for every later level.
    if (!_vkMapImage && _mapImage && _mapImage->rect()) {
        _vkMapImage = _mapImage->gameObject().getComponent<VkMapImage>();
        const auto cs = _mapImage->rect()->corners();
        for (int i = 0; i < 4; ++i) mapCornersPositionsOriginal[i] = engine::Vec3(cs[i].x, cs[i].y, 0.0f);
        mapImageWidthOriginal = cs[3].x - cs[0].x;
        mapImageHeightOriginal = cs[1].y - cs[0].y;
        mapOriginalPosition = rectPosition(_mapImage);
        calculateDimensions();
    }
    // A left edge of 0 counts as not set yet. With the built layout it becomes 1030 - 115 = 915.
    if (_vkMapImage && _vkMapImage->getLeft() == 0.0f) {
        _vkMapImage->setLeft(mapOriginalPosition.x - mapImageWidthOriginal / 2.0f);
        _vkMapImage->setRight(mapOriginalPosition.x + mapImageWidthOriginal / 2.0f);
        _vkMapImage->setTop(mapOriginalPosition.y + mapImageHeightOriginal / 2.0f);
        _vkMapImage->setBottom(mapOriginalPosition.y - mapImageHeightOriginal / 2.0f);
    }
    findObjects();
    updateAirfieldLabels();
    // Parks all aircraft symbols off the canvas first, so those of aircraft that have left the
    // list disappear.
    for (engine::UiImage* s : friendlySymbols) place(s, 2000.0f, 2000.0f);
    for (engine::UiImage* s : enemySymbols) place(s, 2000.0f, 2000.0f);
    const float heading = _playerVkAircraft ? _playerVkAircraft->heading : 0.0f;
    if (_selfPositionSymbol && _selfPositionSymbol->rect()) _selfPositionSymbol->rect()->rotation = -heading;
    const engine::Vec3 playerPos =
        _playerVkAircraft ? _playerVkAircraft->transform().position() : engine::Vec3(0.0f);

    if (zoomLevel == 1) {
        place(_mapImage, mapOriginalPosition.x, mapOriginalPosition.y);
        if (_vkMapImage) {
            _vkMapImage->setUL({X(internalSceneUL.x), Y(internalSceneUL.y)});
            _vkMapImage->setLR({X(internalSceneLR.x), Y(internalSceneLR.y)});
        }
        place(_selfPositionSymbol, X(playerPos.x), Y(playerPos.z));
        for (int n = 0; n < 10; ++n)
            if (towers[n]) {
                const engine::Vec3 t = towers[n]->transform().position();
                place(airfieldSymbols[n], X(t.x), Y(t.z));
            }
        placeAircraftSymbols(0.0f, 0.0f);
    } else {
        // The shift that brings the player to the original centre. If that is x = 1030 and the
        // player maps to 1100, m is -70, and an airfield at 1150 is drawn at 1080.
        const float m = mapOriginalPosition.x - X(playerPos.x);
        const float o = mapOriginalPosition.y - Y(playerPos.z);
        for (int n = 0; n < 10; ++n)
            if (towers[n]) {
                const engine::Vec3 t = towers[n]->transform().position();
                place(airfieldSymbols[n], m + X(t.x), o + Y(t.z));
            }
        // The picture moves only when the shift exceeds 10 units on either axis; otherwise it
        // stays where it was last placed.
        if (o < -10.0f || m > 10.0f || m < -10.0f || o > 10.0f)
            place(_mapImage, mapOriginalPosition.x + m, mapOriginalPosition.y + o);
        place(_selfPositionSymbol, mapOriginalPosition.x, mapOriginalPosition.y);
        placeAircraftSymbols(m, o);
        if (_vkMapImage) {
            _vkMapImage->setUL({m + X(internalSceneUL.x), o + Y(internalSceneUL.y)});
            _vkMapImage->setLR({m + X(internalSceneLR.x), o + Y(internalSceneLR.y)});
        }
    }
    // The list holds the other aircraft, so the player is added as one more.
    if (_mapText)
        _mapText->setText("Players " + std::to_string(_aircrafts.size() + 1) + " Zoom " +
                          std::to_string(zoomLevel));
    if (_mapTextTop && _playerVkAircraft)
        _mapTextTop->setText("Heading " + vknum::formatFixed(_playerVkAircraft->heading, 0));
}
