#pragma once

#include "engine/core/Math.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace engine {
class UiImage;
}

/// The records the arena map draws from. Positions are world metres (x east, y up, z north).
namespace vkarenamap {

/// Another player as the arena last reported it.
struct PlayerData {
    int id = -1;
    std::string vkName;
    std::string vkTeam;
    std::string vkSquadronTag;
    std::string vkSquadronName;
    engine::Vec3 position{0.0f};
    engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// Wall-clock milliseconds of the last report; -1 until set.
    std::int64_t lastUpdateTime = -1;
};

/// One thing on the map: an airfield, an anti-aircraft gun, an artillery piece or a balloon.
struct MapObjectData {
    MapObjectData() = default;
    MapObjectData(engine::Vec3 position, engine::UiImage* symbol, std::string name, std::string team)
        : vkName(std::move(name)), vkTeam(std::move(team)), symbol(symbol), worldPosition(position) {}
    std::string vkName;
    std::string vkTeam;
    /// 0...100.
    int damage = 0;
    engine::UiImage* symbol = nullptr;
    engine::Vec3 worldPosition{0.0f};
};

/// An airfield with its three anti-aircraft guns (all three destroyed opens it to a take-over),
/// its three artillery pieces and its observation balloon.
struct AirfieldData {
    MapObjectData airfield;
    MapObjectData aaa01;
    MapObjectData aaa02;
    MapObjectData aaa03;
    MapObjectData arty01;
    MapObjectData arty02;
    MapObjectData arty03;
    MapObjectData ballon;
};

/// Where the ten airfields, their balloons, their artillery and their anti-aircraft guns stand, and
/// who holds each airfield when an arena starts.
struct AirfieldLayout {
    const char* name;
    const char* initialTeam;
    engine::Vec3 airfield;
    engine::Vec3 balloon;
    std::array<engine::Vec3, 3> artillery;
    std::array<engine::Vec3, 3> aaa;
};

inline constexpr int AIRFIELD_COUNT = 10;

inline const std::array<AirfieldLayout, AIRFIELD_COUNT>& airfieldLayouts() {
    using V = engine::Vec3;
    static const std::array<AirfieldLayout, AIRFIELD_COUNT> table = {{
        {"AF01",
         "BRAVO",
         V(520.7f, 26.99f, 282.7f),
         V(226.21878f, 34.13f, 702.06146f),
         {V(222.6f, 34.1f, 692.8f), V(265.81f, 26.59f, 461.54f), V(227.1f, 33.1f, 157.4f)},
         {V(615.7f, 26.99f, 422.7f), V(435.7f, 26.99f, 222.7f), V(630.7f, 26.99f, 112.7f)}},
        {"AF02",
         "BRAVO",
         V(693.1f, 31.13f, 1049.5535f),
         V(231.73f, 37.3f, 2025.0f),
         {V(221.4f, 32.8f, 2025.0f), V(192.9f, 37.6f, 1519.5f), V(282.0f, 32.1f, 869.0f)},
         {V(788.1f, 31.13f, 1189.553f), V(608.1f, 31.13f, 989.553f), V(803.1f, 31.13f, 879.553f)}},
        {"AF03",
         "ALPHA",
         V(-561.79626f, 29.65f, 1463.0829f),
         V(-399.28f, 39.84f, 1982.2f),
         {V(-412.651f, 36.7f, 1982.2f), V(-311.8f, 33.34f, 1325.5f), V(-227.3f, 34.2f, 919.7f)},
         {V(-466.796f, 29.65f, 1603.083f), V(-646.796f, 29.65f, 1403.083f), V(-451.796f, 29.65f, 1293.083f)}},
        {"AF04",
         "ALPHA",
         V(-1079.8442f, 18.031f, 76.534485f),
         V(-165.56f, 23.0f, 634.7f),
         {V(-172.5f, 23.0f, 634.7f), V(-157.9f, 28.9f, 471.8f), V(-195.1f, 30.0f, 213.1f)},
         {V(-984.844f, 18.031f, 216.534f), V(-1164.844f, 18.031f, 16.534f), V(-969.844f, 18.031f, -93.466f)}},
        {"AF05",
         "ALPHA",
         V(-1389.1375f, 12.19f, -847.65924f),
         V(-946.59f, 26.64f, -253.9f),
         {V(-949.8f, 25.9f, -253.9f), V(-852.3f, 28.97f, -579.62f), V(-1029.8f, 16.1f, -1366.0f)},
         {V(-1294.138f, 12.19f, -707.659f), V(-1474.138f, 12.19f, -907.659f),
          V(-1279.138f, 12.19f, -1017.659f)}},
        {"AF06",
         "ALPHA",
         V(-502.25943f, 18.69f, -904.3249f),
         V(-192.28f, 30.9f, -55.4f),
         {V(-213.7f, 30.9f, -55.4f), V(-217.9f, 29.2f, -415.5f), V(-97.0f, 24.0f, -697.0f)},
         {V(-407.259f, 18.69f, -764.325f), V(-587.259f, 18.69f, -964.325f),
          V(-392.259f, 18.69f, -1074.325f)}},
        {"AF07",
         "ALPHA",
         V(-484.5f, 13.52f, -1583.4f),
         V(-128.4f, 22.8f, -1041.0f),
         {V(-153.8f, 22.8f, -1041.0f), V(-131.8f, 18.5f, -1143.7f), V(-85.7f, 20.1f, -1613.1f)},
         {V(-389.5f, 13.52f, -1443.4f), V(-569.5f, 13.52f, -1643.4f), V(-374.5f, 13.52f, -1753.4f)}},
        {"AF08",
         "BRAVO",
         V(400.51874f, 17.02f, -1096.5349f),
         V(226.37f, 17.88f, -917.12f),
         {V(205.12f, 17.88f, -917.12f), V(304.2f, 19.9f, -1349.7f), V(293.6f, 13.3f, -1680.6f)},
         {V(495.519f, 17.02f, -956.535f), V(315.519f, 17.02f, -1156.535f), V(510.519f, 17.02f, -1266.535f)}},
        {"AF09",
         "BRAVO",
         V(1468.3297f, 17.71f, -156.75389f),
         V(946.7f, 31.6f, 53.1f),
         {V(938.7f, 30.7f, 53.1f), V(890.3f, 26.1f, -211.9f), V(927.8f, 25.4f, -528.4f)},
         {V(1563.33f, 17.71f, -16.754f), V(1383.33f, 17.71f, -216.754f), V(1578.33f, 17.71f, -326.754f)}},
        {"AF10",
         "BRAVO",
         V(1421.5066f, 26.15f, 731.2991f),
         V(1111.75f, 33.7f, 1336.9f),
         {V(1093.5f, 33.7f, 1336.9f), V(1221.4363f, 32.3f, 1014.7f), V(1221.4363f, 29.6f, 691.51245f)},
         {V(1516.507f, 26.15f, 871.299f), V(1336.507f, 26.15f, 671.299f), V(1531.507f, 26.15f, 561.299f)}},
    }};
    return table;
}

} // namespace vkarenamap
