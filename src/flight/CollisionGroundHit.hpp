#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Template.hpp"

/// Plays the ground-hit effect where its object touches something; contacts are written to the
/// debug log.
class CollisionGroundHit : public engine::Component {
public:
    engine::Template groundHitPrefab;

    void onCollisionEnter(const engine::Collision& collision) override;
    void onCollisionStay(const engine::Collision& collision) override;
    void onCollisionExit(const engine::Collision& collision) override;
};
