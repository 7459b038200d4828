#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "flight/model/VkInterpolator.hpp"
#include "maps/VkFlightMap.hpp"
#include "maps/VkMissionAreaProvider.hpp"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class UiImage;
class UiText;
} // namespace engine
class VkAircraft;
class VkMapImage;

/// The in-flight map on the object "MapImageController": the player's aircraft as a symbol turned
/// by its heading, the ten nearest friendly and ten nearest enemy aircraft, the ten airfields with
/// their numbers in the owner's colour and the mission-area outline. A tap steps through five zoom
/// levels (230, 666, 2222, 6666 canvas units; the fifth hides the map). It is also the scene's
/// mission-area provider, holds the list of other aircraft that the AI pilots search, and writes
/// the nearest listed aircraft's camera distance to VkSessionState::closeAircraftDistance.
/// Canvas coordinates: x to the right, y upward; world: x east, z north, metres.
class VkMapController : public engine::Component, public VkFlightMap, public VkMissionAreaProvider {
public:
    static constexpr int GAME_MODE_FURBALL = 0;
    /// Mission-area factor.
    static inline float maf = 0.5f;

    engine::UiText* _mapText = nullptr;
    engine::UiText* _mapTextTop = nullptr;
    int _gameMode = GAME_MODE_FURBALL;
    engine::GameObject* _mapRoot = nullptr;
    engine::UiImage* _mapImage = nullptr;
    engine::UiImage* _selfPositionSymbol = nullptr;
    VkMapImage* _vkMapImage = nullptr;
    std::array<engine::UiImage*, 10> friendlySymbols{};
    std::array<engine::UiImage*, 10> enemySymbols{};
    std::array<engine::GameObject*, 10> towers{};
    std::array<engine::UiImage*, 10> airfieldSymbols{};
    std::array<engine::UiText*, 10> airfieldTexts{};
    float width2 = 1.0f;
    float height2 = 1.0f;
    engine::Vec2 externalSceneUL{0.0f}, externalSceneLR{0.0f};
    engine::Vec2 internalSceneUL{0.0f}, internalSceneLR{0.0f};
    float mafcalc = -1.0f;
    /// Bottom-left, top-left, top-right, bottom-right.
    std::array<engine::Vec3, 4> mapCornersPositionsOriginal{};
    std::array<engine::Vec3, 4> mapCornersPositions{};
    VkAircraft* _playerVkAircraft = nullptr;
    std::vector<VkAircraft*> _aircrafts;
    std::unique_ptr<VkInterpolator> vkInterpolatorX;
    std::unique_ptr<VkInterpolator> vkInterpolatorY;
    int zoomLevel = 1;
    float mapImageWidthOriginal = 0.0f;
    float mapImageHeightOriginal = 0.0f;
    engine::Vec3 mapOriginalPosition{0.0f};
    int checkDeadAircrafts = 0;
    /// Frames between two searches for scene objects that were missing: a search walks every object
    /// of the scene, so names the scene lacks are not looked for in every frame.
    static constexpr int LOOKUP_RETRY_FRAMES = 25;

    /// Image size (canvas units) of each zoom level 1...5.
    static constexpr float ZOOM_SIZES[] = {230.0f, 666.0f, 2222.0f, 6666.0f, 6666.0f};

    void setSceneULLR(engine::Vec2 ul, engine::Vec2 lr) override;
    float getMissionAreaLeft() override;
    float getMissionAreaRight() override;
    float getMissionAreaTop() override;
    float getMissionAreaBottom() override;
    void setPlayerVkAircraft(VkAircraft* aircraft) override { _playerVkAircraft = aircraft; }
    std::vector<VkAircraft*>& getAircrafts() { return _aircrafts; }
    void clearAircrafts() { _aircrafts.clear(); }
    void clearAircraftList() override { clearAircrafts(); }
    void addAircraft(VkAircraft* a) override { _aircrafts.push_back(a); }
    void removeAircraft(VkAircraft* a) override;
    void setGameMode(int gameMode) override { _gameMode = gameMode; }
    void calculateDimensions();
    /// The tap: the next zoom level.
    void OnMessage(const std::string& msg);

    /// World x / z to canvas x / y through the axis maps (clamped to the image).
    float X(float worldX) const { return vkInterpolatorX ? vkInterpolatorX->calculate(worldX) : 0.0f; }
    float Y(float worldZ) const { return vkInterpolatorY ? vkInterpolatorY->calculate(worldZ) : 0.0f; }

    void start() override;
    void lateUpdate() override;

private:
    void findObjects();
    void updateAirfieldLabels();
    void placeAircraftSymbols(float m, float o);
    float missionAreaFactor();
    std::array<float, 2> xs_{}, xsOut_{}, ys_{}, ysOut_{};
    int lookupWait_ = 0;
};
