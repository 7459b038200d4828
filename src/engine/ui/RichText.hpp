#pragma once

#include <glm/vec4.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One stretch of a label drawn in one style. Text may hold '\n'; the drawer breaks lines there.
struct TextRun {
    std::string text;
    glm::vec4 color{1.0f};
    bool bold = false;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

/// Label mark-up: `<color=#RRGGBB>…</color>` (also `#RRGGBBAA` and the names red, green, blue,
/// yellow, white, black, grey, gray, orange, cyan, magenta) and `<b>…</b>`, nestable. Anything that is
/// not well-formed mark-up — an unknown tag, a bad colour, a closing tag with nothing open — is
/// shown as written, so a chat line can never break a label.
namespace richtext {

/// Splits `markup` into runs; text outside any tag takes `baseColor` (and is bold when `baseBold`).
/// Adjacent runs of the same style are merged; empty runs are dropped.
std::vector<TextRun> parse(std::string_view markup, glm::vec4 baseColor, bool baseBold = false);

/// The text a reader sees, with the mark-up removed.
std::string strip(std::string_view markup);

/// "#RRGGBB", "#RRGGBBAA" or a colour name as a colour with components 0..1.
std::optional<glm::vec4> parseColor(std::string_view text);

} // namespace richtext
} // namespace engine
