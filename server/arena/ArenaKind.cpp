/*
 * Finds an arena by its exact, case-sensitive name; otherwise returns nullopt.
 */
#include "server/arena/ArenaKind.hpp"

namespace server {

std::optional<ArenaKind> arenaByName(std::string_view name) {
    for (ArenaKind k : ALL_ARENAS)
        if (arenaName(k) == name) return k;
    return std::nullopt;
}

} // namespace server
