#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/AsyncOperation.hpp"

namespace engine {

/// Awaitable: resume in the routine phase of the next frame.
struct NextFrame {};
/// Awaitable: resume in the first routine phase at least `seconds` of game time later.
struct WaitSeconds {
    float seconds;
};

NextFrame nextFrame();
WaitSeconds seconds(float s);

/// Work that waits across frames, written as a C++20 coroutine:
///
///     engine::Routine loadHangarLater() {
///         co_await engine::seconds(2);
///         co_await engine::SceneManager::loadSceneAsync("HangarScene");
///     }
///     engine::Routine briefing() {
///         co_await loadHangarLater();   // a nested routine: runs at once, waits until it ends
///     }
///     ...
///     startRoutine(loadHangarLater());
///
/// `startRoutine` runs the body at once up to its first wait; after that the engine resumes it in
/// the routine phase of a frame (after every update, before every lateUpdate) once its wait is
/// over. A routine belongs to the component that started it and ends with it (it is not resumed
/// while the object is inactive). A routine's body must not throw; an escaping exception is
/// written to the debug log and ends the routine.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, Frame, Time, Operation };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        std::int64_t waitFrame = 0;
        double waitUntil = 0.0;
        AsyncOperation waitOp;
        /// A nested routine this one waits for (owned).
        Handle child{};

        promise_type() = default;
        promise_type(const promise_type&) = delete;
        ~promise_type() {
            if (child) child.destroy();
        }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Suspend {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Suspend await_transform(NextFrame);
        Suspend await_transform(WaitSeconds w);
        Suspend await_transform(AsyncOperation op);

        struct ChildAwait {
            bool finished;
            bool await_ready() const noexcept { return finished; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        ChildAwait await_transform(Routine&& nested);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    /// True once the body has returned (or was never set).
    bool done() const { return !h_ || h_.done(); }
    /// True when the routine has not finished and its wait (or its nested routine's) is over
    /// (frame counter and game time from `Time`).
    bool ready() const;
    /// Resumes the body (or its nested routine) if it is ready; returns false once it has finished.
    bool step();
    /// The same on a handle, for schedulers that must not keep a reference into a container
    /// while the body runs.
    static void advance(Handle h);
    /// Runs the body up to its first wait (used by startRoutine).
    void begin();

    Handle handle() const { return h_; }

private:
    explicit Routine(Handle h) : h_(h) {}
    void destroy() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_{};
};

} // namespace engine
