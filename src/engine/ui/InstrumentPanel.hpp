#pragma once

#include "engine/core/Ref.hpp"
#include "engine/ui/UiWidget.hpp"

namespace engine {

/// What the five dials show.
struct InstrumentReadings {
    /// The flight model's mph (see InstrumentPanel::kMphPerUnitPerSecond).
    float airspeedMph = 0.0f;
    float altitudeFeet = 0.0f;
    /// Compass heading 0..360, clockwise from north (+z).
    float headingDeg = 0.0f;
    float engineRpm = 0.0f;
    /// Fuel left, 0..1 of a full tank.
    float fuelFraction = 0.0f;
};

/// The cockpit instrument panel: airspeed, altimeter, compass, engine speed and fuel, drawn as a row
/// of round dials across its rectangle. It is given the aircraft's object and reads airspeed,
/// height and heading from its transform each after-update; engine speed and fuel are not in a
/// transform, so the flight code hands them over with `setEngine`.
class InstrumentPanel : public UiWidget {
public:
    static constexpr float kFeetPerUnit = 34.8684f;
    /// The flight model's speed is |velocity| x step length x 34.8684 x 10, so with the 0.02 s
    /// step one world unit per second reads as this many mph.
    static constexpr float kMphPerUnitPerSecond = 0.02f * 34.8684f * 10.0f;
    static constexpr float kMaxAirspeedMph = 200.0f;
    static constexpr float kMaxAltitudeFeet = 10000.0f;
    static constexpr float kMaxRpm = 1600.0f;

    void setAircraft(GameObject* aircraft);
    GameObject* aircraft() const { return aircraft_.get(); }
    bool hasAircraft() const { return aircraft() != nullptr; }

    void setEngine(float rpm, float fuelFraction);
    const InstrumentReadings& readings() const { return readings_; }

    /// Needle angle in degrees, clockwise from straight up, for `value` on a dial whose scale runs
    /// from `min` at `startDeg` through `sweepDeg` to `max`; values outside the scale stop at its ends.
    static float dialAngle(float value, float min, float max, float startDeg = -135.0f,
                           float sweepDeg = 270.0f);

    void lateUpdate() override;
    void paint(UiPainter& painter, const UiRect& rect) override;

private:
    Ref<GameObject> aircraft_;
    InstrumentReadings readings_;
    Vec3 lastPosition_{0.0f};
    bool hasLast_ = false;
};

} // namespace engine
