/*
 * Logs contact callbacks as short strings and offers helpers that place tagged objects and step a
 * scene's world, so tests can compare plain lists. Each step is followed by its own dispatch,
 * which brings the callbacks to the Recorders.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Collision.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace physics_test {

/// Writes every contact and trigger callback of its object as "<kind> <other tag>".
class Recorder : public engine::Component {
public:
    explicit Recorder(std::vector<std::string>* sink = nullptr) : sink_(sink) {}

    void onCollisionEnter(const engine::Collision& c) override { note("enter", c); }
    // Stays are counted, not written to `events`, so expected lists do not depend on the number of
    // steps.
    void onCollisionStay(const engine::Collision& c) override {
        ++stays;
        last = c;
    }
    void onCollisionExit(const engine::Collision& c) override { note("exit", c); }
    void onTriggerEnter(engine::Collider& other) override { put("trigger-enter " + other.gameObject().tag); }
    void onTriggerExit(engine::Collider& other) override { put("trigger-exit " + other.gameObject().tag); }

    int count(const std::string& e) const {
        int n = 0;
        for (const auto& s : events) n += s == e ? 1 : 0;
        return n;
    }

    std::vector<std::string> events;
    // Copies of the collision data still hold pointers to the other side, usable only while those
    // objects live.
    engine::Collision first;
    engine::Collision last;
    bool seenCollision = false;
    int stays = 0;

private:
    void note(const char* kind, const engine::Collision& c) {
        if (!seenCollision) first = c;
        seenCollision = true;
        last = c;
        put(std::string(kind) + " " + c.otherTag);
    }
    void put(std::string s) {
        // The shared sink gets the object's name in front, as in "crate0: enter terrain". This
        // must come before the move below, which gives up `s`.
        if (sink_) sink_->push_back(gameObject().name + ": " + s);
        events.push_back(std::move(s));
    }
    // Not owned and may be null; it must outlive the callbacks.
    std::vector<std::string>* sink_;
};

/// Steps the world of `scene` `n` times by the fixed step and delivers the callbacks.
inline void run(engine::Scene& scene, int n, float dt = 0.02f) {
    auto& world = engine::PhysicsWorld::of(scene);
    for (int i = 0; i < n; ++i) {
        world.step(dt);
        world.dispatchEvents();
    }
}

inline engine::GameObject& object(engine::Scene& scene, const std::string& name, engine::Vec3 pos,
                                  const std::string& tag = "Untagged") {
    auto& g = scene.createObject(name);
    g.tag = tag;
    g.transform().setPosition(pos);
    return g;
}

} // namespace physics_test
