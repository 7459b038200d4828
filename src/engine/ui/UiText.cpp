#include "engine/ui/UiText.hpp"

namespace engine {

void UiText::setText(std::string text) {
    text_ = std::move(text);
}

std::string UiText::plainText() const {
    return richText ? richtext::strip(text_) : text_;
}

const std::vector<TextRun>& UiText::runs() const {
    // Labels change rarely but draw every frame: parse again only when something changed.
    if (!runsValid_ || runsText_ != text_ || runsColor_ != color || runsBold_ != bold ||
        runsRich_ != richText) {
        runs_ = richText ? richtext::parse(text_, color, bold) : std::vector<TextRun>{{text_, color, bold}};
        if (!richText && text_.empty()) runs_.clear();
        runsText_ = text_;
        runsColor_ = color;
        runsBold_ = bold;
        runsRich_ = richText;
        runsValid_ = true;
    }
    return runs_;
}

void UiText::paint(UiPainter& painter, const UiRect& rect) {
    if (text_.empty() || color.a <= 0.0f) return;
    const auto& r = runs();
    UiBox box = rect.box();
    if (middle) {
        // Lines are fontSize apart; a break at the very end adds none.
        std::size_t lines = 1;
        for (const TextRun& run : r)
            for (char c : run.text) lines += c == '\n' ? 1 : 0;
        if (text_.back() == '\n') --lines;
        box.max.y = box.center().y + float(lines) * fontSize * 0.5f;
    }
    if (color.a >= 1.0f) {
        painter.text(box, r, fontSize, align);
        return;
    }
    // The label's alpha also fades runs that carry their own colour.
    std::vector<TextRun> faded = r;
    for (TextRun& run : faded) run.color.a *= color.a;
    painter.text(box, faded, fontSize, align);
}

} // namespace engine
