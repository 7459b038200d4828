/*
 * Shows a zoomable, draggable map of airfields, guns, balloons and players, and takes the player's
 * choice of airfield outside the game mode. start() fills airfieldfDataMap from the layout tables;
 * state setters, buttons, drags and the wheel then change those records, the zoom or the map's
 * position. lateUpdate() turns this into the picture of each frame: it measures the map image,
 * builds the world-to-screen curves from its corners, and then places and colours the symbols.
 * awake() has to run first, since it creates the balloon curve and the default clock.
 */
#include "maps/VkAdvancedMapController.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/UiImage.hpp"
#include "engine/ui/UiLine.hpp"
#include "engine/ui/UiRect.hpp"
#include "engine/ui/UiSystem.hpp"
#include "engine/ui/UiText.hpp"
#include "maps/VkMapPointerSurface.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"
#include "world/VkMissionArea.hpp"

#include <chrono>
#include <cmath>

namespace {
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

const Vec4 BLUE{0.0f, 0.0f, 1.0f, 1.0f};
const Vec4 BLACK{0.0f, 0.0f, 0.0f, 1.0f};
const Vec4 WHITE{1.0f, 1.0f, 1.0f, 1.0f};
const Vec4 YELLOW{1.0f, 0.92156863f, 0.015686275f, 1.0f};
const Vec4 RED{1.0f, 0.0f, 0.0f, 1.0f};
/// A destroyed gun, whoever held it.
const Vec4 GREY{0.45f, 0.45f, 0.45f, 1.0f};

/// Balloon damage to the scale of its observation area: a damaged balloon sees less.
constexpr float OBB_DAMAGE[] = {0.0f, 100.0f};
constexpr float OBB_SCALE[] = {10.0f, 0.1f};

// Symbols that are null or have no rect are skipped, so callers can pass unassigned slots.
void place(engine::UiImage* img, Vec2 p) {
    if (img && img->rect()) img->rect()->setPosition(p);
}

// Wall-clock time since the epoch. placePlayers() subtracts lastUpdateTime from it, so both must
// come from the same kind of clock.
std::int64_t wallMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

/// The heading (degrees 0-360, clockwise from north) of a rotation.
float yawOf(engine::Quat q) {
    // The forward axis seen from above: +z gives 0, +x gives 90, and -x gives -90, which becomes
    // 270.
    const Vec3 f = q * Vec3(0.0f, 0.0f, 1.0f);
    float yaw = std::atan2(f.x, f.z) * 57.29578f;
    if (yaw < 0.0f) yaw += 360.0f;
    return yaw;
}

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

void VkAdvancedMapController::awake() {
    obbMapAreaInterpolator = std::make_unique<VkInterpolator>(OBB_DAMAGE, OBB_SCALE);
    // A clock that was set beforehand is kept.
    if (!nowMillis) nowMillis = wallMillis;
}

void VkAdvancedMapController::start() {
    teamChange = 0;
    if (mapMode == MAP_MODE::BRIEFING && bottomText) bottomText->setText("");
    if (mapImage && mapImage->rect()) {
        // Measured before resize(), so that these are the unzoomed sizes which every later zoom
        // multiplies.
        const Vec2 c = mapImage->rect()->position();
        const Vec2 s = mapImage->rect()->size();
        mapImageCenterX = c.x;
        mapImageCenterY = c.y;
        mapImageWidth = s.x;
        mapImageHeight = s.y;
    }
    if (mapMode == MAP_MODE::BRIEFING) selected_af = VkSessionState::selected_friendly_af;
    resize();
    airfieldfDataMap.clear();
    const auto& layouts = vkarenamap::airfieldLayouts();
    for (int n = 0; n < vkarenamap::AIRFIELD_COUNT; ++n) {
        const auto& l = layouts[static_cast<std::size_t>(n)];
        // The symbol arrays are flat: airfield n owns entries n * 3 to n * 3 + 2 of ar and aa, so
        // airfield 2 has 6, 7 and 8.
        updateAfDataMap(l.name, l.airfield, af[n], ar[n * 3], ar[n * 3 + 1], ar[n * 3 + 2], l.balloon, obb[n],
                        l.initialTeam, l.artillery);
        // updateAfDataMap() replaces the whole entry, so the guns can only be filled in after it.
        // Their names, such as the airfield's name plus ".AAA01", are what setAaaState() searches
        // for.
        AirfieldData& d = airfieldfDataMap[l.name];
        MapObjectData* guns[3] = {&d.aaa01, &d.aaa02, &d.aaa03};
        for (int k = 0; k < 3; ++k)
            *guns[k] = MapObjectData(l.aaa[static_cast<std::size_t>(k)], aa[n * 3 + k],
                                     std::string(l.name) + ".AAA0" + std::to_string(k + 1), "");
    }
}

void VkAdvancedMapController::updateAfDataMap(const std::string& name, Vec3 airfieldPosition,
                                              engine::UiImage* airfieldSymbol, engine::UiImage* ar1,
                                              engine::UiImage* ar2, engine::UiImage* ar3,
                                              Vec3 balloonPosition, engine::UiImage* balloonSymbol,
                                              const std::string& team,
                                              const std::array<Vec3, 3>& artyPositions) {
    AirfieldData d;
    d.airfield = MapObjectData(airfieldPosition, airfieldSymbol, name, team);
    d.arty01 = MapObjectData(artyPositions[0], ar1, name + ".ARTY01", "");
    d.arty02 = MapObjectData(artyPositions[1], ar2, name + ".ARTY02", "");
    d.arty03 = MapObjectData(artyPositions[2], ar3, name + ".ARTY03", "");
    d.ballon = MapObjectData(balloonPosition, balloonSymbol, name + ".OBB01", "");
    airfieldfDataMap[name] = std::move(d);
}

void VkAdvancedMapController::log(const std::string& line) {
    engine::debugLog(line);
    if (flightLog) flightLog(line);
}

void VkAdvancedMapController::resize() {
    // A width of 0 means there is no measured base size, and the rect is then left alone.
    if (mapImage && mapImage->rect() && mapImageWidth > 0.0f)
        mapImage->rect()->setSize(Vec2(mapImageWidth, mapImageHeight) * zoomLevel);
}

Vec2 VkAdvancedMapController::viewCentre() const {
    // Tracking pulls the player's aircraft to this point. Without a viewport it is the place where
    // start() found the map's centre.
    if (viewport) return viewport->position();
    return Vec2(mapImageCenterX, mapImageCenterY);
}

void VkAdvancedMapController::OnMessage(const std::string& msg) {
    engine::debugLog("VkAdvancedMapController.OnMessage " + msg);
    const bool inGame = mapMode == MAP_MODE::INGAME;
    if (msg == "button_in") {
        // The steps multiply, so in and out do not cancel exactly: 1.3 and then 0.7 leaves 0.91 of
        // the zoom.
        zoomLevel *= inGame ? 1.3f : 1.1f;
    } else if (msg == "button_out") {
        zoomLevel *= inGame ? 0.7f : 0.9f;
    } else if (msg == "button_center") {
        if (inGame) {
            log("MAP TRACK ON");
            // Only the mode changes here; lateUpdate() does the moving, over the following frames.
            trackMode = MODE::ON;
        } else {
            zoomLevel = zoomLevelStart;
            if (mapImage && mapImage->rect())
                mapImage->rect()->setPosition(Vec2(mapImageCenterX, mapImageCenterY));
        }
    } else if (msg.rfind("AF", 0) == 0 && !inGame) {
        // pick() reads the entry with at(), which throws for an unknown name, so the name is
        // checked first.
        if (airfieldfDataMap.find(msg) == airfieldfDataMap.end()) {
            engine::debugLog("VkAdvancedMapController: no airfield " + msg);
            return;
        }
        pick(msg);
        if (msg != selected_af) return; // refused: nothing else happens
    }
    if (zoomLevel < MIN_ZOOM) zoomLevel = MIN_ZOOM;
    resize();
}

// Only a pick across sides counts as a team change. The counter is tested before it rises, so
// TEAM_CHANGE_LIMIT changes go through after start(), and the next one is refused with selection
// and side untouched.
void VkAdvancedMapController::pick(const std::string& name) {
    const std::string& team = airfieldfDataMap.at(name).airfield.vkTeam;
    if (VkPlayerSettings::CurrentTeam != team) {
        if (teamChange >= TEAM_CHANGE_LIMIT) {
            if (briefingMessage) briefingMessage("team_change_limit_reached");
            return;
        }
        ++teamChange;
    }
    selected_af = name;
    VkSessionState::selected_friendly_af = name;
    // The side follows the pick only here, so a later change of owner does not move the player.
    if (!team.empty()) VkPlayerSettings::CurrentTeam = team;
}

void VkAdvancedMapController::OnDrag(Vec2 delta) {
    if (trackMode == MODE::ON) log("MAP TRACK OFF");
    // With tracking still on, the next lateUpdate() would pull the map back from where it was
    // dragged.
    trackMode = MODE::OFF;
    if (!mapImage || !mapImage->rect()) return;
    mapImage->rect()->setPosition(mapImage->rect()->position() + delta);
}

void VkAdvancedMapController::OnPinch(float pixels) {
    // A pinch adds to the zoom where the buttons multiply it, so a strong negative pinch could
    // take it below zero without the floor.
    zoomLevel += pixels * PINCH_FACTOR;
    if (zoomLevel < MIN_ZOOM) zoomLevel = MIN_ZOOM;
    resize();
    if (trackMode == MODE::ON) log("MAP TRACK OFF");
    trackMode = MODE::OFF;
}

void VkAdvancedMapController::OnScroll(float notches) {
    // A NaN would slip through the MIN_ZOOM test, since comparisons with it are false, and would
    // then stay in zoomLevel.
    if (notches == 0.0f || !std::isfinite(notches)) return;
    const bool inGame = mapMode == MAP_MODE::INGAME;
    const float in = inGame ? 1.3f : 1.1f, out = inGame ? 0.7f : 0.9f;
    // One notch equals one button step, so three notches in game give 1.3 cubed, about 2.2. The
    // cap of 10 holds a single event to a factor of about 13.8. Unlike a drag or a pinch, the
    // wheel leaves tracking on.
    zoomLevel *= std::pow(notches > 0.0f ? in : out, std::min(std::fabs(notches), 10.0f));
    if (zoomLevel < MIN_ZOOM) zoomLevel = MIN_ZOOM;
    resize();
}

void VkAdvancedMapController::SetMapObjectColor(engine::UiImage* symbol, Vec4 colour) {
    if (!symbol) return;
    symbol->color = colour;
    if (auto* t = symbol->gameObject().getComponentInChildren<engine::UiText>(true)) t->color = colour;
}

void VkAdvancedMapController::SetMapObjectText(engine::UiImage* symbol, const std::string& text) {
    if (!symbol) return;
    if (auto* t = symbol->gameObject().getComponentInChildren<engine::UiText>(true)) {
        if (t->rect()) {
            // One line, as wide as it needs: the label never wraps under the symbol.
            const Vec2 size = t->rect()->size();
            // A character is reckoned at 0.6 of the font size: 10 characters at size 20 ask for
            // 120. A label that is already wider keeps its width.
            const float width = std::max(size.x, t->fontSize * 0.6f * static_cast<float>(text.size()));
            t->rect()->sizeDelta = Vec2(width, size.y);
        }
        t->setText(text);
    }
}

float VkAdvancedMapController::balloonAreaBaseSize() const {
    // The balloon's view diameter as a share of the world's width, in units of the unzoomed map.
    // Dividing by OBB_SCALE[0] cancels the curve's value at damage 0, so an undamaged balloon is
    // drawn at exactly its view diameter.
    return 2.0f * VIEW_BALLOON / (2.0f * WORLD_HALF_SIZE) * mapImageWidth / OBB_SCALE[0];
}

void VkAdvancedMapController::SetOobMapObjectColor(engine::UiImage* symbol, Vec4 colour, int damage) {
    if (!symbol || !symbol->rect()) return;
    symbol->color = colour;
    // Damage 50 gives 5.05, about half the undamaged 10, and damage 100 leaves a hundredth of the
    // size.
    const float scale = obbMapAreaInterpolator->calculate(static_cast<float>(damage)) * zoomLevel;
    symbol->rect()->setSize(Vec2(balloonAreaBaseSize() * scale));
}

// Changes only the airfield's owner, and with it the colours and the view from the next
// lateUpdate(); the player's own side stays. Returns false for an unknown airfield.
bool VkAdvancedMapController::setAirfieldTeam(const std::string& airfield, const std::string& team) {
    auto it = airfieldfDataMap.find(airfield);
    if (it == airfieldfDataMap.end()) return false;
    it->second.airfield.vkTeam = team;
    return true;
}

bool VkAdvancedMapController::setAaaState(const std::string& gun, int damage) {
    // The part before the dot selects the airfield, and the full name then selects one of its
    // three guns.
    const std::size_t dot = gun.find('.');
    if (dot == std::string::npos) return false;
    auto it = airfieldfDataMap.find(gun.substr(0, dot));
    if (it == airfieldfDataMap.end()) return false;
    for (MapObjectData* g : {&it->second.aaa01, &it->second.aaa02, &it->second.aaa03})
        if (g->vkName == gun) {
            g->damage = std::clamp(damage, 0, 100);
            return true;
        }
    return false;
}

bool VkAdvancedMapController::setBalloonState(const std::string& balloon, int damage,
                                              const std::string* team) {
    // Without a dot, find() returns npos and substr() keeps the whole text, so a bare airfield
    // name works as well.
    auto it = airfieldfDataMap.find(balloon.substr(0, balloon.find('.')));
    if (it == airfieldfDataMap.end()) return false;
    it->second.ballon.damage = std::clamp(damage, 0, 100);
    // A null team leaves the recorded one in place.
    if (team) it->second.ballon.vkTeam = *team;
    return true;
}

// A position is seen when it lies near enough to an airfield of the team or to that airfield's
// balloon. The balloon counts only at damage 0. Distances are taken in three dimensions, so height
// matters too.
bool VkAdvancedMapController::seenBy(const std::string& team, Vec3 position) const {
    for (const auto& [name, d] : airfieldfDataMap) {
        if (d.airfield.vkTeam != team) continue;
        if (glm::distance(position, d.airfield.worldPosition) < VIEW_AIRFIELD) return true;
        if (d.ballon.damage == 0 && glm::distance(position, d.ballon.worldPosition) < VIEW_BALLOON)
            return true;
    }
    return false;
}

float VkAdvancedMapController::X(float worldX) const {
    // Gives 0 until calculateDimensions() has built the curve. The lookup clamps, so a position
    // beyond worldSpan_ lands on the map's edge.
    return worldToScreenX ? worldToScreenX->calculate(worldX) : 0.0f;
}
float VkAdvancedMapController::Y(float worldZ) const {
    return worldToScreenY ? worldToScreenY->calculate(worldZ) : 0.0f;
}

void VkAdvancedMapController::calculateDimensions() {
    if (!mapImage || !mapImage->rect()) return;
    const auto c = mapImage->rect()->corners();
    screenX_ = {c[0].x, c[2].x};
    screenY_ = {c[0].y, c[2].y};
    // An interpolator works out its slopes when it is constructed, so new corner values need a new
    // one. It also refers to worldSpan_ and screenX_ without copying them, which is why both are
    // members.
    worldToScreenX = std::make_unique<VkInterpolator>(worldSpan_, screenX_);
    worldToScreenY = std::make_unique<VkInterpolator>(worldSpan_, screenY_);
}

void VkAdvancedMapController::update() {
    // The wheel zooms only while the pointer is over the map.
    const float wheel = engine::Input::mouseScrollDelta().y;
    if (wheel != 0.0f) {
        // The viewport decides when there is one, because the zoomed map image can reach beyond
        // it.
        engine::UiRect* area = viewport ? viewport : (mapImage ? mapImage->rect() : nullptr);
        const Vec2 mouse = engine::UiSystem::main().screenToCanvas(engine::Input::mousePosition());
        if (area && area->contains(mouse)) OnScroll(wheel);
    }
}

void VkAdvancedMapController::placeObjects() {
    for (const auto& [name, d] : airfieldfDataMap) {
        place(d.airfield.symbol, Vec2(X(d.airfield.worldPosition.x), Y(d.airfield.worldPosition.z)));
        // A missing first balloon symbol marks a map that shows airfields only, so the balloons
        // and guns are skipped for all airfields.
        if (!obb[0]) continue;
        place(d.ballon.symbol, Vec2(X(d.ballon.worldPosition.x), Y(d.ballon.worldPosition.z)));
        for (const MapObjectData* a : {&d.arty01, &d.arty02, &d.arty03, &d.aaa01, &d.aaa02, &d.aaa03})
            place(a->symbol, Vec2(X(a->worldPosition.x), Y(a->worldPosition.z)));
    }
}

void VkAdvancedMapController::colourObjects() {
    const std::string& own = VkPlayerSettings::CurrentTeam;
    for (auto& [name, d] : airfieldfDataMap) {
        const bool ours = d.airfield.vkTeam == own;
        const Vec4 colour = ours ? BLUE : BLACK;
        SetMapObjectColor(d.airfield.symbol, colour);
        if (obb[0]) {
            // A hidden layer is drawn with alpha 0. Own areas are fainter than the enemy's.
            const float alpha = observationAreasLayer == MODE::OFF ? 0.0f : (ours ? 0.1f : 0.3f);
            SetOobMapObjectColor(d.ballon.symbol, ours ? Vec4(0, 0, 1, alpha) : Vec4(1, 0, 0, alpha),
                                 d.ballon.damage);
            int n = 1;
            for (const MapObjectData* a : {&d.arty01, &d.arty02, &d.arty03}) {
                SetMapObjectColor(a->symbol, colour);
                labelGunByZoom(a->symbol, artyPositionsLayer, a->vkName, "AR0" + std::to_string(n++));
            }
            n = 1;
            for (const MapObjectData* a : {&d.aaa01, &d.aaa02, &d.aaa03}) {
                const bool destroyed = a->damage >= 100;
                // A standing gun takes the colour of its airfield's owner, as its own team field
                // is not consulted.
                SetMapObjectColor(a->symbol, destroyed ? GREY : colour);
                if (auto* mark = dynamic_cast<VkMapGunMark*>(a->symbol)) mark->destroyed = destroyed;
                labelGunByZoom(a->symbol, aaaPositionsLayer, a->vkName, "AA0" + std::to_string(n++));
            }
        }
        // Comes last so that white replaces the side's colour on the selected airfield.
        if (name == selected_af) SetMapObjectColor(d.airfield.symbol, WHITE);
    }
}

void VkAdvancedMapController::labelGunByZoom(engine::UiImage* symbol, MODE layer, const std::string& fullName,
                                             const std::string& shortName) {
    if (!symbol) return;
    symbol->gameObject().setActive(layer == MODE::ON && zoomLevel > 0.8f);
    // Zoom 1.5 shows the bare symbol, zoom 2 a short name such as "AA01", and zoom 5 the full
    // name.
    if (zoomLevel > 4.8f)
        SetMapObjectText(symbol, fullName);
    else if (zoomLevel > 1.8f)
        SetMapObjectText(symbol, shortName);
    else
        SetMapObjectText(symbol, "");
}

void VkAdvancedMapController::placePlayers() {
    const Vec2 parked(PARK_X, 0.0f);
    // Every icon is parked first, so one that no player claims in this frame does not linger at
    // its old place.
    place(ap00, parked);
    for (engine::UiImage* icon : playerIcons) place(icon, parked);
    if (mapMode == MAP_MODE::INGAME && ap00 && finite(playerData.position)) {
        place(ap00, Vec2(X(playerData.position.x), Y(playerData.position.z)));
        // yawOf() counts clockwise, so the sign is flipped for the rect's rotation.
        if (ap00->rect()) ap00->rect()->rotation = -yawOf(playerData.rotation);
    }
    const std::int64_t now = nowMillis();
    const std::string& own = VkPlayerSettings::CurrentTeam;
    std::vector<int> expired;
    std::size_t index = 0;
    for (const auto& [id, pd] : playerDataMap) {
        const std::int64_t age = now - pd.lastUpdateTime;
        if (age > PLAYER_EXPIRY_MS) {
            // Erasing here would invalidate the running loop's iterator, so the ids are collected
            // and removed after it.
            expired.push_back(id);
            engine::debugLog("Removing name " + pd.vkName + " pd.lastUpdateTime " + std::to_string(age));
            continue;
        }
        if (index >= playerIcons.size()) continue; // no icon left; still checked for expiry
        engine::UiImage* icon = playerIcons[index++];
        if (!icon) continue;
        place(icon, Vec2(X(pd.position.x), Y(pd.position.z)));
        if (icon->rect()) icon->rect()->rotation = -yawOf(pd.rotation);
        if (pd.vkTeam == own) {
            icon->color = YELLOW;
        } else {
            icon->color = RED;
            // An enemy out of sight still uses up an icon, which goes back to the parking place.
            if (!seenBy(own, pd.position)) place(icon, parked);
        }
    }
    for (int id : expired) playerDataMap.erase(id);
}

void VkAdvancedMapController::onDisable() {
    // lateUpdate() switches the line on whenever it runs, so it has to be switched off when the
    // map is disabled.
    if (missionArea && missionArea->line) missionArea->line->active = false;
}

void VkAdvancedMapController::lateUpdate() {
    if (hideButton) hideButton->setActive(false);
    // The extra one is the player in playerData, who is placed separately from the entries of
    // playerDataMap.
    if (mapMode == MAP_MODE::INGAME && bottomText)
        bottomText->setText("Players " + std::to_string(playerDataMap.size() + 1));
    // Has to come before any use of X() and Y(), as the map may have moved or changed size since
    // the last frame.
    calculateDimensions();
    if (mapMode == MAP_MODE::INGAME && trackMode == MODE::ON && mapImage && mapImage->rect() &&
        finite(playerData.position)) {
        const Vec2 p = viewCentre();
        const float dx = p.x - X(playerData.position.x);
        const float dy = p.y - Y(playerData.position.z);
        engine::traceLog("dx " + std::to_string(dx) + " dy " + std::to_string(dy));
        Vec2 move(0.0f);
        // Each frame closes half the gap: 40 shrinks to 20, 10, 5, 2.5, 1.25 and 0.625, where the
        // limit of 1 ends the movement and keeps the map from creeping.
        if (std::fabs(dx) > 1.0f) move.x = dx * 0.5f;
        if (std::fabs(dy) > 1.0f) move.y = dy * 0.5f;
        if (move != Vec2(0.0f)) {
            mapImage->rect()->setPosition(mapImage->rect()->position() + move);
            // The map has just moved; with the old curves the symbols would be drawn where it
            // stood before.
            calculateDimensions();
        }
    }
    if (missionArea && missionArea->line) {
        missionArea->line->active = true;
        const float s = missionAreaSize;
        // The fifth point repeats the first to close the square.
        const Vec2 pts[5] = {{X(-s), Y(-s)}, {X(-s), Y(s)}, {X(s), Y(s)}, {X(s), Y(-s)}, {X(-s), Y(-s)}};
        for (std::size_t i = 0; i < 5; ++i) missionArea->line->setPoint(i, pts[i]);
    }
    placeObjects();
    colourObjects();
    placePlayers();
}
