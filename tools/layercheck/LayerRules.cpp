/*
 * Turns the layer table into a graph of folders and tests include lines against it. parseRules
 * builds the graph and rejects unknown entries and cycles; scanIncludes pulls the quoted includes
 * out of a file's text. checkIncludes then maps both ends of an include to table folders through
 * unitOf and asks allowedFor what the including side may reach. Nothing is kept between calls:
 * errors and faults are collected as messages, and work goes on after each, so one run shows them
 * all.
 */
#include "tools/layercheck/LayerRules.hpp"

#include <algorithm>
#include <functional>
#include <sstream>

namespace layercheck {

namespace {

// The carriage return counts as blank, so text with Windows line ends parses the same.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The ending alone tells the two kinds of table entry apart: with one of these it is a header,
// otherwise a folder.
bool isHeader(const std::string& entry) {
    return entry.ends_with(".hpp") || entry.ends_with(".h");
}

std::string dirOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// The added slash keeps the match to whole path parts: "engine/core" contains "engine/core/detail"
// but not "engine/corelib".
bool contains(const std::string& folder, const std::string& sub) {
    return sub == folder || sub.starts_with(folder + "/");
}

} // namespace

// Tries every listed folder and keeps the longest that contains the given one. With "engine" and
// "engine/core" listed, "engine/core/detail" belongs to "engine/core" and "engine/audio" to
// "engine".
std::string unitOf(const LayerRules& rules, const std::string& folder) {
    std::string best;
    for (const auto& [unit, uses] : rules.uses)
        if (contains(unit, folder) && unit.size() > best.size()) best = unit;
    return best;
}

std::string folderOfFile(const std::string& path) {
    std::string dir = dirOf(path);
    // Only the prefix with its slash is cut, so a file directly in src keeps the folder name
    // "src".
    if (dir.starts_with("src/")) dir = dir.substr(4);
    return dir;
}

LayerRules parseRules(const std::string& text, std::vector<std::string>& errors) {
    LayerRules rules;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // The comment goes before trimming, so a line holding only a comment becomes empty and is
        // skipped. The line number was already counted, which keeps messages in step with the
        // file.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        line = trim(line);
        if (line.empty()) continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos || trim(line.substr(0, colon)).empty()) {
            errors.push_back("layer table line " + std::to_string(n) + ": expected `folder: entries`");
            continue;
        }
        const std::string unit = trim(line.substr(0, colon));
        if (rules.uses.count(unit))
            errors.push_back("layer table line " + std::to_string(n) + ": " + unit + " twice");
        // Creates the folder even when nothing follows the colon: "engine/core:" lists a folder
        // that may include only itself. A repeated folder is reported, and its entries join the
        // earlier ones.
        auto& uses = rules.uses[unit];
        std::istringstream entries(line.substr(colon + 1));
        for (std::string e; entries >> e;) uses.push_back(e);
    }
    // Runs after the last line is read, so a folder may be named as an entry above its own line.
    for (const auto& [unit, uses] : rules.uses)
        for (const std::string& e : uses) {
            // A folder entry must be listed under exactly that name, while for a header it is
            // enough that a listed folder contains its directory.
            const std::string owner = isHeader(e) ? unitOf(rules, dirOf(e)) : e;
            if (!rules.uses.count(owner))
                errors.push_back("layer table: " + unit + " uses " + e + ", which no listed folder holds");
        }
    // A cycle would let two folders include each other.
    std::map<std::string, int> state; // 1 visiting, 2 done
    // Depth-first walk; path holds the folders from the starting one down to the current one.
    std::function<void(const std::string&, std::vector<std::string>&)> visit =
        [&](const std::string& u, std::vector<std::string>& path) {
            // A finished folder is not walked again, so shared dependencies cost one visit and a
            // cycle is not reported anew from each starting folder.
            if (state[u] == 2) return;
            if (state[u] == 1) {
                std::string cycle;
                // The cycle starts where u already stands in the path: meeting b again on the path
                // a, b, c prints "b -> c -> b" and leaves a out.
                for (auto it = std::find(path.begin(), path.end(), u); it != path.end(); ++it)
                    cycle += *it + " -> ";
                errors.push_back("layer table: cycle " + cycle + u);
                return;
            }
            state[u] = 1;
            path.push_back(u);
            // Uses find because an entry may name an unlisted folder, which was reported above.
            // Header entries are not followed, so allowing a single header adds no edge to the
            // cycle search.
            auto it = rules.uses.find(u);
            if (it != rules.uses.end())
                for (const std::string& e : it->second)
                    if (!isHeader(e)) visit(e, path);
            path.pop_back();
            state[u] = 2;
        };
    for (const auto& [unit, uses] : rules.uses) {
        std::vector<std::string> path;
        visit(unit, path);
    }
    return rules;
}

// Collects everything reachable with a list of folders still to expand. With "a: b" and "b: c
// x/y.hpp", a may use b, c and x/y.hpp. A folder is queued only when first inserted, so the loop
// ends even if the table has a cycle.
Allowed allowedFor(const LayerRules& rules, const std::string& unit) {
    Allowed out;
    std::vector<std::string> todo{unit};
    while (!todo.empty()) {
        const std::string u = todo.back();
        todo.pop_back();
        auto it = rules.uses.find(u);
        if (it == rules.uses.end()) continue;
        for (const std::string& e : it->second) {
            if (isHeader(e))
                out.headers.insert(e);
            else if (out.units.insert(e).second)
                todo.push_back(e);
        }
    }
    return out;
}

std::vector<std::string> checkIncludes(const LayerRules& rules, const std::vector<Include>& includes) {
    std::vector<std::string> faults;
    std::set<std::string> unlisted;
    std::map<std::string, Allowed> allowed;
    std::map<std::pair<std::string, std::string>, std::string> edges; // folder pair -> first include
    for (const Include& inc : includes) {
        const std::string folder = folderOfFile(inc.file);
        const std::string unit = unitOf(rules, folder);
        if (unit.empty()) {
            // The folder is named once, at its first include, instead of at every include of every
            // file in it.
            if (unlisted.insert(folder).second)
                faults.push_back(inc.file + ":" + std::to_string(inc.line) + ": folder " + folder +
                                 " is not in the layer table");
            continue;
        }
        // A bare name is a header next to the including file.
        const std::string target = inc.target.find('/') == std::string::npos && !folder.empty()
                                       ? folder + "/" + inc.target
                                       : inc.target;
        // By now a bare name carries its folder: "Gun.hpp" included from src/world/VkGun.cpp is
        // "world/Gun.hpp", whose folder is "world".
        const std::string targetFolder = dirOf(target);
        const std::string where = inc.file + ":" + std::to_string(inc.line) + ": \"" + inc.target + "\"";
        // Tested before the check for equal units, since two folders can share a unit and still
        // have separate detail headers. For "engine/render/detail" the owner is "engine/render",
        // and files there or deeper may include it.
        if (const auto d = targetFolder.find("/detail"); d != std::string::npos) {
            const std::string owner = targetFolder.substr(0, d);
            if (!contains(owner, folder)) {
                faults.push_back(where + ": the detail headers of " + owner + " are its own");
                continue;
            }
        }
        const std::string targetUnit = unitOf(rules, targetFolder);
        if (targetUnit == unit) continue;
        if (targetUnit.empty()) {
            faults.push_back(where + ": folder " + targetFolder + " is not in the layer table");
            continue;
        }
        // The reachable set is worked out once per including unit and reused for its other
        // includes.
        if (!allowed.count(unit)) allowed[unit] = allowedFor(rules, unit);
        const Allowed& a = allowed[unit];
        // Recorded before the allowance is tested, so includes permitted through a single header
        // also count in the search for mutual includes. emplace keeps the first include of each
        // pair for the message.
        edges.emplace(std::make_pair(unit, targetUnit), where);
        if (a.units.count(targetUnit) || a.headers.count(target)) continue;
        // If the target's unit may itself use this one, the include runs up a layer; this changes
        // only the wording of the fault.
        const bool upward = allowedFor(rules, targetUnit).units.count(unit) > 0;
        faults.push_back(
            where + ": " + unit + " may not include " + targetUnit +
            (upward ? " (it is above " + unit + ")" : " (not below " + unit + " in the layer table)"));
    }
    // A mutual pair is in the map in both directions; the ordering test reports it once.
    for (const auto& [pair, where] : edges)
        if (pair.first < pair.second)
            if (auto back = edges.find({pair.second, pair.first}); back != edges.end())
                faults.push_back(pair.first + " and " + pair.second + " include each other: " + where +
                                 " and " + back->second);
    return faults;
}

// Works line by line and allows blanks around the hash, as in "#  include". It does not follow
// comments or conditionals, so an include inside an #if branch counts too.
std::vector<Include> scanIncludes(const std::string& file, const std::string& text) {
    std::vector<Include> out;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        std::string t = trim(line);
        if (!t.starts_with("#")) continue;
        t = trim(t.substr(1));
        if (!t.starts_with("include")) continue;
        // 7 is the length of "include".
        t = trim(t.substr(7));
        if (t.size() < 2 || t[0] != '"') continue;
        // The search starts at 1 to pass the opening quote. For "a/b.hpp" in quotes the closing
        // one is at 8, and the 7 characters between them are the target.
        const auto close = t.find('"', 1);
        if (close == std::string::npos) continue;
        out.push_back(Include{file, n, t.substr(1, close - 1)});
    }
    return out;
}

} // namespace layercheck
