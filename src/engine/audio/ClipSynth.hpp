#pragma once

#include "engine/audio/AudioClip.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace engine {

/// Procedural sound effects, generated at start-up instead of shipped as files. Every clip is a pure
/// function of its name: the same name always gives the same samples, on every machine.
///
/// | name         | kind     | what it is                                              |
/// |--------------|----------|---------------------------------------------------------|
/// | "engine"     | loop     | rotary-engine buzz, 90 firings/s; pitch the source  |
/// | "gun1"       | one-shot | one round of the first machine gun                      |
/// | "gun2"       | one-shot | one round of the second, heavier gun                    |
/// | "hit_fabric" | one-shot | a bullet through doped fabric                           |
/// | "hit_metal"  | one-shot | a bullet on the engine or a fitting                     |
/// | "wind"       | loop     | rushing air of a dead-stick glide                       |
/// | "overspeed"  | loop     | the whine of wires and struts in a dive                 |
/// | "fire"       | loop     | crackling fire                                          |
/// | "explosion"  | one-shot | an aircraft blowing up                                  |
/// | "artillery"  | one-shot | a shell bursting at a distance                          |
namespace clipsynth {

constexpr int kSampleRate = 22050;

inline constexpr std::array<std::string_view, 10> kClipNames = {
    "engine", "gun1",      "gun2", "hit_fabric", "hit_metal",
    "wind",   "overspeed", "fire", "explosion",  "artillery"};

/// Builds the named clip, or nothing for an unknown name.
std::optional<AudioClip> synthesize(std::string_view name);

} // namespace clipsynth
} // namespace engine
