/*
 * Chooses the data directory once and hands out copies of it under a mutex. Without an explicit
 * choice, the first call to path stores the default from the environment. A later set replaces it,
 * but callers that already took a copy keep the old directory.
 */
#include "engine/core/DataDir.hpp"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

#include "engine/core/Log.hpp"

namespace engine {

namespace {
std::optional<std::filesystem::path>& chosen() {
    static std::optional<std::filesystem::path> p;
    return p;
}
// Worker threads (the terrain pictures' fetches) ask for the path too.
std::mutex& chosenMutex() {
    static std::mutex m;
    return m;
}
} // namespace

std::filesystem::path DataDir::defaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty or relative value is passed over in favour of HOME.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "velkor";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "velkor";
    return std::filesystem::current_path() / "velkor-data";
}

std::filesystem::path DataDir::path() {
    std::lock_guard lock(chosenMutex());
    if (!chosen()) chosen() = defaultPath();
    return *chosen();
}

void DataDir::set(std::filesystem::path dir) {
    std::lock_guard lock(chosenMutex());
    chosen() = std::move(dir);
}

bool DataDir::ensure() {
    std::error_code ec;
    // path() takes the mutex itself, so it must not be held here. Success is judged by ec, since
    // create_directories also returns false for a directory that already exists.
    std::filesystem::create_directories(path(), ec);
    if (ec) {
        debugError("cannot create data directory " + path().string() + ": " + ec.message());
        return false;
    }
    return true;
}

} // namespace engine
