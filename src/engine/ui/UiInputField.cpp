/*
 * Edits and draws one line of UTF-8 text, working in whole code points rather than bytes. Typing
 * appends and `backspace` cuts at the end, so no cursor position is kept.
 */
#include "engine/ui/UiInputField.hpp"

#include "engine/ui/UiPainter.hpp"

namespace engine {
namespace {

bool continuation(char c) {
    // Continuation bytes have 10 as their top two bits: 0xA9 masks to 0x80 and matches, while 0x41
    // masks to 0x40 and does not.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t codePoints(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += continuation(c) ? 0 : 1;
    return n;
}

} // namespace

void UiInputField::setText(std::string text) {
    text_ = std::move(text);
}

void UiInputField::focus() {
    if (interactable) focused_ = true;
}

void UiInputField::blur() {
    if (!focused_) return;
    // Cleared before the listeners run, so a listener calling `blur` again returns early.
    focused_ = false;
    onEndEdit.invoke(text_);
}

void UiInputField::typeText(std::string_view utf8) {
    const std::string before = text_;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t len = 1;
        while (i + len < utf8.size() && continuation(utf8[i + len])) ++len;
        const std::string_view ch = utf8.substr(i, len);
        i += len;
        // Control characters (a pasted newline, a tab) never enter a one-line field.
        if (ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x20) continue;
        // Checked per character, so long input is cut, not refused: with a limit of 5, "abc" plus
        // "xyz" becomes "abcxy".
        if (characterLimit > 0 && codePoints(text_) >= std::size_t(characterLimit)) break;
        text_.append(ch);
    }
    if (text_ != before) onValueChanged.invoke(text_);
}

void UiInputField::backspace() {
    if (text_.empty()) return;
    // Steps back to the character's lead byte, so removing a two-byte character such as 0xC3 0xA9
    // takes both bytes.
    std::size_t cut = text_.size() - 1;
    while (cut > 0 && continuation(text_[cut])) --cut;
    text_.erase(cut);
    onValueChanged.invoke(text_);
}

void UiInputField::submit() {
    focused_ = false;
    onSubmit.invoke(text_);
    onEndEdit.invoke(text_);
}

void UiInputField::onPointerDown(const UiPointer&) {
    focus();
}

void UiInputField::onDisable() {
    // Unlike `blur`, this drops the focus without running `onEndEdit`.
    focused_ = false;
}

void UiInputField::paint(UiPainter& painter, const UiRect& rect) {
    const UiBox b = rect.box();
    painter.fillBox(b, backgroundColor);
    if (focused_) {
        const Vec2 outline[4] = {b.min, Vec2(b.min.x, b.max.y), b.max, Vec2(b.max.x, b.min.y)};
        painter.polyline(outline, Vec4(0.85f, 0.65f, 0.25f, 1.0f), 2.0f, true);
    }
    std::string shown = password ? std::string(codePoints(text_), '*') : text_;
    Vec4 color = textColor;
    if (shown.empty() && !focused_) {
        shown = placeholder;
        color.a *= 0.5f;
    }
    // Added after the placeholder test, so an empty focused field shows the caret alone.
    if (focused_) shown += '|';
    const float pad = 6.0f;
    const float top = b.center().y + fontSize * 0.5f;
    const UiBox inner{Vec2(b.min.x + pad, b.min.y), Vec2(b.max.x - pad, top)};
    const TextRun run{shown, color, false};
    painter.pushClip(b);
    painter.text(inner, {&run, 1}, fontSize, TextAlign::Left);
    painter.popClip();
}

} // namespace engine
