/*
 * Decides when a suspended routine may go on, and resumes it. A co_await in a body passes through
 * an await_transform overload that records the wait in the promise, and ownWaitOver later checks
 * that record. A nested routine hangs on its parent's promise as a child handle, so ready and
 * advance go down the chain to the innermost routine first.
 */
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

// Returning normally takes the coroutine to its final suspend, so done() turns true and a parent
// waiting on it goes on as after a normal end.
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

namespace {
bool ownWaitOver(const Routine::promise_type& p) {
    using WaitKind = Routine::WaitKind;
    switch (p.wait) {
    case WaitKind::None:
        return true;
    case WaitKind::Frame:
        return Time::frameCount() > p.waitFrame;
    case WaitKind::Time:
        // A later frame is needed even for seconds(0). A wait of 2 s begun at 10.0 is over from
        // 11.9999 on.
        return Time::frameCount() > p.waitFrame && Time::timeAsDouble() >= p.waitUntil - kTimeSlack;
    case WaitKind::Operation:
        return p.waitOp.isDone();
    }
    return false;
}

bool handleReady(Routine::Handle h) {
    if (!h || h.done()) return false;
    const Routine::promise_type& p = h.promise();
    // A finished child counts as ready because the parent still has to be resumed.
    if (p.child) return p.child.done() || handleReady(p.child);
    return ownWaitOver(p);
}
} // namespace

Routine::promise_type::ChildAwait Routine::promise_type::await_transform(Routine&& nested) {
    // Takes the handle over, or the temporary Routine would destroy the coroutine at the end of
    // the co_await expression.
    Handle h = std::exchange(nested.h_, {});
    if (!h) return {true};
    h.resume();
    if (h.done()) {
        h.destroy();
        return {true};
    }
    child = h;
    return {false};
}

bool Routine::ready() const {
    return handleReady(h_);
}

void Routine::advance(Handle h) {
    if (!h || h.done()) return;
    promise_type& p = h.promise();
    if (p.child) {
        advance(p.child);
        if (!p.child.done()) return;
        p.child.destroy();
        p.child = {};
        // The parent goes on in the frame its nested routine ended.
        h.resume();
        return;
    }
    if (ownWaitOver(p)) h.resume();
}

bool Routine::step() {
    advance(h_);
    return !done();
}

void Routine::begin() {
    if (h_ && !h_.done()) h_.resume();
}

} // namespace engine
