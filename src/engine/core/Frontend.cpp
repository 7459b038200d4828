/*
 * Holds one process-wide factory, which setFrontendFactory replaces and createFrontend calls,
 * giving null when none is installed.
 */
#include "engine/core/Frontend.hpp"

namespace engine {

namespace {
FrontendFactory& factory() {
    static FrontendFactory f;
    return f;
}
} // namespace

void setFrontendFactory(FrontendFactory f) {
    factory() = std::move(f);
}

std::unique_ptr<Frontend> createFrontend() {
    return factory() ? factory()() : nullptr;
}

} // namespace engine
