#pragma once
// The in-flight messages of an arena connection as the online flight writes and reads them: one
// aircraft's state (AC_UPD), the trigger (AC_GUN), hits, bursts, chat and the flight's result.
// Numbers are written in the invariant form (fixed-point, "." as decimal point) and every number
// read is checked: a field that does not parse, is not finite or lies outside the world makes the
// whole message unusable, so a proxy never takes a value a hostile peer made up.

#include "engine/core/Math.hpp"
#include "flight/model/VkDamageItem.hpp"
#include "net/Message.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vkarena {

/// Positions beyond these bounds are outside the world (x and z both ways, y up and down).
inline constexpr float WORLD_HALF_EXTENT = 20000.0f;
inline constexpr float WORLD_LOWEST = -2000.0f;
inline constexpr float WORLD_HIGHEST = 20000.0f;
/// Units per second; radians per second.
inline constexpr float MAX_SPEED = 2000.0f;
inline constexpr float MAX_ANGULAR_SPEED = 200.0f;

/// What an AC_UPD says of one aircraft.
struct AircraftState {
    int id = -1;
    std::string name;
    std::string type;
    std::string team;
    std::string squadTag;
    std::string squadName;
    engine::Vec3 position{0.0f};
    engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Vec3 velocity{0.0f};
    engine::Vec3 angularVelocity{0.0f};
    float rudder = 0.0f;
    float elevator = 0.0f;
    float aileron = 0.0f;
    float throttle = 0.0f;
    bool engineOn = false;
    int totalDamage = 0;
};

/// A text without the wire's separators and control bytes (a name or squadron as it may travel
/// inside one field or "|" value).
std::string fieldSafe(std::string_view text);

/// AC_UPD from the sender `playerId` with its state (name, type, team and squadron are made
/// field-safe; the rotation is normalised and written w first).
std::string updateMessage(std::string_view playerId, const AircraftState& s);
/// The state of a received AC_UPD, or nothing with the reason in `why`.
std::optional<AircraftState> parseUpdate(const net::Incoming& in, std::string* why = nullptr);

/// AC_GUN with the trigger (1 while the guns fire).
std::string gunMessage(std::string_view playerId, bool firing);
/// The trigger of a received AC_GUN and its sender, or nothing.
struct GunState {
    int id = -1;
    bool firing = false;
};
std::optional<GunState> parseGun(const net::Incoming& in);

/// AC_DMG, AAA_DMG, ARTY_DMG or OBB_DMG by the item's type; nothing for an unknown type.
std::optional<std::string> damageMessage(std::string_view playerId, const VkDamageItem& item);
/// A received AC_DMG (the sender's id is not part of the item), or nothing with the reason.
std::optional<VkDamageItem> parseDamage(const net::Incoming& in, std::string* why = nullptr);

/// A ground gun's burst as received (AAA_FIRE, ARTY_FIRE): rotation written x, y, z, w.
struct Burst {
    int id = -1;
    std::string gun;
    engine::Vec3 position{0.0f};
    engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool artillery = false;
    float maxAltitude = 0.0f;
};
std::optional<Burst> parseBurst(const net::Incoming& in, std::string* why = nullptr);

/// A ground object's damage report (AAA_DMG_RPT, ARTY_DMG_RPT, OBB_DMG_RPT).
struct GroundReport {
    std::string team;
    std::string name;
    int totalDamage = 0;
    bool repaired = false;
};
std::optional<GroundReport> parseGroundReport(const net::Incoming& in);

/// Chat: every word of the typed line after the command, each followed by one blank, made
/// field-safe (a typed "::" or ";;" cannot end the text early or pose as another field). Empty when
/// the line has no word after the command.
std::string chatText(std::string_view typedLine);

/// SCORE's three lines as the score panel shows them (missing lines empty).
std::string scoreText(std::string_view payload);

/// A finite number in the invariant form.
std::optional<float> number(std::string_view text);

} // namespace vkarena
