#pragma once

#include <cstdint>
#include <string>

namespace engine {
class Scene;
}

/// A running 64-bit FNV-1a hash of a flight: after every physics step it takes in, for each
/// aircraft of the scene in creation order, the rigid body's position, rotation, velocity and
/// angular velocity, the damage (total, state, every part), fuel and ammunition. Two runs that
/// agree bit for bit on all of that at every step end with the same value; the golden-flight tests
/// and the end of a recorded or replayed flight print it.
class VkFlightHash {
public:
    /// Adds the state of every aircraft in `scene` as one step.
    void addStep(const engine::Scene& scene);
    /// Follows `scene` from now on: addStep after each of its physics steps. A second call for the
    /// same scene does nothing, so a run loop may call it every frame to pick up a newly loaded
    /// scene. The hash must outlive the scene's last step (it may outlive the scene).
    void follow(engine::Scene& scene);

    std::uint64_t value() const { return hash_; }
    std::int64_t steps() const { return steps_; }
    /// "flight hash 0123456789abcdef after N steps", the line a recorded and a replayed run end with.
    std::string line() const;
    /// The hash as 16 lower-case hex digits.
    static std::string hex(std::uint64_t value);

private:
    void mix(std::uint32_t word);
    void mix(float value);

    std::uint64_t hash_ = 1469598103934665603ull;
    std::int64_t steps_ = 0;
};
