/*
 * Keeps preferences as one JSON object in memory and stores it as a file in a chosen directory.
 * Prefs::open discards the current values and loads that file; getters and setters then work on
 * memory alone, with changes marking the state dirty. Only Prefs::save writes the preferences out,
 * replacing the file by way of a temporary one. Values set before open are lost when it runs, so
 * open or ensureOpen has to come first.
 */
#include "engine/core/Prefs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/DataDir.hpp"
#include "engine/core/Log.hpp"

namespace engine {

namespace {
struct PrefsState {
    nlohmann::json values = nlohmann::json::object();
    // Unset until open has run; ensureOpen and save use this to tell whether a directory was
    // chosen.
    std::optional<std::filesystem::path> file;
    bool dirty = false;
};

PrefsState& prefs() {
    static PrefsState s;
    return s;
}

constexpr const char* kFileName = "prefs.json";
constexpr const char* kTempSuffix = ".tmp";

bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // write may accept only part of the data, so the loop advances by what was taken, and it
        // retries when a signal interrupts the call.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes `text` to `target` through a temporary file in the same directory and a rename, so the
// target always holds either the old or the new content.
bool atomicWrite(const std::filesystem::path& target, const std::string& text, std::string& error) {
    std::filesystem::path tmp = target;
    tmp += kTempSuffix;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The data must be on disk before the rename; otherwise a crash could leave the new name
    // pointing at incomplete content.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    if (!ok) error = std::strerror(errno);
    // A close error is recorded only if nothing failed earlier, so the first cause is the one
    // reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    // rename replaces the target in one step, which requires both paths to be on the same file
    // system; sharing a directory provides that.
    if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = std::strerror(errno);
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Syncing the directory makes the rename itself durable. Failure here is ignored, since the
    // target already has its new content.
    int dirFd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// Returns a pointer into the stored object, or null when the key is absent. Use it before the
// values change again.
const nlohmann::json* lookup(std::string_view key) {
    auto& v = prefs().values;
    auto it = v.find(std::string(key));
    return it == v.end() ? nullptr : &*it;
}

void put(std::string_view key, nlohmann::json value) {
    prefs().values[std::string(key)] = std::move(value);
    prefs().dirty = true;
}
} // namespace

void Prefs::open(const std::filesystem::path& dir) {
    PrefsState& s = prefs();
    s.file = dir / kFileName;
    s.values = nlohmann::json::object();
    s.dirty = false;

    std::filesystem::path tmp = *s.file;
    tmp += kTempSuffix;
    std::error_code ec;
    if (std::filesystem::exists(tmp, ec)) {
        // Left by a save that never finished; the real file still holds the last complete save.
        debugWarning("discarding unfinished preferences write " + tmp.string());
        std::filesystem::remove(tmp, ec);
    }
    // No file yet is a normal first run: the values stay empty and getters return their defaults.
    if (!std::filesystem::exists(*s.file, ec)) return;

    std::ifstream in(*s.file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    // The false argument turns off exceptions, so bad text comes back as a discarded value.
    nlohmann::json parsed = nlohmann::json::parse(buffer.str(), nullptr, false);
    // Valid JSON that is not an object, such as [1, 2], is refused too, because lookups need keys.
    if (parsed.is_discarded() || !parsed.is_object()) {
        // The next save would overwrite the player's file; it stays beside, for them to mend.
        std::filesystem::path kept = *s.file;
        kept += ".corrupt";
        // Renaming leaves s.file unchanged, so the next save creates a fresh file under the usual
        // name. Should the rename fail, loading still ends with defaults and the warning says why.
        std::filesystem::rename(*s.file, kept, ec);
        debugWarning(
            "preferences file " + s.file->string() + " is corrupt; using defaults" +
            (ec ? " (could not keep it: " + ec.message() + ")" : ", the file is kept as " + kept.string()));
        return;
    }
    s.values = std::move(parsed);
}

// Does nothing once a directory has been opened, so unsaved changes are not thrown away by a
// second call.
void Prefs::ensureOpen() {
    if (!prefs().file) open(DataDir::path());
}

std::filesystem::path Prefs::filePath() {
    return prefs().file.value_or(std::filesystem::path());
}

std::string Prefs::getString(std::string_view key, std::string_view defaultValue) {
    const nlohmann::json* v = lookup(key);
    return v && v->is_string() ? v->get<std::string>() : std::string(defaultValue);
}

int Prefs::getInt(std::string_view key, int defaultValue) {
    const nlohmann::json* v = lookup(key);
    // Numbers stored with a fraction part, even 2.0, are not integers here, so a value written by
    // setFloat gives the default.
    if (!v || !v->is_number_integer()) return defaultValue;
    auto i = v->get<std::int64_t>();
    // 3000000000 fits in 64 bits but not in an int, so it yields the default instead of wrapping.
    if (i < INT32_MIN || i > INT32_MAX) return defaultValue;
    return static_cast<int>(i);
}

float Prefs::getFloat(std::string_view key, float defaultValue) {
    const nlohmann::json* v = lookup(key);
    // Accepts integers as well, so a value stored by setInt can be read as a float.
    return v && v->is_number() ? v->get<float>() : defaultValue;
}

void Prefs::setString(std::string_view key, std::string_view value) {
    put(key, std::string(value));
}
void Prefs::setInt(std::string_view key, int value) {
    put(key, value);
}
void Prefs::setFloat(std::string_view key, float value) {
    put(key, static_cast<double>(value));
}

// True whatever the stored type, so a getter may still return its default for a key that exists.
bool Prefs::hasKey(std::string_view key) {
    return lookup(key) != nullptr;
}

void Prefs::deleteKey(std::string_view key) {
    // Removing an absent key changes nothing and leaves the dirty flag alone.
    if (prefs().values.erase(std::string(key)) > 0) prefs().dirty = true;
}

void Prefs::deleteAll() {
    prefs().values = nlohmann::json::object();
    prefs().dirty = true;
}

bool Prefs::save() {
    PrefsState& s = prefs();
    if (!s.file) {
        debugWarning("preferences not saved: no data directory opened");
        return false;
    }
    std::error_code ec;
    // An error here is not checked on its own; if the directory is unavailable, opening the
    // temporary file fails and reports it.
    std::filesystem::create_directories(s.file->parent_path(), ec);
    std::string error;
    // The replace handler substitutes invalid UTF-8 in strings, where the default handler would
    // throw.
    if (!atomicWrite(*s.file, s.values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                     error)) {
        debugWarning("preferences not saved to " + s.file->string() + ": " + error);
        return false;
    }
    // Reached only after a successful write, so a failed save stays dirty and can be tried again.
    s.dirty = false;
    return true;
}

bool Prefs::dirty() {
    return prefs().dirty;
}

void Prefs::reset() {
    // Forgets the values and the chosen directory without touching the disk; a later ensureOpen
    // loads from the data directory again.
    prefs() = PrefsState{};
}

} // namespace engine
