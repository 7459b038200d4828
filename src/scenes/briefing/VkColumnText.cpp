/*
 * Paints a label's text from the top of its box downwards, one line per font height, and decides
 * for each line whether its words go to the column offsets or the line is drawn whole.
 */
#include "scenes/briefing/VkColumnText.hpp"

#include "engine/ui/RichText.hpp"

#include <sstream>
#include <string>

void VkColumnText::paint(engine::UiPainter& painter, const engine::UiRect& rect) {
    const engine::UiBox box = rect.box();
    const std::string& all = text();
    float top = box.max.y;
    std::size_t start = 0;
    // The last line puts `start` one past the size, which ends the loop. Lines that would begin at
    // or below the box's bottom edge are not drawn.
    while (start <= all.size() && top > box.min.y) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        const std::string line = all.substr(start, end - start);
        std::vector<std::string> words;
        std::istringstream split(line);
        for (std::string w; split >> w;) words.push_back(w);
        const float bottom = top - fontSize;
        const bool heading = !line.empty() && line.back() == ':';
        if (!heading && !columns.empty() && words.size() == columns.size()) {
            for (std::size_t i = 0; i < words.size(); ++i) {
                const float left = box.min.x + columns[i];
                // A cell ends 4 units before the next column: offsets 0 and 40 give the first word
                // 0 to 36. The last cell runs to the box edge, and the max() below keeps a width
                // of at least 1 for columns set too close together.
                const float right = i + 1 < columns.size() ? box.min.x + columns[i + 1] - 4.0f : box.max.x;
                const engine::TextRun run{words[i], color, bold};
                painter.text({engine::Vec2(left, bottom), engine::Vec2(std::max(right, left + 1.0f), top)},
                             std::span(&run, 1), fontSize, engine::TextAlign::Left);
            }
        } else if (!line.empty()) {
            const engine::TextRun run{line, color, bold};
            painter.text({engine::Vec2(box.min.x, bottom), engine::Vec2(box.max.x, top)}, std::span(&run, 1),
                         fontSize, engine::TextAlign::Left);
        }
        top = bottom;
        start = end + 1;
    }
}
