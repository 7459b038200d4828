/*
 * Turns painter calls into plain strings that a test can compare with an expected list. Each
 * drawing override appends one entry in call order, while the clip calls only move a counter that
 * decides the suffix of later entries. Nothing resets itself, so a test that paints twice on one
 * painter has to clear the lists in between.
 */
#pragma once

#include "engine/ui/UiPainter.hpp"

#include <string>
#include <vector>

/// Keeps what widgets draw, as text lines ("text Caption", "polyline 2 clip") and the texts drawn.
struct RecordingPainter : engine::UiPainter {
    std::vector<std::string> calls;
    std::vector<std::string> texts;
    std::vector<std::vector<engine::Vec2>> polylines;
    // Counts open clips, so nested ones still give a single " clip"; an unmatched push would mark
    // all that follows.
    int clipDepth = 0;

    std::string suffix() const { return clipDepth > 0 ? " clip" : ""; }
    void fillQuad(const std::array<engine::Vec2, 4>&, engine::Vec4) override {
        calls.push_back("quad" + suffix());
    }
    void image(const std::array<engine::Vec2, 4>&, const engine::Texture*, engine::Vec4) override {
        calls.push_back("image" + suffix());
    }
    void circle(engine::Vec2, float, engine::Vec4, bool, float) override {
        calls.push_back("circle" + suffix());
    }
    void polyline(std::span<const engine::Vec2> points, engine::Vec4, float, bool) override {
        calls.push_back("polyline " + std::to_string(points.size()) + suffix());
        // Copied because the span only views the caller's points.
        polylines.emplace_back(points.begin(), points.end());
    }
    void text(const engine::UiBox&, std::span<const engine::TextRun> runs, float,
              engine::TextAlign) override {
        std::string all;
        // Run styles are dropped: "a" and bold "b" are recorded as "ab".
        for (const auto& r : runs) all += r.text;
        texts.push_back(all);
        calls.push_back("text " + all + suffix());
    }
    void pushClip(const engine::UiBox&) override { ++clipDepth; }
    void popClip() override { --clipDepth; }
};
