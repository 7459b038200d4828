#pragma once

#include "engine/ui/UiText.hpp"

#include <vector>

/// A text label that draws table lines in columns: a line with as many blank-separated words as
/// there are column offsets puts each word at its column (canvas units from the left); headings
/// (lines ending in ':') and other lines are drawn whole. The text itself stays the padded table text, so a
/// proportional font still shows straight columns.
class VkColumnText : public engine::UiText {
public:
    using UiText::UiText;
    std::vector<float> columns;
    void paint(engine::UiPainter& painter, const engine::UiRect& rect) override;
};
