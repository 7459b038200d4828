/*
 * Bridges UiSystem's canvases to Dear ImGui's draw lists. beginFrame hands the window's size,
 * insets and density to UiSystem and opens an ImGui frame; drawOverlay has UiSystem paint the
 * current scene through a short-lived ImGuiPainter, then renders and closes that frame. The
 * painter converts canvas units to pixels, wraps styled text and finds textures through the
 * resolver. frameStarted_ links the two steps, so a frame that was begun but not drawn is still
 * ended.
 */
#include "engine/ui/ImGuiUiLayer.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/platform/Screen.hpp"
#include "engine/ui/UiPainter.hpp"
#include "engine/ui/UiSystem.hpp"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

namespace engine {

// The font atlas of the ImGui context owns both fonts, so the pointers are good only while that
// context lives. A null bold makes text() imitate bold with the regular face.
struct ImGuiUiLayer::Fonts {
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;
};

namespace {

// Large enough that big captions stay sharp; smaller text is scaled down from it.
constexpr float kAtlasPixels = 48.0f;

ImU32 toColor(Vec4 c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

/// Canvas units (y up) to ImGui's screen pixels (y down), with the clip stack and text layout.
class ImGuiPainter : public UiPainter {
public:
    ImGuiPainter(ImDrawList& list, const UiSystem& ui, float screenHeight, const ImGuiUiLayer::Fonts& fonts,
                 const ImGuiUiLayer::TextureResolver& resolver)
        : list_(list), ui_(ui), scale_(ui.scale()), height_(screenHeight), fonts_(fonts),
          resolver_(resolver) {}

    // With a scale of 2 and a screen 1080 pixels high, canvas point (10, 100) becomes pixel (20,
    // 880).
    ImVec2 px(Vec2 p) const { return ImVec2(p.x * scale_, height_ - p.y * scale_); }

    void fillQuad(const std::array<Vec2, 4>& c, Vec4 color) override {
        list_.AddQuadFilled(px(c[0]), px(c[1]), px(c[2]), px(c[3]), toColor(color));
    }

    // The texture coordinates put c[0] at the picture's bottom left and c[1] at its top left, with
    // c[2] and c[3] following round the right side. An id of 0 means there is nothing to sample,
    // and the tint fills the quad instead.
    void image(const std::array<Vec2, 4>& c, const Texture* texture, Vec4 tint) override {
        const std::uintptr_t id = texture && resolver_ ? resolver_(*texture) : 0;
        if (!id) {
            fillQuad(c, tint);
            return;
        }
        // The renderer's textures have v = 0 at the picture's bottom row (GL's convention).
        list_.AddImageQuad(reinterpret_cast<ImTextureID>(id), px(c[1]), px(c[2]), px(c[3]), px(c[0]),
                           ImVec2(0, 1), ImVec2(1, 1), ImVec2(1, 0), ImVec2(0, 0), toColor(tint));
    }

    void circle(Vec2 center, float radius, Vec4 color, bool filled, float thickness) override {
        if (filled)
            list_.AddCircleFilled(px(center), radius * scale_, toColor(color));
        else
            list_.AddCircle(px(center), radius * scale_, toColor(color), 0, thickness * scale_);
    }

    void polyline(std::span<const Vec2> points, Vec4 color, float width, bool closed) override {
        points_.clear();
        for (Vec2 p : points) points_.push_back(px(p));
        // Thin lines are held at one pixel or more so that a small UI scale does not make them
        // vanish.
        list_.AddPolyline(points_.data(), int(points_.size()), toColor(color),
                          closed ? ImDrawFlags_Closed : 0, std::max(1.0f, width * scale_));
    }

    // Works in two passes: the first splits the runs into measured pieces and assigns them to
    // lines, the second aligns and draws each line. Alignment needs the finished line width, so
    // nothing can be drawn during the first pass. Pieces only point into the runs, which must stay
    // alive until the call returns.
    void text(const UiBox& box, std::span<const TextRun> runs, float fontSize, TextAlign align) override {
        const float size = ui_.textPixels(fontSize);
        const float maxWidth = box.size().x * scale_;
        struct Piece {
            std::string_view text;
            const TextRun* run;
            float x, width;
        };
        std::vector<std::vector<Piece>> lines(1);
        float x = 0.0f;
        for (const TextRun& run : runs) {
            ImFont* font = run.bold && fonts_.bold ? fonts_.bold : fonts_.regular;
            std::string_view rest = run.text;
            while (!rest.empty()) {
                if (rest.front() == '\n') {
                    lines.emplace_back();
                    x = 0.0f;
                    rest.remove_prefix(1);
                    continue;
                }
                // One word with the spaces before it.
                std::size_t end = rest.find_first_not_of(' ');
                // For "  hi there" the first word is "  hi" and " there" remains; a rest made only
                // of spaces is taken whole. At least one character is consumed each time, which
                // keeps the loop finite.
                end = end == std::string_view::npos ? rest.size() : rest.find_first_of(" \n", end);
                if (end == std::string_view::npos) end = rest.size();
                std::string_view word = rest.substr(0, end);
                rest.remove_prefix(end);
                float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, word.data(), word.data() + word.size()).x;
                // The first piece on a line is not wrapped, so a word wider than the box sticks
                // out rather than leaving an empty line. A box without width turns wrapping off.
                if (x > 0.0f && x + w > maxWidth && maxWidth > 0.0f) {
                    lines.emplace_back();
                    x = 0.0f;
                    // Leading spaces are dropped at an automatic break so the new line starts
                    // flush, and the shorter word is measured again.
                    const std::size_t keep = word.find_first_not_of(' ');
                    word.remove_prefix(keep == std::string_view::npos ? word.size() : keep);
                    w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, word.data(), word.data() + word.size()).x;
                }
                lines.back().push_back({word, &run, x, w});
                x += w;
            }
        }
        const ImVec2 topLeft = px(Vec2(box.min.x, box.max.y));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto& line = lines[i];
            // Pieces lie end to end, so the last one's right edge is the line's width. A 120 pixel
            // line in a 200 pixel box shifts by 40 when centred and by 80 when right-aligned.
            const float lineWidth = line.empty() ? 0.0f : line.back().x + line.back().width;
            float offset = 0.0f;
            if (align == TextAlign::Center)
                offset = (maxWidth - lineWidth) * 0.5f;
            else if (align == TextAlign::Right)
                offset = maxWidth - lineWidth;
            const float y = topLeft.y + float(i) * size;
            for (const Piece& p : line) {
                const bool bold = p.run->bold;
                ImFont* font = bold && fonts_.bold ? fonts_.bold : fonts_.regular;
                const ImVec2 at(topLeft.x + offset + p.x, y);
                const ImU32 col = toColor(p.run->color);
                list_.AddText(font, size, at, col, p.text.data(), p.text.data() + p.text.size());
                // Without a bold face, a second copy one pixel to the right thickens the strokes.
                if (bold && !fonts_.bold)
                    list_.AddText(font, size, ImVec2(at.x + 1.0f, at.y), col, p.text.data(),
                                  p.text.data() + p.text.size());
            }
        }
    }

    void pushClip(const UiBox& box) override {
        // The y axis flips, so the box's top left becomes ImGui's minimum corner. The final true
        // intersects the rectangle with the current clip, so a nested clip cannot draw outside its
        // parent.
        list_.PushClipRect(px(Vec2(box.min.x, box.max.y)), px(Vec2(box.max.x, box.min.y)), true);
    }
    void popClip() override { list_.PopClipRect(); }

private:
    // The painter only borrows what it refers to, so it must not outlive the drawOverlay call that
    // creates it.
    ImDrawList& list_;
    const UiSystem& ui_;
    float scale_, height_;
    const ImGuiUiLayer::Fonts& fonts_;
    const ImGuiUiLayer::TextureResolver& resolver_;
    std::vector<ImVec2> points_;
};

// Returns null when the file is absent, which lets the constructor choose a fallback without
// asking ImGui to open a missing font.
ImFont* loadFont(ImGuiIO& io, const char* path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return nullptr;
    return io.Fonts->AddFontFromFileTTF(path, kAtlasPixels);
}

} // namespace

// The context must exist before the fonts and backends use it. The hook is added last, so that
// window callbacks find everything set up.
ImGuiUiLayer::ImGuiUiLayer(Window& window) : window_(window), fonts_(std::make_unique<Fonts>()) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of ImGui's own state goes to disk.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    fonts_->regular = loadFont(io, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (fonts_->regular)
        fonts_->bold = loadFont(io, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    else
        fonts_->regular = io.Fonts->AddFontDefault();
    ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), window.glContext());
    ImGui_ImplOpenGL3_Init(window.glslVersion());
    window.addHook(this);
}

// Undoes the constructor in reverse: callbacks stop first, an open frame is closed, and the
// backends shut down while their context still exists.
ImGuiUiLayer::~ImGuiUiLayer() {
    window_.removeHook(this);
    if (frameStarted_) ImGui::EndFrame();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool ImGuiUiLayer::onEvent(const SDL_Event& e) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    return false;
}

void ImGuiUiLayer::beginFrame(Window& window) {
    UiSystem& ui = UiSystem::main();
    ui.setScreenSize(Vec2(float(window.width()), float(window.height())));
    ui.setScreenInsets(Screen::insets());
    ui.setPixelDensity(Screen::dpi());
    // The previous frame may have been skipped without drawing; ImGui needs it ended before a new
    // one begins.
    if (frameStarted_) ImGui::EndFrame();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    frameStarted_ = true;
}

void ImGuiUiLayer::drawOverlay(Window& window) {
    if (!frameStarted_) beginFrame(window);
    if (Scene* scene = SceneManager::currentScene()) {
        UiSystem& ui = UiSystem::main();
        // The background list lies behind any ImGui windows, so those stay on top of the game's
        // interface.
        ImGuiPainter painter(*ImGui::GetBackgroundDrawList(), ui, float(window.height()), *fonts_, resolver_);
        ui.paint(*scene, painter);
    }
    ImGui::Render();
    // ImGui::Render ends the frame itself, so clearing the flag prevents a second EndFrame.
    frameStarted_ = false;
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

} // namespace engine
