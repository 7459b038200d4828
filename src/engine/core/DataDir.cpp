#include "engine/core/DataDir.hpp"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "engine/core/Log.hpp"

namespace engine {

namespace {
std::optional<std::filesystem::path>& chosen() {
    static std::optional<std::filesystem::path> p;
    return p;
}
} // namespace

std::filesystem::path DataDir::defaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "velkor";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "velkor";
    return std::filesystem::current_path() / "velkor-data";
}

std::filesystem::path DataDir::path() {
    if (!chosen()) chosen() = defaultPath();
    return *chosen();
}

void DataDir::set(std::filesystem::path dir) {
    chosen() = std::move(dir);
}

bool DataDir::ensure() {
    std::error_code ec;
    std::filesystem::create_directories(path(), ec);
    if (ec) {
        debugError("cannot create data directory " + path().string() + ": " + ec.message());
        return false;
    }
    return true;
}

} // namespace engine
