#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// A mono 16-bit PCM sound held in memory. Clips are immutable once built and shared by every
/// source that plays them; `loopable` clips are made so that their last sample runs on into the first.
struct AudioClip {
    std::string name;
    int sampleRate = 22050;
    std::vector<std::int16_t> samples;
    bool loopable = false;

    /// Length in seconds at the clip's own rate (pitch 1).
    float seconds() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.0f; }
};

} // namespace engine
