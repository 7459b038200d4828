#pragma once

#include <string>

/// A ground object that bullets and shells can damage (anti-aircraft gun, artillery gun,
/// observation balloon). The ground-war controllers implement it next to their component, so a
/// bullet finds them above the hit collider without knowing their classes.
class VkGroundTarget {
public:
    virtual ~VkGroundTarget() = default;
    virtual const std::string& groundTargetTeam() const = 0;
    virtual void setDamage(int from_id, const std::string& from, const std::string& team,
                           const std::string& squadron, int part, int amount) = 0;
};
