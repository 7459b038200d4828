#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"

namespace engine {

/// Runs `fn`; an exception escaping it is written to the debug log as an error naming `what`
/// and goes no further, so one faulty callback cannot stop the frame loop.
template <class Fn> void guarded(std::string_view what, Fn&& fn) noexcept {
    try {
        fn();
    } catch (const std::exception& e) {
        debugError(std::string(what) + " failed: " + e.what());
    } catch (...) {
        debugError(std::string(what) + " failed: unknown exception");
    }
}

/// The same for a component's hook; the log line names the object and the hook.
template <class Fn> void guarded(Component& c, const char* hook, Fn&& fn) noexcept {
    try {
        fn();
    } catch (const std::exception& e) {
        debugError(c.gameObject().name + "." + hook + " failed: " + e.what());
    } catch (...) {
        debugError(c.gameObject().name + "." + hook + " failed: unknown exception");
    }
}

} // namespace engine
