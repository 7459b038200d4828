#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace net {
class Incoming;
}
class VkAdvancedMapController;

/// What the arena tells the arena map, read from received messages: other players (AC_UPD), the
/// airfields' owners (AF_UPD_RES), the balloons' damage (OBB_DMG_RPT) and the anti-aircraft guns'
/// (AAA_DMG_RPT). The briefings and the
/// advanced flight feed the map through these, so bad input is handled once: a message with a
/// missing or unparsable field, a non-finite position or an unknown airfield is dropped (or that
/// line skipped) with a debug line, and the map never holds more than MAX_PLAYERS other players.
namespace vkarenafeed {

inline constexpr std::size_t MAX_PLAYERS = 200;
/// Positions farther out than this are no position in this world.
inline constexpr float MAX_COORDINATE = 100000.0f;
/// Lines of one AF_UPD_RES looked at (the arena has ten airfields).
inline constexpr std::size_t MAX_AIRFIELD_LINES = 64;

/// AC_UPD: creates the player's record (name, squadron and, with `takeTeam`, team are taken only
/// then) and sets its position, rotation and time. False when dropped.
bool applyPlayerUpdate(VkAdvancedMapController& map, const net::Incoming& in, bool takeTeam,
                       std::int64_t nowMillis);

/// AF_UPD_RES with "OK": sets each listed airfield's team; returns the lines applied (name, team).
std::vector<std::pair<std::string, std::string>> applyAirfieldOwners(VkAdvancedMapController& map,
                                                                     const net::Incoming& in);

/// OBB_DMG_RPT: the balloon's damage, and its team with `takeTeam`. False when dropped.
bool applyBalloonReport(VkAdvancedMapController& map, const net::Incoming& in, bool takeTeam);

/// AAA_DMG_RPT: the anti-aircraft gun's damage (none once repaired). False when dropped.
bool applyAaaReport(VkAdvancedMapController& map, const net::Incoming& in);

} // namespace vkarenafeed
