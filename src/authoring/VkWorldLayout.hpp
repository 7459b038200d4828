#pragma once

#include "engine/core/Math.hpp"

#include <string>
#include <string_view>
#include <vector>

/// A named object of the world at a position (x east, y height, z north; world units).
struct VkWorldPlace {
    std::string name;
    engine::Vec3 position{0.0f};
    /// Compass heading in degrees (0 north, 90 east) for objects that face a way.
    float heading = 0.0f;
};

/// The grass strip of an airfield: a rectangle of `width` across and `length` along `heading`.
struct VkRunway {
    engine::Vec3 center{0.0f};
    float length = 400.0f;
    float width = 40.0f;
    float heading = 0.0f;
};

/// One airfield: its tower (the airfield's position), initial owner, strip, balloon, the three
/// artillery pieces and three AAA guns (names without the airfield prefix: "OBB01", "ARTY01",
/// "AAA01"; the full names are "AF03.AAA01" and so on) and its spawn points ("GROUND", "AIR").
struct VkAirfieldLayout {
    std::string name;
    std::string team;
    engine::Vec3 tower{0.0f};
    VkRunway runway;
    VkWorldPlace balloon;
    std::vector<VkWorldPlace> artillery;
    std::vector<VkWorldPlace> aaa;
    std::vector<VkWorldPlace> spawnPoints;

    /// "AF03" + "." + the object's name.
    std::string fullName(std::string_view objectName) const { return name + "." + std::string(objectName); }
    /// The spawn point of that name, or null.
    const VkWorldPlace* spawnPoint(std::string_view spawnName) const;
};

/// A race gate of the course at AF04: a trigger of `width` × `height` facing along `heading`.
struct VkRaceGateLayout {
    std::string name;
    engine::Vec3 position{0.0f};
    float heading = 0.0f;
    float width = 40.0f;
    float height = 25.0f;
};

/// The authored layout of the world: its size, the water level, the ten airfields and the race
/// course. Read from the world layout file (assets/world.json, built into the game).
struct VkWorldLayout {
    /// Half the side of the square world and of its detailed centre, in world units.
    float halfSize = 3766.0f;
    float detailHalfSize = 2232.0f;
    float missionAreaSize = 2232.0f;
    /// Height of the water surface.
    float waterLevel = 6.0f;
    std::vector<VkAirfieldLayout> airfields;
    std::vector<VkRaceGateLayout> raceGates;

    /// The airfield of that name ("AF01" ... "AF10"), or null.
    const VkAirfieldLayout* airfield(std::string_view name) const;

    /// Parses a layout text. A malformed text gives false and the reason in `error`; `out` is then
    /// left unchanged.
    static bool parse(std::string_view text, VkWorldLayout& out, std::string* error = nullptr);
};

/// The layout built into the game (parsed once). A broken built-in file is reported on the debug
/// log and gives an empty layout.
const VkWorldLayout& vkWorldLayout();

/// The text of the built-in layout file.
std::string_view vkWorldLayoutText();
