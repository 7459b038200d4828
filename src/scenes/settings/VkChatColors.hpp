#pragma once
// The three chat colours of the device preferences, written as "#" and six hex digits RRGGBB and
// read by the flight scenes' chat.

#include "engine/core/Math.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vkchat {

inline constexpr const char* ALL_KEY = "ChatAllColor";
inline constexpr const char* TEAM_KEY = "ChatTeamColor";
inline constexpr const char* SQUAD_KEY = "ChatSquadColor";
inline constexpr const char* ALL_DEFAULT = "#FFFF00";
inline constexpr const char* TEAM_DEFAULT = "#0000FF";
inline constexpr const char* SQUAD_DEFAULT = "#FFFFFF";

/// "#RRGGBB" of a colour whose channels are 0..1 (clamped, rounded).
std::string toHtml(engine::Vec4 color);
/// The colour of "#RRGGBB" (alpha 1); nullopt for any other text.
std::optional<engine::Vec4> fromHtml(std::string_view text);
/// The stored colour of a key, or its default when missing or malformed.
engine::Vec4 stored(const char* key, const char* fallback);

} // namespace vkchat
