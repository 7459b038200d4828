#pragma once

#include "engine/physics/Collider.hpp"

namespace engine {

/// A box of full edge lengths `size` (local units) around `center`, aligned with the object's axes.
class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(Vec3 size, Vec3 center = Vec3(0.0f));

    Vec3 size() const { return size_; }
    void setSize(Vec3 size);

    void buildShape(physics_detail::BuiltShape& out, Vec3 scale, bool onBody) const override;

private:
    Vec3 size_{1.0f};
};

} // namespace engine
