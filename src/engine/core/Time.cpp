/*
 * Holds the process's game time and a separate wall clock. Each frame starts by feeding in its
 * real duration, from which the scaled, smoothed and unscaled values are derived; fixed steps are
 * bracketed by a begin and end pair that switches what the time getters report. The wall clock is
 * either the system's or a virtual one that advances with the frames.
 */
#include "engine/core/Time.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace engine {

namespace {
struct TimeState {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    float timeScale = 1.0f;
    double time = 0.0;
    double fixedTime = 0.0;
    double realtime = 0.0;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
    /// Unscaled seconds since the virtual clock was set.
    double virtualElapsedSeconds = 0.0;
};

// The wall clock may be read from any thread (network timers), so it lives apart in atomics.
struct WallClock {
    std::atomic<bool> isVirtual{true};
    std::atomic<std::int64_t> startMillis{0};
    std::atomic<std::int64_t> elapsedMicros{0};
};

WallClock& wall() {
    static WallClock w;
    return w;
}

TimeState& state() {
    static TimeState s;
    return s;
}

constexpr float kSmoothing = 0.2f;
} // namespace

float Time::deltaTime() {
    return state().inFixedStep ? state().fixedDeltaTime : state().deltaTime;
}
float Time::unscaledDeltaTime() {
    return state().unscaledDeltaTime;
}
float Time::smoothDeltaTime() {
    return state().smoothDeltaTime;
}
float Time::fixedDeltaTime() {
    return state().fixedDeltaTime;
}
void Time::setFixedDeltaTime(float seconds) {
    // Zero, negative and NaN values are ignored and the previous step length stays.
    if (seconds > 0.0f) state().fixedDeltaTime = seconds;
}
float Time::maximumDeltaTime() {
    return state().maximumDeltaTime;
}
void Time::setMaximumDeltaTime(float seconds) {
    if (seconds > 0.0f) state().maximumDeltaTime = seconds;
}
float Time::timeScale() {
    return state().timeScale;
}
void Time::setTimeScale(float scale) {
    state().timeScale = std::max(0.0f, scale);
}

float Time::time() {
    return static_cast<float>(timeAsDouble());
}
double Time::timeAsDouble() {
    return state().inFixedStep ? state().fixedTime : state().time;
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(state().realtime);
}
std::int64_t Time::frameCount() {
    return state().frameCount;
}
bool Time::inFixedStep() {
    return state().inFixedStep;
}

std::int64_t Time::wallMillis() {
    WallClock& w = wall();
    // Adding 500 rounds to the nearest millisecond: 1499 microseconds give 1, 1500 give 2.
    if (w.isVirtual.load()) return w.startMillis.load() + (w.elapsedMicros.load() + 500) / 1000;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

void Time::useVirtualClock(std::int64_t startMillis) {
    state().virtualElapsedSeconds = 0.0;
    wall().startMillis = startMillis;
    wall().elapsedMicros = 0;
    // Set last, so a thread that sees the switch from the real clock also sees the new start and
    // elapsed values.
    wall().isVirtual = true;
}

void Time::useRealClock() {
    wall().isVirtual = false;
}

bool Time::virtualClock() {
    return wall().isVirtual.load();
}

void Time::reset() {
    state() = TimeState{};
    useVirtualClock(0);
}

void Time::beginFrame(float realDt) {
    TimeState& s = state();
    // A negative, NaN or infinite duration counts as zero, so no clock runs backwards or is
    // spoiled for good.
    float unscaled = std::isfinite(realDt) ? std::max(0.0f, realDt) : 0.0f;
    s.unscaledDeltaTime = unscaled;
    // The cap applies before the scale and to game time only: at scale 1, a 0.5 s hitch under the
    // default cap moves `time` by about 0.333 but `realtime` by 0.5.
    s.deltaTime = std::min(unscaled, s.maximumDeltaTime) * s.timeScale;
    // The first frame sets the value; later ones move it a fifth of the way, so 0.02 followed by a
    // 0.03 frame gives 0.022.
    s.smoothDeltaTime =
        s.frameCount == 0 ? s.deltaTime : s.smoothDeltaTime + kSmoothing * (s.deltaTime - s.smoothDeltaTime);
    ++s.frameCount;
    s.time += s.deltaTime;
    s.realtime += unscaled;
    s.virtualElapsedSeconds += static_cast<double>(unscaled);
    // Rounded from the running total, not per frame, so rounding errors do not add up.
    wall().elapsedMicros = std::llround(s.virtualElapsedSeconds * 1e6);
}

void Time::beginFixedStep() {
    TimeState& s = state();
    s.inFixedStep = true;
    // Advanced before the step's work, so code inside sees the time at the step's end: 0.02 in the
    // first default step.
    s.fixedTime += s.fixedDeltaTime;
}

void Time::endFixedStep() {
    state().inFixedStep = false;
}

} // namespace engine
