/*
 * Synthesises the listed clips into a map on the first `standard()` call; a name the synthesiser
 * rejects is left out, so `find` gives nullptr for it.
 */
#include "engine/audio/ClipLibrary.hpp"

#include "engine/audio/ClipSynth.hpp"

namespace engine {

ClipLibrary::ClipLibrary() {
    for (std::string_view name : clipsynth::kClipNames)
        if (auto clip = clipsynth::synthesize(name)) clips_.emplace(std::string(name), std::move(*clip));
}

const ClipLibrary& ClipLibrary::standard() {
    static const ClipLibrary library;
    return library;
}

const AudioClip* ClipLibrary::find(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

} // namespace engine
