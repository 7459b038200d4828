// The protocol's commands are spelled in src/net only: every other source file of the game, the server
// and the tools names them through net::Command or net::cmd and builds messages with net::message.
// This check reads every such file's string literals (comments are skipped) and fails on one that spells
// a command or a message. Tests are not checked: they pin the wire texts on purpose.

#include "net/Protocol.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Literal {
    int line;
    std::string text;
};

/// The string literals of a C++ source, with their line numbers; comments and character literals are
/// skipped, raw strings read up to their own delimiter.
std::vector<Literal> stringLiterals(const std::string& src) {
    std::vector<Literal> out;
    int line = 1;
    std::size_t i = 0;
    auto advance = [&](std::size_t to) {
        for (; i < to && i < src.size(); ++i)
            if (src[i] == '\n') ++line;
    };
    while (i < src.size()) {
        const char c = src[i];
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            advance(src.find('\n', i) == std::string::npos ? src.size() : src.find('\n', i));
        } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            const std::size_t end = src.find("*/", i + 2);
            advance(end == std::string::npos ? src.size() : end + 2);
        } else if (c == 'R' && i + 1 < src.size() && src[i + 1] == '"' &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(src[i - 1])) || src[i - 1] == '_'))) {
            const std::size_t open = src.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            const std::size_t end = src.find(close, open + 1);
            const int at = line;
            const std::string body =
                src.substr(open + 1, (end == std::string::npos ? src.size() : end) - open - 1);
            advance(end == std::string::npos ? src.size() : end + close.size());
            out.push_back({at, body});
        } else if (c == '"' || c == '\'') {
            const int at = line;
            std::string body;
            ++i;
            while (i < src.size() && src[i] != c && src[i] != '\n') {
                if (src[i] == '\\' && i + 1 < src.size()) {
                    body.push_back(src[i]);
                    ++i;
                }
                body.push_back(src[i]);
                ++i;
            }
            ++i;
            if (c == '"') out.push_back({at, body});
        } else {
            advance(i + 1);
        }
    }
    return out;
}

bool isWordChar(char c) {
    return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
           c == '_';
}

/// What is wrong with a literal, or empty. A name with an underscore is unmistakable anywhere in a
/// text; a plain word (INFO, KILL, SCORE) counts only as the whole literal or in front of "::".
std::string fault(const std::string& text) {
    if (text == "::") return "builds a message by hand";
    for (const net::CommandInfo& c : net::kCommands) {
        const std::string name(c.name);
        if (text == name) return "spells " + name;
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            const bool startsWord = at == 0 || !isWordChar(text[at - 1]);
            const std::size_t end = at + name.size();
            const bool endsWord = end == text.size() || !isWordChar(text[end]);
            if (!startsWord || !endsWord) continue;
            if (text.compare(end, 2, "::") == 0) return "builds a " + name + " message by hand";
            if (name.find('_') != std::string::npos) return "spells " + name;
        }
    }
    return {};
}

TEST(CommandLiterals, TheLiteralFinderSeesWhatTheCompilerSees) {
    const auto lits = stringLiterals("// \"PL_REQ\" in a comment\n"
                                     "/* \"AC_UPD\" */ auto a = \"x\\\"y\"; char q = '\"';\n"
                                     "auto r = R\"d(raw \"text\")d\"; auto s = \"last\";\n");
    ASSERT_EQ(lits.size(), 3u);
    EXPECT_EQ(lits[0].text, "x\\\"y");
    EXPECT_EQ(lits[0].line, 2);
    EXPECT_EQ(lits[1].text, "raw \"text\"");
    EXPECT_EQ(lits[2].text, "last");
    EXPECT_EQ(lits[2].line, 3);
}

TEST(CommandLiterals, FaultsAreTheOnesThatNameTheWire) {
    struct Case {
        const char* text;
        bool bad;
    };
    const Case cases[] = {
        {"PL_REQ::", true},    {"GAME_TIME", true},      {"ONLINE_MAP_INFO dropped: ", true},
        {"::", true},          {"INFO::", true},         {"KILL", true},
        {"DUEL KILL ", false}, {"INFO", true},           {"SCORE ", false},
        {"Funds", false},      {"std::string", false},   {"XPL_REQ", false},
        {"PL_REQUEST", false}, {"TARGET_DRONES", false}, {"PLAYER_NAME", false},
    };
    for (const Case& c : cases) EXPECT_EQ(!fault(c.text).empty(), c.bad) << c.text;
}

TEST(CommandLiterals, NoSourceOutsideTheProtocolSpellsACommand) {
    const fs::path root = VELKOR_SOURCE_DIR;
    const fs::path allowed = root / "src" / "net";
    std::vector<std::string> faults;
    std::size_t files = 0;
    for (const char* top : {"src", "server", "tools"}) {
        for (const auto& e : fs::recursive_directory_iterator(root / top)) {
            if (!e.is_regular_file()) continue;
            const std::string ext = e.path().extension().string();
            if (ext != ".cpp" && ext != ".hpp" && ext != ".h") continue;
            if (e.path().parent_path() == allowed) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            ++files;
            for (const Literal& l : stringLiterals(ss.str()))
                if (std::string f = fault(l.text); !f.empty())
                    faults.push_back(fs::relative(e.path(), root).string() + ":" + std::to_string(l.line) +
                                     ": \"" + l.text + "\" " + f);
        }
    }
    EXPECT_GT(files, 100u) << "the source tree was not found under " << root;
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << "use net::Command, net::cmd or net::message instead:\n" << all;
}

} // namespace
