// velkor-layer-check ROOT RULES: checks the quoted includes of ROOT/src and ROOT/server against the
// layer table RULES; prints every fault and exits 1 when there is one.
#include "tools/layercheck/LayerRules.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads the bytes unchanged. A file that cannot be opened gives an empty string and no error.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Extensions are compared exactly, case included; ".in" brings in templates such as
// "Version.hpp.in", whose last extension is what counts.
bool isSource(const fs::path& p) {
    const std::string e = p.extension().string();
    return e == ".hpp" || e == ".cpp" || e == ".h" || e == ".in";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: velkor-layer-check ROOT RULES\n";
        return 2;
    }
    const fs::path root = argv[1];
    std::vector<std::string> errors;
    const layercheck::LayerRules rules = layercheck::parseRules(readFile(argv[2]), errors);
    for (const std::string& e : errors) std::cerr << e << "\n";
    // Faults in the table itself stop the run with 2, apart from the 1 for faulty includes,
    // because a check against a broken table would mean little.
    if (!errors.empty()) return 2;

    std::vector<layercheck::Include> includes;
    std::size_t files = 0;
    for (const char* top : {"src", "server"}) {
        // A missing top folder is skipped; the iterator would throw on it.
        if (!fs::exists(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file() || !isSource(entry.path())) continue;
            ++files;
            // The rules work on paths from ROOT with forward slashes: folderOfFile looks for a
            // leading "src/", which an absolute path or backslashes would hide.
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            for (auto& inc : layercheck::scanIncludes(rel, readFile(entry.path()))) includes.push_back(inc);
        }
    }
    const std::vector<std::string> faults = layercheck::checkIncludes(rules, includes);
    for (const std::string& f : faults) std::cout << f << "\n";
    std::cout << "velkor-layer-check: " << files << " files, " << includes.size() << " includes, "
              << faults.size() << " faults\n";
    return faults.empty() ? 0 : 1;
}
