#pragma once

#include "flight/model/VkControls.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// A recorded flight, as `velkor --record` writes it and `velkor --replay` reads it: a text file,
/// one item a line.
///
///     velkor-recording 1
///     build 0.1.0-0123456789ab         the build that made it (a replay needs the same build)
///     seed 3
///     scene TargetDronesScene
///     clock 1700000000000               where the virtual clock started (ms)
///     pref PractiseLevel normal         preferences the flight reads
///     option player-autopilot fight     command-line options the flight reads
///     f 3ca3d70a                        one frame: its length in seconds, the float's bits in hex
///     s 3e4ccccd 0 0 3f400000 1 0       the player's controls record taken by one physics step:
///                                       aileron, elevator, rudder, throttle (bits), trigger, brake
///     end 9f86d081884c7d65 6000 6000 5998   flight hash, physics steps, frames, control records
///
/// Floats are written as their bits, so a replay feeds the flight exactly what it took.
struct VkRecording {
    static constexpr int FORMAT = 1;

    std::string build;
    std::uint64_t seed = 0;
    std::string scene;
    std::int64_t clockStart = 0;
    std::vector<std::pair<std::string, std::string>> prefs;
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<float> frames;
    std::vector<VkControls> controls;
    std::uint64_t hash = 0;
    std::int64_t steps = 0;

    /// The build id of this program (the version and the commit it was built from).
    static std::string thisBuild();

    /// The header lines (up to the first frame).
    std::string headerText() const;
    static std::string frameLine(float dt);
    static std::string controlsLine(const VkControls& c);
    static std::string endLine(std::uint64_t hash, std::int64_t steps, std::size_t frames,
                               std::size_t controls);

    /// Reads a whole recording. False with `error` set to a sentence for a missing file, a file
    /// that is not a recording, one of another format or build, a damaged line (naming it) or a
    /// recording cut short.
    static bool load(const std::string& path, VkRecording& out, std::string& error);
    /// As load, from the text itself; `source` names it in errors.
    static bool parse(const std::string& text, const std::string& source, VkRecording& out,
                      std::string& error);
};
