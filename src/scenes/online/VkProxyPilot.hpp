#pragma once

#include "flight/VkControlsWriter.hpp"
#include "scenes/online/VkArenaWire.hpp"

#include <cstdint>
#include <functional>

class VkAircraft;

/// The writer of a proxy's controls record: the remote pilot's last received stick, pedals,
/// throttle and trigger, so the proxy's own flight model flies on between updates (extrapolation
/// by its velocity and inputs). Each update corrects the proxy toward the received state through
/// the aircraft's blend queues: a small error is spread over BLEND_FRAMES frames; a big jump (a
/// repair lift, a respawn), a long silence or a path through the terrain snaps it instead.
class VkProxyPilot : public VkControlsWriter {
public:
    /// Frames over which one correction is blended in.
    static constexpr int BLEND_FRAMES = 25;
    /// An error beyond this many units is a jump: the proxy is put there at once.
    static constexpr float SNAP_DISTANCE = 60.0f;
    /// Updates further apart than this (ms) snap: the extrapolation has run too long to blend back.
    static constexpr std::int64_t SNAP_AFTER_SILENCE_MS = 3000;
    /// Beyond this distance to the camera the received spin is only mixed in.
    static constexpr float NEAR_CAMERA = 500.0f;

    enum class Correction { Blend, Snap };

    float rudder = 0.0f;
    float elevator = 0.0f;
    float aileron = 0.0f;
    float throttle = 1.0f;
    int trigger = 0;

    /// Whether the straight path between two points runs through the terrain (the scene's ray
    /// cast); unset, it never does.
    std::function<bool(engine::Vec3 from, engine::Vec3 to)> crossesTerrain;

    void writeControls(const VkAircraft& aircraft, VkControls& controls) override;

    /// Takes a received state into the proxy: its inputs, velocity and spin, and the correction of
    /// position and rotation. `first` (the proxy was just created) always snaps.
    Correction apply(VkAircraft& proxy, const vkarena::AircraftState& s, float cameraDistance,
                     std::int64_t nowMs, bool first);

    std::int64_t lastUpdateMs() const { return lastUpdateMs_; }
    /// Corrections done so far, by kind.
    int blends() const { return blends_; }
    int snaps() const { return snaps_; }

private:
    std::int64_t lastUpdateMs_ = -1;
    int blends_ = 0;
    int snaps_ = 0;
};
