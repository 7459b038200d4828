/*
 * Picks where an arena's aircraft appears and which way it points. cornerDistance turns the
 * arena's player count into d, furball or teamFurball chooses a corner from it, and round scatters
 * the position there and turns it to the centre.
 */
#include "scenes/online/VkArenaSpawn.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "session/VkNumberText.hpp"

namespace vkspawn {

namespace {

// With a centre of (-500, -500), x and z each fall between -600 and -400. The rotation is worked
// out last because it depends on the scattered position.
Spawn round(float cx, float cz) {
    Spawn s;
    const float x = engine::Random::range(cx - 100.0f, cx + 100.0f);
    const float z = engine::Random::range(cz - 100.0f, cz + 100.0f);
    const float h = static_cast<float>(engine::Random::range(74, 94));
    s.position = engine::Vec3(x, h, z);
    s.rotation = facingCentre(s.position);
    return s;
}

} // namespace

float cornerDistance(const std::map<std::string, std::string>& arenaCounts, const std::string& arena) {
    auto it = arenaCounts.find(arena);
    if (it == arenaCounts.end()) return 500.0f;
    const auto n = vknum::parseInt(it->second);
    if (!n) {
        engine::debugLog("arena count of " + arena + " is not a number: " + it->second.substr(0, 40));
        return 500.0f;
    }
    // A count of "5" gives 500 and "6" gives 1000.
    return *n < 6 ? 500.0f : 1000.0f;
}

engine::Quat facingCentre(engine::Vec3 at) {
    const engine::Vec3 toCentre(-at.x, 0.0f, -at.z);
    // Directly above or below the centre there is no direction to normalize, so the unrotated
    // orientation is returned.
    if (glm::length(toCentre) < 1e-3f) return engine::identityQuat();
    return engine::lookRotation(glm::normalize(toCentre));
}

Spawn furball(float d) {
    // The draw is 0 to 3, one value per corner; default takes the 3 and gives every path a result.
    switch (engine::Random::range(0, 4)) {
    case 0:
        return round(-d, -d);
    case 1:
        return round(d, -d);
    case 2:
        return round(d, d);
    default:
        return round(-d, d);
    }
}

Spawn teamFurball(float d, const std::string& team) {
    return team == "ALPHA" ? round(-d, -d) : round(d, d);
}

} // namespace vkspawn
