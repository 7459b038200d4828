#pragma once

#include "engine/ui/RichText.hpp"
#include "engine/ui/UiPainter.hpp"
#include "engine/ui/UiWidget.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A text label. With `richText` (the default) the text may carry `<color=#RRGGBB>` and `<b>` mark-up
/// (see RichText.hpp); `color` is the colour of unmarked text and its alpha fades the whole label.
class UiText : public UiWidget {
public:
    UiText() = default;
    explicit UiText(std::string text, float fontSize = 24.0f, Vec4 color = Vec4(1.0f))
        : fontSize(fontSize), color(color), text_(std::move(text)) {}

    /// Canvas units from the top of one line to the next.
    float fontSize = 24.0f;
    Vec4 color{1.0f};
    bool bold = false;
    bool richText = true;
    TextAlign align = TextAlign::Left;
    /// Centres the lines vertically in the rectangle (a button's caption) instead of starting at its top.
    bool middle = false;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    /// What the reader sees: the text without its mark-up.
    std::string plainText() const;
    /// The styled runs the label is drawn from.
    const std::vector<TextRun>& runs() const;

    void paint(UiPainter& painter, const UiRect& rect) override;

private:
    std::string text_;
    mutable std::vector<TextRun> runs_;
    mutable std::string runsText_;
    mutable Vec4 runsColor_{-1.0f};
    mutable bool runsBold_ = false, runsRich_ = true, runsValid_ = false;
};

} // namespace engine
