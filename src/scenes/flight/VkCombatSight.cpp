/*
 * Draws the sights and target marks of a flight from the live scene at each paint.
 * VkCombatSight::paint finds the main camera and the current flight, marks the other aircraft
 * first, then adds the aiming aid that suits the camera mode. World points go through project,
 * which gives a canvas point or nothing, and the paint helpers draw round that point. Only the
 * marks of other aircraft are tested against coveringPanels. VkArrowGlyph stands apart and fills
 * an arrow in its own rectangle.
 */
#include "scenes/flight/VkCombatSight.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/TextLabel.hpp"
#include "engine/ui/RichText.hpp"
#include "engine/ui/UiPainter.hpp"
#include "engine/ui/UiRect.hpp"
#include "flight/VkAircraft.hpp"
#include "scenes/flight/VkCameraModes.hpp"
#include "scenes/flight/VkFlightCamera.hpp"
#include "scenes/flight/VkFlightSceneControllerBase.hpp"
#include "session/VkPlayerSettings.hpp"
#include "session/VkSessionState.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// The guns sit a little above the aircraft's centre and fire along the nose.
constexpr float GUN_HEIGHT = 0.35f;
/// The name tags' font size.
constexpr float TAG_SIZE = 15.0f;

struct Projected {
    Vec2 at;
    float depth;
};

// Uses the viewport position as a fraction of the rectangle's size. A depth of 0.5 or less gives
// nullopt, so callers must test the result. The sides are not checked: a point beyond the
// rectangle's edge still gets a position.
std::optional<Projected> project(const engine::Camera& camera, const engine::UiRect& rect, Vec3 world) {
    const Vec3 vp = camera.worldToViewportPoint(world);
    if (vp.z <= 0.5f) return std::nullopt;
    const engine::UiBox b = rect.box();
    return Projected{b.min + Vec2(vp.x, vp.y) * b.size(), vp.z};
}

/// The box a shadowed text centred at `centre` takes.
engine::UiBox textBox(Vec2 centre, const std::string& text, float size) {
    // The width is an estimate of 0.62 font sizes per byte plus 8: three letters at size 15 give
    // 0.62 * 15 * 3 + 8 = 35.9. In y the box starts at the point and spans 1.3 font sizes, here
    // 19.5.
    const float w = 0.62f * size * static_cast<float>(text.size()) + 8.0f;
    return engine::UiBox{centre - Vec2(w * 0.5f, 0.0f), centre + Vec2(w * 0.5f, size * 1.3f)};
}

void shadowedText(engine::UiPainter& painter, Vec2 centre, const std::string& text, Vec4 color, float size) {
    // A colour whose channels add up to less than 0.6 counts as dark and gets a pale shadow; the
    // target box's red adds up to 1.35 and gets a black one.
    const Vec4 shadow = color.r + color.g + color.b < 0.6f ? Vec4(1, 1, 1, 0.55f) : Vec4(0, 0, 0, 0.7f);
    auto box = [&](Vec2 c) { return textBox(c, text, size); };
    const engine::TextRun back[] = {{text, shadow, true}};
    const engine::TextRun front[] = {{text, color, true}};
    painter.text(box(centre + Vec2(1.5f, -1.5f)), back, size, engine::TextAlign::Center);
    painter.text(box(centre), front, size, engine::TextAlign::Center);
}

} // namespace

Vec3 VkCombatSight::aimPoint(const VkAircraft& aircraft) const {
    const engine::Transform& t = aircraft.transform();
    return t.position() + t.up() * GUN_HEIGHT + t.forward() * aimDistance;
}

void VkCombatSight::paintReticle(engine::UiPainter& painter, Vec2 at) const {
    const Vec4 dark(0, 0, 0, 0.5f);
    painter.circle(at, 15.0f, dark, false, 4.0f);
    painter.circle(at, 15.0f, sightColor, false, 2.0f);
    for (Vec2 d : {Vec2(1, 0), Vec2(-1, 0), Vec2(0, 1), Vec2(0, -1)}) {
        painter.line(at + d * 20.0f, at + d * 32.0f, dark, 4.0f);
        painter.line(at + d * 20.0f, at + d * 32.0f, sightColor, 2.0f);
    }
    painter.circle(at, 2.5f, sightColor, true);
}

void VkCombatSight::paintRingAndBead(engine::UiPainter& painter, Vec2 at) const {
    // A ring sight with its cross wires, and the bead of the fore sight in its centre. Every wire
    // is dark with a pale edge, so it reads against the sky and against the dark gun breech below.
    const Vec4 edge(0.93f, 0.9f, 0.8f, 0.85f);
    const Vec4 ring(0.15f, 0.13f, 0.1f, 0.95f);
    // The pale pass must finish before the dark one: drawn wire by wire, a later pale edge would
    // cut across dark wires already painted. The outer ring is 6 wide in pale under 3 in dark,
    // which leaves 1.5 on each side.
    for (const auto& [colour, extra] : {std::pair{edge, 3.0f}, std::pair{ring, 0.0f}}) {
        painter.circle(at, 62.0f, colour, false, 3.0f + extra);
        painter.circle(at, 31.0f, colour, false, 2.0f + extra);
        painter.line(at - Vec2(62, 0), at + Vec2(62, 0), colour, 1.5f + extra);
        painter.line(at - Vec2(0, 62), at + Vec2(0, 62), colour, 1.5f + extra);
    }
    painter.circle(at, 4.5f, Vec4(0.1f, 0.1f, 0.1f, 1.0f), true);
    painter.circle(at, 2.5f, Vec4(1.0f, 0.85f, 0.3f, 1.0f), true);
}

void VkCombatSight::paintTargetBox(engine::UiPainter& painter, Vec2 at, float distance) const {
    const float h = 26.0f;
    const Vec4 red(1.0f, 0.2f, 0.15f, 0.95f);
    for (Vec2 s : {Vec2(1, 1), Vec2(-1, 1), Vec2(1, -1), Vec2(-1, -1)}) {
        const Vec2 corner = at + s * h;
        painter.line(corner, corner - Vec2(s.x * 10.0f, 0), red, 2.5f);
        painter.line(corner, corner - Vec2(0, s.y * 10.0f), red, 2.5f);
    }
    shadowedText(painter, at - Vec2(0, h + 22.0f), std::to_string(static_cast<int>(distance)), red, 16.0f);
}

void VkCombatSight::paintSilhouette(engine::UiPainter& painter, const engine::UiRect& rect,
                                    const engine::Camera& camera, const VkAircraft& aircraft,
                                    Vec4 color) const {
    // A typical fighter's outline in world units: half the span, the nose and tail from the
    // centre, the fin's height.
    constexpr float HALF_SPAN = 4.3f, NOSE = 2.2f, TAIL = 4.2f, FIN = 1.3f;
    const engine::Transform& t = aircraft.transform();
    const Vec3 c = t.position();
    const auto centre = project(camera, rect, c);
    if (!centre) return;
    const Vec3 points[5] = {c - t.right() * HALF_SPAN, c + t.right() * HALF_SPAN, c + t.forward() * NOSE,
                            c - t.forward() * TAIL, c - t.forward() * TAIL + t.up() * FIN};
    std::array<Vec2, 5> s{};
    for (int i = 0; i < 5; ++i) {
        const auto p = project(camera, rect, points[i]);
        // Nothing is painted yet, so one point that cannot be projected drops the whole outline
        // instead of leaving a part of it.
        if (!p) return;
        s[i] = p->at - centre->at;
    }
    // The longer of wing line and fuselage on screen sets the scale, and the floor of 1 keeps the
    // division below from meeting zero. Wings 30 across give k = 90 / 30 = 3, so a fuselage 12
    // long is drawn 36 long and the proportions hold.
    const float extent = std::max({glm::distance(s[0], s[1]), glm::distance(s[2], s[3]), 1.0f});
    if (extent >= silhouetteBelowPixels) return;
    const float k = silhouettePixels / extent;
    for (Vec2& v : s) v = centre->at + v * k;
    const Vec4 shadow(0, 0, 0, 0.55f);
    const std::pair<int, int> lines[] = {{0, 1}, {2, 3}, {3, 4}};
    for (auto [a, b] : lines) painter.line(s[a], s[b], shadow, 4.0f);
    for (auto [a, b] : lines) painter.line(s[a], s[b], Vec4(color.r, color.g, color.b, 0.85f), 2.0f);
}

bool VkCombatSight::covered(const engine::UiBox& box) const {
    for (engine::GameObject* panel : coveringPanels) {
        if (!panel || !panel->activeInHierarchy()) continue;
        const auto* r = panel->getComponent<engine::UiRect>();
        if (!r) continue;
        const engine::UiBox overlap = box.intersect(r->box());
        // The overlap needs a positive width and height, so a box that merely shares an edge with
        // a panel is not covered.
        if (overlap.min.x < overlap.max.x && overlap.min.y < overlap.max.y) return true;
    }
    return false;
}

void VkCombatSight::paintAircraftMarks(engine::UiPainter& painter, const engine::UiRect& rect,
                                       const engine::Camera& camera, const VkAircraft* player) const {
    const Vec3 eye = camera.transform().position();
    for (VkAircraft* ac : scene().findObjectsOfType<VkAircraft>()) {
        if (ac == player || ac->staticDisplay) continue;
        const bool friendly = ac->vkTeam == VkPlayerSettings::CurrentTeam;
        const Vec4 teamColor =
            friendly ? Vec4(1.0f, 0.92156863f, 0.015686275f, 1.0f) : Vec4(1.0f, 0.15f, 0.1f, 1.0f);
        const float d = glm::distance(eye, ac->transform().position());
        if (d < bracketRange) {
            const auto p = project(camera, rect, ac->transform().position());
            // Half the bracket's side, which shrinks with distance between two limits: 30 at 30
            // units, 60 at 15 units or nearer, 14 from about 64 units on.
            const float h = std::clamp(900.0f / std::max(d, 1.0f), 14.0f, 60.0f);
            // The brackets and, at most this far round them, the enlarged outline.
            const Vec2 reach(std::max(h, silhouettePixels * 0.6f));
            if (p && !covered({p->at - reach, p->at + reach})) {
                paintSilhouette(painter, rect, camera, *ac, teamColor);
                for (Vec2 s : {Vec2(1, 1), Vec2(-1, 1), Vec2(1, -1), Vec2(-1, -1)}) {
                    const Vec2 corner = p->at + s * h;
                    painter.line(corner, corner - Vec2(s.x * 7.0f, 0), teamColor, 2.0f);
                    painter.line(corner, corner - Vec2(0, s.y * 7.0f), teamColor, 2.0f);
                }
            }
        }
        // The tag does not depend on bracketRange, and its panel test is separate, so a tag can
        // show without brackets and brackets without a tag.
        engine::GameObject* holder = ac->textHolder;
        if (!holder || !holder->activeInHierarchy()) continue;
        const engine::TextLabel* label = holder->getComponent<engine::TextLabel>();
        if (!label) label = holder->getComponentInChildren<engine::TextLabel>(true);
        if (!label || label->text.empty()) continue;
        if (auto p = project(camera, rect, ac->transform().position())) {
            const Vec2 at = p->at + Vec2(0, 26.0f);
            const engine::UiBox box = textBox(at, label->text, TAG_SIZE);
            // The margin of 2 takes in the shadow, which lies 1.5 off the text.
            if (covered({box.min - Vec2(2.0f), box.max + Vec2(2.0f)})) continue;
            const Vec4 c(label->color.r, label->color.g, label->color.b, label->color.a);
            shadowedText(painter, at, label->text, c, TAG_SIZE);
        }
    }
}

void VkCombatSight::paint(engine::UiPainter& painter, const engine::UiRect& rect) {
    engine::Camera* camera = engine::Camera::main(scene());
    VkFlightSceneControllerBase* flight = VkSessionState::currentScene;
    if (!camera || !flight) return;
    VkAircraft* player = flight->getPlayerVkAircraft();
    VkFlightCamera* view = flight->getVkCamera();
    const int mode = view ? view->GetCameraMode() : CAMERA_MODE_CHASE;
    // Painted before the player is checked, so the other aircraft keep their marks when the player
    // has none or has exploded.
    paintAircraftMarks(painter, rect, *camera, player);
    if (!player || player->isExploded()) return;
    // A missing view gives chase mode, so `view` is not null wherever it is used from here on.
    // Cockpit looking back, tower and orbit get no aiming aid.
    if (mode == CAMERA_MODE_CHASE || (mode == CAMERA_MODE_COCKPIT && !view->getLookBack())) {
        if (auto p = project(*camera, rect, aimPoint(*player))) {
            if (mode == CAMERA_MODE_CHASE)
                paintReticle(painter, p->at);
            else
                paintRingAndBead(painter, p->at);
        }
    } else if (mode == CAMERA_MODE_PADLOCK) {
        if (engine::GameObject* target = view->getObjectTarget())
            if (auto p = project(*camera, rect, target->transform().position()))
                paintTargetBox(painter, p->at,
                               glm::distance(player->transform().position(), target->transform().position()));
    }
}

// The arrow is concave, so it is filled as two halves that meet on the line from notch to tip;
// naming the tip twice makes each quad a triangle. In an unturned rectangle 10 wide and 20 high
// the tip is at (5, 20) and the notch at (5, 6), 30% of the way up.
void VkArrowGlyph::paint(engine::UiPainter& painter, const engine::UiRect& rect) {
    const std::array<Vec2, 4> c = rect.corners();
    const Vec2 tip = (c[1] + c[2]) * 0.5f;
    const Vec2 baseMid = (c[0] + c[3]) * 0.5f;
    const Vec2 notch = baseMid + (tip - baseMid) * 0.3f;
    painter.fillQuad({c[0], tip, tip, notch}, color);
    painter.fillQuad({notch, tip, tip, c[3]}, color);
}
