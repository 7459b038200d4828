#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Template.hpp"

/// On a shell or bomb: the first contact plays the explosion, a short fire and a short smoke, and
/// removes the shell. Contacts are written to the debug log.
class CollisionExplosion : public engine::Component {
public:
    engine::Template explosionPrefab;
    engine::Template firePrefab;
    engine::Template smokePrefab;

    void onCollisionEnter(const engine::Collision& collision) override;
    void onCollisionStay(const engine::Collision& collision) override;
    void onCollisionExit(const engine::Collision& collision) override;

private:
    bool exploded_ = false;
};
