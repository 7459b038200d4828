#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "flight/model/VkInterpolator.hpp"
#include "maps/VkArenaMapData.hpp"
#include "maps/VkMissionAreaProvider.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class UiButton;
class UiImage;
class UiRect;
class UiText;
} // namespace engine
class VkMissionArea;

/// The arena map of the advanced and friendly arenas: the ten airfields in their owners' colours,
/// their anti-aircraft guns (a destroyed one struck out) and artillery, the observation balloons
/// with the area each one watches, the mission area and the other players. Zoomed with its
/// buttons, the mouse wheel over it or a pinch, and dragged.
///
/// In `BRIEFING` mode the player picks the airfield to start from by tapping it; picking one of
/// the other side changes the player's team (VkPlayerSettings::CurrentTeam), at most twice per
/// visit. In `INGAME` mode it shows the player's own aircraft, can keep it centred (track mode) and
/// counts the players; it is then also the flight's mission-area provider.
///
/// Enemy players show only where the player's side can see them: within VIEW_AIRFIELD metres of
/// one of its airfields, or within VIEW_BALLOON metres of one of its intact balloons. A player not
/// reported for PLAYER_EXPIRY_MS disappears. All placement is in canvas units (x right, y up).
class VkAdvancedMapController : public engine::Component, public VkMissionAreaProvider {
public:
    enum class MAP_MODE { BRIEFING = 0, INGAME = 1 };
    enum class MODE { ON = 0, OFF = 1 };

    using PlayerData = vkarenamap::PlayerData;
    using MapObjectData = vkarenamap::MapObjectData;
    using AirfieldData = vkarenamap::AirfieldData;

    static constexpr float WORLD_HALF_SIZE = 3766.0f;
    static constexpr float VIEW_AIRFIELD = 650.0f;
    static constexpr float VIEW_BALLOON = 1300.0f;
    static constexpr std::int64_t PLAYER_EXPIRY_MS = 3000;
    static constexpr int MAX_PLAYER_ICONS = 20;
    static constexpr int TEAM_CHANGE_LIMIT = 2;
    static constexpr float MIN_ZOOM = 0.1f;
    /// Per wheel notch, the same steps as the zoom buttons of the mode.
    static constexpr float PINCH_FACTOR = 0.002f;
    /// Icons not drawn this frame wait here, out of view.
    static constexpr float PARK_X = -1000.0f;

    /// The map picture, resized and moved for zoom and drag.
    engine::UiImage* mapImage = nullptr;
    /// The visible window of the map (its centre is the view's centre); the picture's own rectangle
    /// when not set.
    engine::UiRect* viewport = nullptr;
    MAP_MODE mapMode = MAP_MODE::INGAME;
    MODE trackMode = MODE::OFF;
    MODE observationAreasLayer = MODE::ON;
    MODE artyPositionsLayer = MODE::ON;
    /// OFF hides the anti-aircraft gun symbols.
    MODE aaaPositionsLayer = MODE::ON;
    /// Hidden every frame when set.
    engine::GameObject* hideButton = nullptr;
    /// "Players n" in game, empty in the briefing.
    engine::UiText* bottomText = nullptr;
    int teamChange = 0;
    /// Told "team_change_limit_reached" when a third change of side is tried (the briefing).
    std::function<void(const std::string&)> briefingMessage;

    float mapImageCenterX = 0.0f, mapImageCenterY = 0.0f, mapImageWidth = 0.0f, mapImageHeight = 0.0f;
    float zoomLevelStart = 0.7f;
    float zoomLevel = 0.7f;

    std::array<engine::UiImage*, vkarenamap::AIRFIELD_COUNT> af{};
    std::array<engine::UiImage*, vkarenamap::AIRFIELD_COUNT> obb{};
    /// Three per airfield, airfield by airfield; each with a child text label.
    std::array<engine::UiImage*, vkarenamap::AIRFIELD_COUNT * 3> ar{};
    /// The anti-aircraft guns, three per airfield in the same order; each with a child text label.
    std::array<engine::UiImage*, vkarenamap::AIRFIELD_COUNT * 3> aa{};
    engine::UiImage* ap00 = nullptr;
    std::array<engine::UiImage*, MAX_PLAYER_ICONS> playerIcons{};

    std::map<std::string, AirfieldData> airfieldfDataMap;
    std::string selected_af;
    VkMissionArea* missionArea = nullptr;
    std::map<int, PlayerData> playerDataMap;
    PlayerData playerData;
    float missionAreaSize = 2232.0f;
    /// When set, receives "MAP TRACK ON" / "MAP TRACK OFF" for the flight's log.
    std::function<void(const std::string&)> flightLog;

    float GetZoomLevel() const { return zoomLevel; }
    float getMissionAreaLeft() override { return -missionAreaSize; }
    float getMissionAreaRight() override { return missionAreaSize; }
    float getMissionAreaTop() override { return missionAreaSize; }
    float getMissionAreaBottom() override { return -missionAreaSize; }

    /// "button_in", "button_out", "button_center", or an airfield's name "AF01"..."AF10".
    void OnMessage(const std::string& msg);
    /// A drag of `delta` canvas units: the picture follows and track mode ends.
    void OnDrag(engine::Vec2 delta);
    /// Two touches on the map moved apart by `pixels` (negative: closer).
    void OnPinch(float pixels);
    /// Wheel notches over the map (positive: away from the user, zoom in).
    void OnScroll(float notches);

    /// One AirfieldData from its layout: the airfield with its team, three artillery pieces named
    /// airfield + ".ARTY01"..., the balloon airfield + ".OBB01" with damage 0.
    void updateAfDataMap(const std::string& name, engine::Vec3 airfieldPosition,
                         engine::UiImage* airfieldSymbol, engine::UiImage* ar1, engine::UiImage* ar2,
                         engine::UiImage* ar3, engine::Vec3 balloonPosition, engine::UiImage* balloonSymbol,
                         const std::string& team, const std::array<engine::Vec3, 3>& artyPositions);
    static void SetMapObjectColor(engine::UiImage* symbol, engine::Vec4 colour);
    static void SetMapObjectText(engine::UiImage* symbol, const std::string& text);
    /// Colours the balloon's observation area and sizes it by the balloon's damage and the zoom.
    void SetOobMapObjectColor(engine::UiImage* symbol, engine::Vec4 colour, int damage);

    /// The airfield's owner changed; false for a name that is not one of the ten.
    bool setAirfieldTeam(const std::string& airfield, const std::string& team);
    /// An anti-aircraft gun's report ("AF05.AAA02"): its total damage (100 destroys it; a repair
    /// reports 0); false for a name that is not one of the thirty.
    bool setAaaState(const std::string& gun, int damage);
    /// A balloon report ("AF03.OBB01"): its damage and, when given, its team; false when unknown.
    bool setBalloonState(const std::string& balloon, int damage, const std::string* team = nullptr);
    /// Whether an enemy at `position` is seen by the side `team` (an own airfield or intact balloon
    /// near it).
    bool seenBy(const std::string& team, engine::Vec3 position) const;
    /// The size of the balloon area symbol at zoom 1 and damage 0, canvas units per side: VIEW_BALLOON
    /// as a radius on the authored picture, divided by the damage scale at 0.
    float balloonAreaBaseSize() const;
    /// Milliseconds of the wall clock; tests replace it.
    std::function<std::int64_t()> nowMillis;

    /// World x / z to canvas x / y through this frame's axis maps.
    float X(float worldX) const;
    float Y(float worldZ) const;

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    /// The outline is a line of the canvas: it goes with the map when the map is hidden.
    void onDisable() override;

private:
    void resize();
    void calculateDimensions();
    engine::Vec2 viewCentre() const;
    void pick(const std::string& name);
    void placeObjects();
    void colourObjects();
    /// A gun symbol shown and labelled by the zoom: its full name above 4.8, the short one above
    /// 1.8, no label above 0.8, hidden below; hidden whatever the zoom while its layer is OFF.
    void labelGunByZoom(engine::UiImage* symbol, MODE layer, const std::string& fullName,
                        const std::string& shortName);
    void placePlayers();
    void log(const std::string& line);

    std::unique_ptr<VkInterpolator> worldToScreenX, worldToScreenY;
    std::array<float, 2> worldSpan_{-WORLD_HALF_SIZE, WORLD_HALF_SIZE};
    std::array<float, 2> screenX_{}, screenY_{};
    std::unique_ptr<VkInterpolator> obbMapAreaInterpolator;
};
