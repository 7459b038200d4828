#pragma once
// What the account server needs to know about the arena servers: how many players each arena has (sent
// in ONLINE_MAP_INFO) and a way to hand them an announcement. The arena servers implement it; until they
// exist, NoArenas reports every arena empty.

#include <cstdint>
#include <string>
#include <vector>

namespace server {

struct ArenaCount {
    std::string arena; ///< "Furball", "TeamFurball", "Friendly", "Advanced"
    int players = 0;
};

class ArenaPresence {
public:
    virtual ~ArenaPresence() = default;
    /// Live player counts, one entry per arena, called on the service thread.
    virtual std::vector<ArenaCount> arenaCounts() const = 0;
    /// An announcement from a player (the race result) for the arenas' chat; the name is verified.
    virtual void announce(const std::string& playerName, const std::string& text) {}
    /// Closes every arena connection of the account (it was removed or its password changed).
    virtual void endSessions(std::int64_t account) {}
};

class NoArenas final : public ArenaPresence {
public:
    std::vector<ArenaCount> arenaCounts() const override {
        return {{"Furball", 0}, {"TeamFurball", 0}, {"Friendly", 0}, {"Advanced", 0}};
    }
};

} // namespace server
