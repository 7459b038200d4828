/*
 * Builds the one shared settings object on the first call.
 */
#include "engine/render/RenderSettings.hpp"

namespace engine {

RenderSettings& RenderSettings::current() {
    static RenderSettings settings;
    return settings;
}

} // namespace engine
