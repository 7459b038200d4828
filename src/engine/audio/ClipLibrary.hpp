#pragma once

#include "engine/audio/AudioClip.hpp"

#include <map>
#include <string>
#include <string_view>

namespace engine {

/// The game's sound effects by name (see ClipSynth.hpp for the list). `standard()` synthesises them
/// once, on first use, and keeps them for the life of the process; clip pointers stay valid throughout.
class ClipLibrary {
public:
    static const ClipLibrary& standard();

    /// The clip of that name, or nullptr.
    const AudioClip* find(std::string_view name) const;
    std::size_t size() const { return clips_.size(); }

private:
    ClipLibrary();
    std::map<std::string, AudioClip, std::less<>> clips_;
};

} // namespace engine
