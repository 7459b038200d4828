#pragma once

#include "flight/model/VkDamageItem.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>

/// The damage rules shared by aircraft, bullets and ground objects, kept free of scene objects so
/// they can be checked in isolation.
namespace VkDamageRules {

inline constexpr int ACPART_PORT_WING = 0;
inline constexpr int ACPART_STARB_WING = 1;
inline constexpr int ACPART_TAIL = 2;
inline constexpr int ACPART_BODY = 3;
inline constexpr int ACPART_ENGINE = 4;

/// The attacker of crashes, fire and collisions; never earns a kill.
inline constexpr int SYSTEM_ID = -1;
inline constexpr std::string_view SYSTEM_NAME = "SYSTEM";
/// Every target drone shares this name.
inline constexpr std::string_view DRONE_NAME = "SYSTEM.DRONE";

/// Hits within this many seconds of an aircraft's creation are ignored.
inline constexpr float SPAWN_PROTECTION_SECONDS = 10.0f;

/// Part hit through a hit-zone tag ("ac_pwing" ... "ac_engine"); none for any other tag.
std::optional<int> partFromTag(std::string_view tag);

/// "PORT_WING", "STARB_WING", "TAIL", "BODY", "ENGINE", or "UNKNOWN".
std::string partName(int part);

bool startsWith(std::string_view text, std::string_view prefix);

/// True when a bullet of this shooter passes through the victim's hit zones without effect: the
/// same team, or the shooter itself (drones all share one name, so a drone may hit another drone).
bool bulletPassesAircraft(std::string_view fromName, std::string_view fromTeam, std::string_view victimName,
                          std::string_view victimTeam);

/// Accumulates one hit into the per-attacker record.
void addDamageItem(std::map<std::string, VkDamageItem>& items, const VkDamageItem& di);

/// The attacker to credit: the largest non-"SYSTEM" attacker, else the largest item, else none.
std::optional<VkDamageItem> getKiller(const std::map<std::string, VkDamageItem>& items);

/// Crash curves of a terrain contact: speed (mph) -> damage, vertical speed -> damage.
inline constexpr float SPEED_DAMAGE_XS[] = {20.0f, 65.0f, 100.0f};
inline constexpr float SPEED_DAMAGE_YS[] = {0.0f, 0.0f, 100.0f};
inline constexpr float VSPEED_DAMAGE_XS[] = {-50.0f, -10.0f, -5.0f};
inline constexpr float VSPEED_DAMAGE_YS[] = {100.0f, 0.0f, 0.0f};

/// Damage of a terrain contact from the two crash curves' values (each truncated to int); 0 means none.
int terrainContactDamage(float speedCurveValue, float vspeedCurveValue);

/// Engine damage of touching water: 50 more (with the explosion) when fast or sinking fast, then 25.
struct WaterContact {
    bool explode = false;
    int impactAmount = 0;
    int soakAmount = 25;
};
WaterContact waterContact(float speed, float vspeed);

/// Engine damage both aircraft take when they touch, and what a building or gun costs.
inline constexpr int AIRCRAFT_CONTACT_DAMAGE = 45;
inline constexpr int BUILDING_CONTACT_DAMAGE = 45;

} // namespace VkDamageRules
