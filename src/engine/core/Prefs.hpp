#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// The device's key-value store (strings, ints, floats): one JSON object in
/// `<data dir>/prefs.json`. Reads are served from memory; `save` writes the whole file atomically
/// (temporary file, flush, rename), so a crash mid-write leaves the old file intact. A missing or
/// corrupt file gives an empty store and a warning in the debug log. A value read with another
/// type than it was stored with gives the default (ints read as floats are converted).
class Prefs {
public:
    /// Loads `<dir>/prefs.json` (replacing what is in memory). Later saves go there.
    static void open(const std::filesystem::path& dir);
    /// Loads from DataDir::path() if nothing is open yet.
    static void ensureOpen();
    static std::filesystem::path filePath();

    static std::string getString(std::string_view key, std::string_view defaultValue = "");
    static int getInt(std::string_view key, int defaultValue = 0);
    static float getFloat(std::string_view key, float defaultValue = 0.0f);
    static void setString(std::string_view key, std::string_view value);
    static void setInt(std::string_view key, int value);
    static void setFloat(std::string_view key, float value);
    static bool hasKey(std::string_view key);
    static void deleteKey(std::string_view key);
    static void deleteAll();
    /// Writes the store to disk; false (with a warning) when it cannot.
    static bool save();
    /// True when there are changes not yet saved.
    static bool dirty();
    /// Forgets everything in memory and the file choice (tests).
    static void reset();
};

} // namespace engine
