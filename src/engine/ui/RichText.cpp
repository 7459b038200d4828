/*
 * Splits text with colour and bold tags into runs of uniform style. parse scans for '<', lets
 * readTag recognise a tag, and writes out the text before it in the style in force until then.
 * Open colours form a stack and bold is a counter, so tags may nest. Anything that is not an
 * applicable tag stays in the text as written.
 */
#include "engine/ui/RichText.hpp"

#include <charconv>

namespace engine::richtext {
namespace {

struct NamedColor {
    std::string_view name;
    glm::vec4 color;
};

constexpr NamedColor kNames[] = {
    {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},      {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 1, 0, 1}},        {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}},
    {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
};

// The end check rejects a pair such as "1g", where parsing stops after the first digit. "80" gives
// 128 / 255, about 0.5.
std::optional<float> hexByte(std::string_view two) {
    unsigned v = 0;
    auto [end, ec] = std::from_chars(two.data(), two.data() + two.size(), v, 16);
    if (ec != std::errc() || end != two.data() + two.size()) return std::nullopt;
    return float(v) / 255.0f;
}

enum class TagKind { None, ColorOpen, ColorClose, BoldOpen, BoldClose };

struct Tag {
    TagKind kind = TagKind::None;
    std::size_t length = 0;
    glm::vec4 color{};
};

/// Reads a tag starting at `s[0] == '<'`; kind None when it is not one we know.
Tag readTag(std::string_view s) {
    const std::size_t close = s.find('>');
    if (close == std::string_view::npos) return {};
    const std::string_view body = s.substr(1, close - 1);
    Tag tag;
    // The length counts both angle brackets, so parse can step over the whole tag. It is set for
    // unknown tags too, and parse then ignores it.
    tag.length = close + 1;
    if (body == "b")
        tag.kind = TagKind::BoldOpen;
    else if (body == "/b")
        tag.kind = TagKind::BoldClose;
    else if (body == "/color")
        tag.kind = TagKind::ColorClose;
    else if (body.starts_with("color=")) {
        std::string_view value = body.substr(6);
        // The size test stops a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (auto c = parseColor(value)) {
            tag.kind = TagKind::ColorOpen;
            tag.color = *c;
        }
    }
    return tag;
}

// Neighbouring pieces of equal style join into one run, so a tag that changes nothing does not
// split the text. Empty pieces are dropped.
void append(std::vector<TextRun>& runs, std::string_view text, glm::vec4 color, bool bold) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().color == color && runs.back().bold == bold) {
        runs.back().text.append(text);
        return;
    }
    runs.push_back({std::string(text), color, bold});
}

} // namespace

std::optional<glm::vec4> parseColor(std::string_view text) {
    if (text.starts_with('#') && (text.size() == 7 || text.size() == 9)) {
        // Alpha starts at 1 and is overwritten only by the nine-character form; with seven
        // characters the loop ends after three channels.
        glm::vec4 c{1.0f};
        for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
            auto v = hexByte(text.substr(1 + i * 2, 2));
            if (!v) return std::nullopt;
            c[int(i)] = *v;
        }
        return c;
    }
    for (const NamedColor& n : kNames)
        if (n.name == text) return n.color;
    return std::nullopt;
}

std::vector<TextRun> parse(std::string_view markup, glm::vec4 baseColor, bool baseBold) {
    std::vector<TextRun> runs;
    // The base colour stays at the bottom: a closing tag applies only while more than one entry is
    // present, so back() is valid.
    std::vector<glm::vec4> colors{baseColor};
    int boldDepth = 0;
    std::size_t i = 0;
    std::size_t textStart = 0;
    auto flush = [&](std::size_t end) {
        append(runs, markup.substr(textStart, end - textStart), colors.back(), baseBold || boldDepth > 0);
    };
    while (i < markup.size()) {
        if (markup[i] != '<') {
            ++i;
            continue;
        }
        const Tag tag = readTag(markup.substr(i));
        // A closing tag with nothing open is kept as text: "x</b>" yields the single run "x</b>".
        const bool applies = tag.kind == TagKind::ColorOpen || tag.kind == TagKind::BoldOpen ||
                             (tag.kind == TagKind::ColorClose && colors.size() > 1) ||
                             (tag.kind == TagKind::BoldClose && boldDepth > 0);
        if (!applies) {
            // Only the '<' is passed, so in "<<b>" the second bracket still opens a bold tag.
            ++i;
            continue;
        }
        // The pending text must be written before the switch changes the style, or it would take
        // on the new tag's look.
        flush(i);
        switch (tag.kind) {
        case TagKind::ColorOpen:
            colors.push_back(tag.color);
            break;
        case TagKind::ColorClose:
            colors.pop_back();
            break;
        case TagKind::BoldOpen:
            ++boldDepth;
            break;
        case TagKind::BoldClose:
            --boldDepth;
            break;
        case TagKind::None:
            break;
        }
        i += tag.length;
        textStart = i;
    }
    flush(markup.size());
    return runs;
}

std::string strip(std::string_view markup) {
    std::string out;
    // The base colour is arbitrary here, since only the text of the runs is kept. Tags that parse
    // leaves as text therefore remain in the result.
    for (const TextRun& run : parse(markup, glm::vec4(1.0f))) out += run.text;
    return out;
}

} // namespace engine::richtext
