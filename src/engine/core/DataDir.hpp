#pragma once

#include <filesystem>

namespace engine {

/// The game's data directory: `--data-dir` when given, otherwise $XDG_DATA_HOME/velkor, otherwise
/// ~/.local/share/velkor. Preferences, caches and downloads live below it.
class DataDir {
public:
    /// The directory (chosen on first use if not set). Does not create it.
    static std::filesystem::path path();
    /// Sets the directory explicitly.
    static void set(std::filesystem::path dir);
    /// Creates the directory (and parents); false with a debug line when that fails.
    static bool ensure();
    /// The default from the environment, ignoring any explicit setting.
    static std::filesystem::path defaultPath();
};

} // namespace engine
