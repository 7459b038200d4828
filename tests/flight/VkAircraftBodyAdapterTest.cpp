/*
 * Checks that flying the aircraft model through the adapter gives bit for bit what direct calls on
 * the rigid body give. The first test compares single reads between beginStep() and endStep(); the
 * second flies the same body twice in separate worlds, once through the adapter and once through a
 * plain forwarding view, and compares the motion after every step. Both build their bodies from
 * the same table of cases, and set the velocities after a first engine tick so that the tick
 * cannot change them.
 */
#include "flight/VkAircraftBodyAdapter.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/RigidBody.hpp"
#include "flight/model/VkAircraftModel.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::Vec3;

// Used both for the model's step and for the engine tick, so forces and integration cover the same
// span of time.
constexpr float DT = 0.02f;

struct BodyCase {
    const char* what;
    Vec3 position;
    Vec3 euler;
    Vec3 velocity;
    Vec3 angularVelocity;
    Vec3 centerOfMass;
};

// The first case has no rotation and no offset of the centre of mass, so mistakes in either would
// cancel out there; the other two have both.
const BodyCase CASES[] = {
    {"level cruise", {0, 14, 0}, {0, 0, 0}, {0.3f, -0.2f, 14}, {0.1f, 0.05f, 0.2f}, {0, 0, 0}},
    {"banked turn, offset centre of mass",
     {120, 40, -60},
     {-8, 35, 50},
     {9, 1.5f, 11},
     {0.4f, -0.9f, 1.2f},
     {0.05f, -0.1f, 0.3f}},
    {"steep climb", {-300, 80, 900}, {-60, 200, -10}, {-2, 12, 4}, {-1.1f, 0.2f, -0.3f}, {0, 0.2f, -0.4f}},
};

// Stricter than ==: comparing the bits tells 0 from -0 and lets identical NaNs match, so even a
// change in the order of the float operations can show.
bool same(const Vec3& a, const Vec3& b) {
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
           std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
}

// Prints six decimals, so two vectors that differ in their last bits may look the same in a
// failure message.
std::string text(const Vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

engine::RigidBody& makeBody(engine::Scene& scene, const BodyCase& c, const char* name) {
    engine::GameObject& o = scene.createObject(name);
    o.transform().setPosition(c.position);
    o.transform().setRotation(engine::eulerToQuat(c.euler));
    o.addComponent<engine::BoxCollider>().setSize(Vec3(8.0f, 1.0f, 6.0f));
    auto& rb = o.addComponent<engine::RigidBody>();
    rb.setMass(800.0f);
    // Without gravity, changes in the flight come from the model's forces rather than from a
    // constant fall.
    rb.setUseGravity(false);
    rb.setCenterOfMass(c.centerOfMass);
    return rb;
}

void setMotion(engine::RigidBody& rb, const BodyCase& c) {
    rb.setVelocity(c.velocity);
    rb.setAngularVelocity(c.angularVelocity);
}

// Within a model step the adapter serves the body's state from what it read once: every value is
// the body's own, to the bit, including the velocity of the body's material at any point.
TEST(VkAircraftBodyAdapter, ReadsInAStepAreTheBodysOwn) {
    for (const BodyCase& c : CASES) {
        engine::Engine engine;
        engine::Scene& scene = engine.loadEmptyScene("adapter");
        engine::RigidBody& rb = makeBody(scene, c, "body");
        engine.tick(DT);
        setMotion(rb, c);
        VkAircraftBodyAdapter body(rb);
        // From here to endStep() nothing touches the body, so the state the adapter read stays
        // comparable with the live one.
        body.beginStep();
        EXPECT_TRUE(same(body.position(), rb.position())) << c.what;
        EXPECT_EQ(body.rotation(), rb.rotation()) << c.what;
        EXPECT_TRUE(same(body.velocity(), rb.velocity())) << c.what;
        EXPECT_TRUE(same(body.angularVelocity(), rb.angularVelocity())) << c.what;
        // Points to both sides, behind, and ahead and above, in body space. The speed of a point
        // depends on its distance from the centre of mass, not from the origin, so cases with an
        // offset centre show whether the adapter uses the right one.
        for (const Vec3& local : {Vec3(-1, 0, -0.3f), Vec3(1, 0, -0.3f), Vec3(0, 0, -4), Vec3(0, 2.5f, 7)}) {
            const Vec3 p = rb.position() + rb.rotation() * local;
            EXPECT_TRUE(same(body.velocityAtPoint(p), rb.velocityAtPoint(p)))
                << c.what << " at " << text(local) << ": " << text(body.velocityAtPoint(p)) << " vs "
                << text(rb.velocityAtPoint(p));
        }
        body.endStep();
    }
}

// The model flown through the adapter and through a plain per-call view of the same body move it
// the same way, to the bit, step after step.
TEST(VkAircraftBodyAdapter, AModelStepMovesTheBodyAsDirectCallsDo) {
    // The engine rigid body, every call straight through.
    class Direct final : public VkModelBody {
    public:
        // Keeps a reference to a body the scene holds and stores no state of its own, so each read
        // reflects the body at that moment.
        explicit Direct(engine::RigidBody& body) : rb(body) {}
        glm::vec3 position() const override { return rb.position(); }
        glm::quat rotation() const override { return rb.rotation(); }
        glm::vec3 velocity() const override { return rb.velocity(); }
        glm::vec3 angularVelocity() const override { return rb.angularVelocity(); }
        glm::vec3 velocityAtPoint(const glm::vec3& p) const override { return rb.velocityAtPoint(p); }
        void addForceAtPosition(const glm::vec3& f, const glm::vec3& p) override {
            rb.addForceAtPosition(f, p);
        }
        void addRelativeForce(const glm::vec3& f) override { rb.addRelativeForce(f); }
        void addRelativeTorque(const glm::vec3& t) override { rb.addRelativeTorque(t); }
        engine::RigidBody& rb;
    };
    struct Motion {
        Vec3 velocity, angularVelocity;
        engine::Quat rotation;
    };
    // One flight of 50 steps in a world of its own, the model reaching the body through `view`.
    auto fly = [](const BodyCase& c, bool adapted) {
        // Each flight has its own engine, so the two bodies cannot collide or otherwise influence
        // each other.
        engine::Engine engine;
        engine::Scene& scene = engine.loadEmptyScene("adapter");
        engine::RigidBody& rb = makeBody(scene, c, "body");
        engine.tick(DT);
        setMotion(rb, c);
        VkAircraftBodyAdapter adapter(rb);
        Direct plain(rb);
        // The cast gives both branches the common base type; the adapter and Direct are unrelated
        // classes, and the conditional would not compile without it.
        VkModelBody& view = adapted ? static_cast<VkModelBody&>(adapter) : plain;
        VkAircraftModel model("CAMEL", nullptr);
        model.engineStarted = true;
        // A huge amount beside the one second flown here, 50 steps of 0.02.
        model.currentFuel = 1e9f;
        std::vector<Motion> motion;
        for (int step = 0; step < 50; ++step) {
            // Inputs depend on the step number alone, so both flights get the same ones. The stick
            // climbs from -0.15 to 0.17 and starts over every 17 steps, the throttle pattern
            // repeats every 9; together they would repeat only after 153 steps, so no combination
            // occurs twice in 50.
            const float stick = 0.02f * static_cast<float>(step % 17) - 0.15f;
            const float throttle = step % 9 < 4 ? 1.0f : 0.6f;
            model.physicsStep(view, stick, -stick, 0.3f * stick, throttle, glm::vec3(0.5f, 0, -0.2f), DT);
            // The model only hands forces to the body; the tick moves it, so the motion is
            // recorded afterwards.
            engine.tick(DT);
            motion.push_back({rb.velocity(), rb.angularVelocity(), rb.rotation()});
        }
        return motion;
    };
    for (const BodyCase& c : CASES) {
        const std::vector<Motion> adapted = fly(c, true);
        const std::vector<Motion> direct = fly(c, false);
        ASSERT_EQ(adapted.size(), direct.size());
        for (std::size_t step = 0; step < adapted.size(); ++step) {
            // Stops at the first difference, because each step starts from the result of the last
            // and later ones would differ as well.
            ASSERT_TRUE(same(adapted[step].velocity, direct[step].velocity))
                << c.what << " step " << step << ": " << text(adapted[step].velocity) << " vs "
                << text(direct[step].velocity);
            ASSERT_TRUE(same(adapted[step].angularVelocity, direct[step].angularVelocity))
                << c.what << " step " << step << ": " << text(adapted[step].angularVelocity) << " vs "
                << text(direct[step].angularVelocity);
            ASSERT_EQ(adapted[step].rotation, direct[step].rotation) << c.what << " step " << step;
        }
        // Two flights in which the model did nothing would also agree, so the spin must have
        // changed from its starting value.
        EXPECT_GT(glm::length(adapted.back().angularVelocity - c.angularVelocity), 1e-3f)
            << c.what << ": the model's forces turned the body";
    }
}

} // namespace
