#pragma once

#include "engine/core/Math.hpp"
#include "engine/ui/UiWidget.hpp"

#include <vector>

class VkAircraft;
class VkFlightSceneControllerBase;

namespace engine {
class Camera;
class GameObject;
struct UiBox;
} // namespace engine

/// The aiming aids drawn over a flight, on a full-screen rectangle of the HUD canvas:
/// - chase view: a reticle where the guns' line of fire lies `aimDistance` ahead of the aircraft;
/// - cockpit view (looking forward): a ring-and-bead sight on the same line;
/// - padlock view: a box round the padlocked target with its distance, drawn over the cockpit;
/// - every view: the other aircraft's name tags in the interface font; through firing range and
///   inside the range where the tags stop (75 units) a small bracket in the team colour (red foe,
///   yellow friend), and round an aircraft still small on screen its outline drawn larger; none of
///   these over the interface's panels (`coveringPanels`).
/// The tags' text and colour come from each aircraft's own tag label, which the aircraft fills;
/// this widget only draws it in a font that reads on a small screen.
class VkCombatSight : public engine::UiWidget {
public:
    /// Where the sight is harmonised: the guns' line at this many units ahead.
    float aimDistance = 150.0f;
    /// Brackets are drawn for aircraft nearer than this: through firing range, where an aircraft
    /// is small on screen, and inside 75 units, where its name tag is no longer shown.
    float bracketRange = 300.0f;
    /// Inside `bracketRange`, an aircraft whose outline shows smaller than `silhouetteBelowPixels`
    /// gets its outline (wing line, fuselage, fin) drawn `silhouettePixels` big round it in the team
    /// colour, so its bank and heading read at firing range where the aircraft itself is a speck.
    float silhouetteBelowPixels = 48.0f;
    float silhouettePixels = 90.0f;
    engine::Vec4 sightColor{1.0f, 0.95f, 0.8f, 0.9f};
    /// Interface panels the marks of other aircraft stay off (the throttle and trim, the
    /// instruments): a tag, bracket or outline that would touch an active one is not drawn, so it
    /// never reads as part of a control.
    std::vector<engine::GameObject*> coveringPanels;

    /// The aim point in the world for `aircraft` (the guns' line `aimDistance` ahead).
    engine::Vec3 aimPoint(const VkAircraft& aircraft) const;

    void paint(engine::UiPainter& painter, const engine::UiRect& rect) override;

private:
    void paintReticle(engine::UiPainter& painter, engine::Vec2 at) const;
    void paintRingAndBead(engine::UiPainter& painter, engine::Vec2 at) const;
    void paintTargetBox(engine::UiPainter& painter, engine::Vec2 at, float distance) const;
    void paintSilhouette(engine::UiPainter& painter, const engine::UiRect& rect, const engine::Camera& camera,
                         const VkAircraft& aircraft, engine::Vec4 color) const;
    /// Whether `box` (canvas units) meets one of the active covering panels.
    bool covered(const engine::UiBox& box) const;
    void paintAircraftMarks(engine::UiPainter& painter, const engine::UiRect& rect,
                            const engine::Camera& camera, const VkAircraft* player) const;
};

/// A filled arrow head drawn in its (turned) rectangle, pointing to the rectangle's top: the
/// picture of the indicator arrow that VkIndicatorArrowController turns towards the closest enemy.
class VkArrowGlyph : public engine::UiWidget {
public:
    engine::Vec4 color{0.95f, 0.12f, 0.1f, 0.9f};
    void paint(engine::UiPainter& painter, const engine::UiRect& rect) override;
};
