/*
 * Finds a command by its text in a hash map built from kCommands on the first call.
 */
#include "net/Protocol.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace net {

std::optional<Command> commandFromName(std::string_view text) {
    static const std::unordered_map<std::string_view, Command> byName = [] {
        std::unordered_map<std::string_view, Command> m;
        // The keys view string literals, so they never dangle.
        for (const CommandInfo& c : kCommands) m.emplace(c.name, c.id);
        return m;
    }();
    auto it = byName.find(text);
    if (it == byName.end()) return std::nullopt;
    return it->second;
}

} // namespace net
