#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Ref.hpp"

#include <string>

class VkAircraft;
namespace engine {
class Scene;
}

/// "DuelScene": a headless check of the AI pilot. Two AUTO_FIGHT aircraft of opposite teams start
/// 600 units apart, nose to nose, 300 ft above a flat terrain; the scene's "DuelReferee" watches
/// them for up to five simulated minutes, writes one "DUEL ..." line when the duel ends and asks the
/// game to quit (a headless run with --seed N flies one duel).
void buildDuelScene(engine::Scene& scene);
void registerDuelScene();

/// Outcome of one duel.
struct VkDuelResult {
    bool finished = false;
    /// An aircraft went down (destroyed or on the ground) with its opponent as the credited killer.
    bool kill = false;
    std::string winner;
    std::string loser;
    /// Seconds from the start of the duel; -1 when it did not happen.
    float killTime = -1.0f;
    float firstHitTime = -1.0f;
    /// Aircraft that came down to the ground; those of them with no damage at all before the contact
    /// (flown into the ground intact); and those no bullet of the opponent had touched (this also
    /// counts an aircraft that came down after a collision in the air).
    int groundContacts = 0;
    int groundContactsUndamaged = 0;
    int groundContactsUnhit = 0;
    float seconds = 0.0f;
};

/// Watches the two duellists and ends the duel on a kill, a ground contact or after `maxSeconds`.
class VkDuelReferee : public engine::Component {
public:
    static constexpr float DUEL_SECONDS = 300.0f;
    /// An aircraft this low (origin above the terrain surface, world units) that takes "SYSTEM"
    /// damage or goes down has touched the ground.
    static constexpr float GROUND_CONTACT_HEIGHT = 3.0f;

    /// Types of the two duellists.
    static std::string firstType;
    static std::string secondType;

    engine::Ref<VkAircraft> first;
    engine::Ref<VkAircraft> second;
    float groundHeight = 0.0f;
    float maxSeconds = DUEL_SECONDS;

    const VkDuelResult& result() const { return result_; }

    void start() override;
    void lateUpdate() override;

private:
    struct Watch {
        bool onGround = false;
        int systemDamage = 0;
        /// totalDamage at the end of the previous frame.
        int damageBefore = 0;
    };
    void watch(VkAircraft& self, VkAircraft& opponent, Watch& w, float t);
    void finish(float t);

    VkDuelResult result_;
    Watch firstWatch_;
    Watch secondWatch_;
    float startTime_ = 0.0f;
};
