/*
 * Derives flight readings from an object's motion and paints them as four needle dials and a
 * compass. lateUpdate compares the position with the one from the previous update to get speed,
 * while setEngine stores the values it is given. paint only reads the stored readings, so drawing
 * again does not alter them. Dial marks and needles share one angle convention, through onDial and
 * dialAngle.
 */
#include "engine/ui/InstrumentPanel.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Time.hpp"
#include "engine/ui/UiPainter.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {
namespace {

// Zero degrees points up and angles grow clockwise, hence sine for x and cosine for y: 90 degrees
// gives an offset of (radius, 0).
Vec2 onDial(Vec2 center, float radius, float angleDeg) {
    const float a = angleDeg * kDegToRad;
    return center + Vec2(std::sin(a), std::cos(a)) * radius;
}

std::string whole(float v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, long(std::lround(v)));
    return std::string(buf, ec == std::errc() ? end : buf);
}

const Vec4 kFace{0.08f, 0.07f, 0.06f, 0.9f};
const Vec4 kRim{0.55f, 0.45f, 0.3f, 1.0f};
const Vec4 kMarks{0.9f, 0.88f, 0.8f, 1.0f};
const Vec4 kNeedle{1.0f, 0.85f, 0.4f, 1.0f};

struct Dial {
    const char* caption;
    float value, min, max;
    std::string reading;
};

// Later shapes cover earlier ones, so the face comes first and the hub is drawn over the needle's
// foot.
void paintDial(UiPainter& p, Vec2 c, float r, const Dial& d, float fontSize) {
    p.circle(c, r, kFace, true);
    p.circle(c, r, kRim, false, std::max(2.0f, r * 0.06f));
    for (int i = 0; i <= 10; ++i) {
        // Eleven marks 27 degrees apart run from -135 to 135, matching dialAngle's default start
        // and sweep. If those defaults change, this must follow.
        const float a = -135.0f + 27.0f * float(i);
        p.line(onDial(c, r * 0.78f, a), onDial(c, r * 0.92f, a), kMarks, std::max(1.0f, r * 0.03f));
    }
    const float a = InstrumentPanel::dialAngle(d.value, d.min, d.max);
    p.line(c, onDial(c, r * 0.75f, a), kNeedle, std::max(2.0f, r * 0.06f));
    p.circle(c, r * 0.08f, kNeedle, true);
    const TextRun caption{d.caption, kMarks, true};
    p.text({c + Vec2(-r, -r * 0.55f), c + Vec2(r, r * 0.55f)}, {&caption, 1}, fontSize, TextAlign::Center);
    const TextRun reading{d.reading, kMarks, false};
    p.text({c + Vec2(-r, -r), c + Vec2(r, -r * 0.3f)}, {&reading, 1}, fontSize, TextAlign::Center);
}

void paintCompass(UiPainter& p, Vec2 c, float r, float heading, float fontSize) {
    p.circle(c, r, kFace, true);
    p.circle(c, r, kRim, false, std::max(2.0f, r * 0.06f));
    // The card turns under a fixed lubber line: north is drawn at -heading.
    static const char* const kPoints[] = {"N", "E", "S", "W"};
    for (int i = 0; i < 12; ++i) {
        // At heading 90 the E mark, i = 3, gets angle 0 and stands at the top under the lubber
        // line.
        const float a = float(i) * 30.0f - heading;
        p.line(onDial(c, r * 0.8f, a), onDial(c, r * 0.92f, a), kMarks, std::max(1.0f, r * 0.03f));
        if (i % 3 == 0) {
            const Vec2 at = onDial(c, r * 0.58f, a);
            const TextRun run{kPoints[i / 3], i == 0 ? Vec4(1.0f, 0.4f, 0.3f, 1.0f) : kMarks, true};
            p.text({at - Vec2(fontSize), at + Vec2(fontSize, fontSize * 0.5f)}, {&run, 1}, fontSize,
                   TextAlign::Center);
        }
    }
    p.line(c + Vec2(0.0f, r * 0.95f), c + Vec2(0.0f, r * 0.7f), kNeedle, std::max(2.0f, r * 0.06f));
}

} // namespace

void InstrumentPanel::setAircraft(GameObject* aircraft) {
    // Forgetting the last position keeps the distance between the old and new aircraft from being
    // read as speed.
    aircraft_ = aircraft;
    hasLast_ = false;
}

void InstrumentPanel::setEngine(float rpm, float fuelFraction) {
    readings_.engineRpm = std::max(0.0f, rpm);
    readings_.fuelFraction = std::clamp(fuelFraction, 0.0f, 1.0f);
}

float InstrumentPanel::dialAngle(float value, float min, float max, float startDeg, float sweepDeg) {
    // A scale without extent would divide by zero. Otherwise 50 on a 0 to 200 scale is a quarter
    // of the sweep, giving -67.5 degrees.
    if (max == min) return startDeg;
    return startDeg + sweepDeg * std::clamp((value - min) / (max - min), 0.0f, 1.0f);
}

void InstrumentPanel::lateUpdate() {
    GameObject* a = aircraft();
    // Without an aircraft the readings keep their last values; only the speed measurement starts
    // afresh.
    if (!a) {
        hasLast_ = false;
        return;
    }
    const Transform& t = a->transform();
    const Vec3 pos = t.position();
    const float dt = Time::deltaTime();
    // Speed needs an earlier position and a time step above zero, as it divides by dt. The first
    // update only records the position.
    if (hasLast_ && dt > 0.0f) {
        const float mph = glm::length(pos - lastPosition_) / dt * kMphPerUnitPerSecond;
        // Frame times jitter; a light smoothing keeps the needle steady.
        readings_.airspeedMph = readings_.airspeedMph * 0.8f + mph * 0.2f;
    }
    lastPosition_ = pos;
    hasLast_ = true;
    readings_.altitudeFeet = pos.y * kFeetPerUnit;
    readings_.headingDeg = wrapDegrees360(headingDeg(t.forward()));
}

void InstrumentPanel::paint(UiPainter& painter, const UiRect& rect) {
    const UiBox b = rect.box();
    const float cell = b.size().x / 5.0f;
    // The smaller of cell width and panel height limits the radius: a 500 by 80 panel has 100 wide
    // cells and a radius of 36, which leaves a gap between dials.
    const float r = std::min(cell, b.size().y) * 0.45f;
    const float fontSize = std::max(10.0f, r * 0.28f);
    auto centerOf = [&](int i) { return Vec2(b.min.x + cell * (float(i) + 0.5f), b.center().y); };
    const InstrumentReadings& v = readings_;
    paintDial(painter, centerOf(0), r, {"MPH", v.airspeedMph, 0.0f, kMaxAirspeedMph, whole(v.airspeedMph)},
              fontSize);
    paintDial(painter, centerOf(1), r, {"FT", v.altitudeFeet, 0.0f, kMaxAltitudeFeet, whole(v.altitudeFeet)},
              fontSize);
    paintCompass(painter, centerOf(2), r, v.headingDeg, fontSize);
    paintDial(painter, centerOf(3), r, {"RPM", v.engineRpm, 0.0f, kMaxRpm, whole(v.engineRpm)}, fontSize);
    paintDial(painter, centerOf(4), r,
              {"FUEL", v.fuelFraction, 0.0f, 1.0f, whole(v.fuelFraction * 100.0f) + "%"}, fontSize);
}

} // namespace engine
