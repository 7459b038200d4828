#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace layercheck {

/// The layer table: each folder (a path below src/, or "server/..." for the server) with what it
/// may include besides itself. An entry is a folder, whose own allowances come with it, or one
/// header ("engine/core/Math.hpp"), which allows that header alone. A subfolder belongs to the
/// longest folder of the table that contains it.
struct LayerRules {
    std::map<std::string, std::vector<std::string>> uses;
};

/// Reads the table: one folder a line, `folder: entry entry ...`; `#` starts a comment. Errors
/// (a malformed line, an entry that is neither a listed folder nor a header of one, a cycle) go
/// to `errors`.
LayerRules parseRules(const std::string& text, std::vector<std::string>& errors);

/// One quoted include of one file.
struct Include {
    std::string file;   ///< the including file, e.g. "src/world/VkGun.cpp"
    int line = 0;       ///< 1-based
    std::string target; ///< as written, e.g. "flight/VkAircraft.hpp"
};

/// The table's folder that `folder` (a directory path below src/ or "server/...") belongs to, or
/// "" when none holds it.
std::string unitOf(const LayerRules& rules, const std::string& folder);

/// Everything `unit` may include: the folders and headers reachable through its entries.
struct Allowed {
    std::set<std::string> units;
    std::set<std::string> headers;
};
Allowed allowedFor(const LayerRules& rules, const std::string& unit);

/// The include folder of a file path as the build sees it: "src/flight/VkAircraft.cpp" -> "flight",
/// "server/core/Listener.cpp" -> "server/core".
std::string folderOfFile(const std::string& path);

/// Checks every include against the table and returns one message per fault: an include of a
/// folder or header the file's folder may not use (one that runs up a layer or sideways), an
/// include of another folder's `detail/` headers, a file in a folder the table does not list, and
/// any two folders that include each other.
std::vector<std::string> checkIncludes(const LayerRules& rules, const std::vector<Include>& includes);

/// The quoted includes of one file's text ("#include <...>" are system headers and not checked).
std::vector<Include> scanIncludes(const std::string& file, const std::string& text);

} // namespace layercheck
