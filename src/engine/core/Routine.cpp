#include "engine/core/Routine.hpp"

#include <string>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

namespace engine {

namespace {
// Game-time sums of float frame times drift by far less than this over an hour of frames.
constexpr double kTimeSlack = 1e-4;
} // namespace

NextFrame nextFrame() {
    return {};
}
WaitSeconds seconds(float s) {
    return {s};
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        debugError(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        debugError("routine ended by an unknown exception");
    }
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(NextFrame) {
    wait = WaitKind::Frame;
    waitFrame = Time::frameCount();
    return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitSeconds w) {
    wait = WaitKind::Time;
    waitFrame = Time::frameCount();
    waitUntil = Time::timeAsDouble() + static_cast<double>(w.seconds);
    return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(AsyncOperation op) {
    wait = WaitKind::Operation;
    waitFrame = Time::frameCount();
    waitOp = std::move(op);
    return {};
}

bool Routine::ready() const {
    if (done()) return false;
    const promise_type& p = h_.promise();
    switch (p.wait) {
    case WaitKind::None:
        return true;
    case WaitKind::Frame:
        return Time::frameCount() > p.waitFrame;
    case WaitKind::Time:
        return Time::frameCount() > p.waitFrame && Time::timeAsDouble() >= p.waitUntil - kTimeSlack;
    case WaitKind::Operation:
        return p.waitOp.isDone();
    }
    return false;
}

bool Routine::step() {
    if (ready()) h_.resume();
    return !done();
}

void Routine::begin() {
    if (h_ && !h_.done()) h_.resume();
}

} // namespace engine
