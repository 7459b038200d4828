#pragma once
// The four online arenas: their port offsets from the base port, the names the account server uses for
// them, and the rules that differ between them.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace server {

enum class ArenaKind : std::uint8_t { Furball, TeamFurball, Friendly, Advanced };

inline constexpr std::array<ArenaKind, 4> ALL_ARENAS{ArenaKind::Furball, ArenaKind::TeamFurball,
                                                     ArenaKind::Friendly, ArenaKind::Advanced};

/// Port = base port + offset (54021 … 54024 with the default base 54020).
constexpr std::uint16_t portOffset(ArenaKind k) {
    return static_cast<std::uint16_t>(1 + static_cast<int>(k));
}

/// "Furball", "TeamFurball", "Friendly", "Advanced": the arena's name in ONLINE_MAP_INFO, in mission
/// logs and in the kill ledger.
constexpr std::string_view arenaName(ArenaKind k) {
    switch (k) {
    case ArenaKind::Furball:
        return "Furball";
    case ArenaKind::TeamFurball:
        return "TeamFurball";
    case ArenaKind::Friendly:
        return "Friendly";
    case ArenaKind::Advanced:
        return "Advanced";
    }
    return "Furball";
}

std::optional<ArenaKind> arenaByName(std::string_view name);

/// Guns hurt in every arena but the friendly one, where hits are neither relayed nor counted.
constexpr bool relaysDamage(ArenaKind k) {
    return k != ArenaKind::Friendly;
}
/// Airfields change hands and ground objects keep their damage only in the advanced arena.
constexpr bool hasGroundWar(ArenaKind k) {
    return k == ArenaKind::Advanced;
}

} // namespace server
