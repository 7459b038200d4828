/*
 * Builds an aircraft's look and sound on an object tree. A row of the design table gives layout,
 * sizes and colours; makeParts turns it into coloured meshes at three levels of detail, and
 * partsOf keeps them so that aircraft of one type share them. buildVkAircraftVisual then finds or
 * creates the named children, hangs the meshes on them, places the moving parts at their pivots
 * and adds particle effects and sounds. It should run after pilotPosition and the VkAircraft
 * component exist, because it reads the first and hands the explosion to the second.
 */
#include "authoring/VkAircraftVisual.hpp"

#include "authoring/MeshKit.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/TextLabel.hpp"
#include "flight/VkAircraft.hpp"

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace {

using engine::Color;
using engine::GameObject;
using engine::Mesh;
using engine::Vec2;
using engine::Vec3;
using namespace meshkit;

// Besides the nose shape, this picks the propeller's place. Pusher also replaces the fuselage with
// a nacelle and tail booms, and drops the fin, the fuselage markings and the guns over the nose.
enum class Nose { Rotary, Radiator, Spinner, Pusher };
enum class Planform { Biplane, Triplane, Monoplane };
enum class Struts { Parallel, V, N, I };

const Color METAL(0.66f, 0.66f, 0.64f, 1), DARK(0.10f, 0.10f, 0.10f, 1), GUNMETAL(0.18f, 0.18f, 0.19f, 1),
    WOOD(0.42f, 0.27f, 0.13f, 1), STRUT(0.35f, 0.28f, 0.18f, 1), TYRE(0.08f, 0.08f, 0.08f, 1),
    LINEN(0.82f, 0.77f, 0.60f, 1), KHAKI(0.36f, 0.35f, 0.20f, 1), LEATHER(0.33f, 0.20f, 0.11f, 1);

/// What tells one type from another: layout, proportions and colours. The defaults are the Pup's.
struct Design {
    // True gives roundels and rudder bands, false gives crosses; vkAircraftIsAllied reports this
    // flag.
    bool allied = true;
    Nose nose = Nose::Rotary;
    Planform planform = Planform::Biplane;
    Struts struts = Struts::Parallel;
    Color top = KHAKI, bottom = LINEN, fuselage = KHAKI, cowl = METAL;
    // Spans run from tip to tip and chords from front to back. A monoplane shows nothing made from
    // the lower pair, so its row may leave those at their defaults.
    float span = 8.1f, chord = 1.5f;
    float lowerSpan = 8.1f, lowerChord = 1.5f;
    float upperY = 0.95f, lowerY = -0.38f;
    // The distance by which the upper wing stands ahead of the lower; upperZ and lowerZ take half
    // each.
    float stagger = 0.35f;
    // In degrees; liftAt turns them into a height along the span.
    float upperDihedral = 3.0f, lowerDihedral = 3.0f;
    /// The Camel's fairing over its twin guns.
    bool hump = false;
    /// A gun on the upper wing (the SE5a's).
    bool wingGun = false;
    // Two guns at x -0.13 and 0.13 instead of one on the centre line.
    bool twinGuns = false;
    // Swaps the square sections for cylinders of radius 0.42 and, on a type with a fixed fin, adds
    // a second fin below the tail.
    bool roundFuselage = false;
    /// A rudder without a fixed fin (the Fokker monoplane and triplane).
    bool commaRudder = false;
    // Takes effect on biplanes alone; makeParts clears it for the other planforms.
    bool lowerAilerons = true;
};

// One table row. The type is a view of a string literal, so it needs no storage of its own.
struct TypeDesign {
    std::string_view type;
    Design design;
};

// Only what differs from the Pup is written; designated initializers keep the struct's order.
const TypeDesign DESIGNS[] = {
    {"PUP", {}},
    {"PUP_TRN", {.top = Color(0.86f, 0.74f, 0.40f, 1), .fuselage = Color(0.80f, 0.70f, 0.42f, 1)}},
    {"CAMEL",
     {.top = Color(0.33f, 0.31f, 0.17f, 1),
      .fuselage = Color(0.33f, 0.31f, 0.17f, 1),
      .span = 8.5f,
      .chord = 1.45f,
      .lowerSpan = 8.5f,
      .lowerChord = 1.45f,
      .upperY = 0.9f,
      .stagger = 0.45f,
      .upperDihedral = 0.0f,
      .lowerDihedral = 5.0f,
      .hump = true,
      .twinGuns = true}},
    {"SE5A",
     {.nose = Nose::Radiator,
      .top = Color(0.37f, 0.38f, 0.22f, 1),
      .fuselage = Color(0.37f, 0.38f, 0.22f, 1),
      .cowl = Color(0.30f, 0.31f, 0.19f, 1),
      .chord = 1.55f,
      .lowerChord = 1.55f,
      .stagger = 0.3f,
      .upperDihedral = 5.0f,
      .lowerDihedral = 5.0f,
      .wingGun = true}},
    {"DH2",
     {.nose = Nose::Pusher,
      .top = Color(0.74f, 0.70f, 0.52f, 1),
      .fuselage = Color(0.30f, 0.30f, 0.20f, 1),
      .span = 8.6f,
      .chord = 1.4f,
      .lowerSpan = 8.6f,
      .lowerChord = 1.4f,
      .upperY = 1.0f,
      .stagger = 0.0f}},
    {"ALBD3",
     {.allied = false,
      .nose = Nose::Spinner,
      .struts = Struts::V,
      .top = Color(0.36f, 0.42f, 0.24f, 1),
      .bottom = Color(0.62f, 0.72f, 0.80f, 1),
      .fuselage = Color(0.74f, 0.52f, 0.27f, 1),
      .cowl = Color(0.60f, 0.60f, 0.56f, 1),
      .span = 9.0f,
      .chord = 1.7f,
      .lowerSpan = 8.6f,
      .lowerChord = 0.95f,
      .upperDihedral = 0.0f,
      .lowerDihedral = 2.0f,
      .twinGuns = true,
      .roundFuselage = true,
      .lowerAilerons = false}},
    {"FOKD7",
     {.allied = false,
      .nose = Nose::Radiator,
      .struts = Struts::N,
      .top = Color(0.33f, 0.28f, 0.38f, 1),
      .bottom = Color(0.55f, 0.58f, 0.66f, 1),
      .fuselage = Color(0.30f, 0.36f, 0.24f, 1),
      .cowl = Color(0.30f, 0.36f, 0.24f, 1),
      .span = 8.9f,
      .chord = 1.65f,
      .lowerSpan = 7.0f,
      .lowerChord = 1.35f,
      .stagger = 0.45f,
      .upperDihedral = 0.0f,
      .lowerDihedral = 0.0f,
      .twinGuns = true,
      .lowerAilerons = false}},
    {"FOKDR1",
     {.allied = false,
      .planform = Planform::Triplane,
      .struts = Struts::I,
      .top = Color(0.72f, 0.07f, 0.05f, 1),
      .bottom = Color(0.72f, 0.07f, 0.05f, 1),
      .fuselage = Color(0.72f, 0.07f, 0.05f, 1),
      .cowl = Color(0.62f, 0.06f, 0.04f, 1),
      .span = 7.2f,
      .chord = 1.0f,
      .lowerSpan = 5.8f,
      .lowerChord = 1.0f,
      .upperY = 1.05f,
      .lowerY = -0.38f,
      .stagger = 0.25f,
      .upperDihedral = 0.0f,
      .lowerDihedral = 0.0f,
      .twinGuns = true,
      .commaRudder = true,
      .lowerAilerons = false}},
    {"FOKE",
     {.allied = false,
      .planform = Planform::Monoplane,
      .top = Color(0.78f, 0.72f, 0.55f, 1),
      .bottom = LINEN,
      .fuselage = LINEN,
      .span = 9.5f,
      .chord = 1.8f,
      .upperY = 0.12f,
      .stagger = 0.0f,
      .upperDihedral = 1.0f,
      .commaRudder = true,
      .lowerAilerons = false}},
};

/// The design of a type; an unknown type looks like a Pup.
const Design& designOf(std::string_view type) {
    for (const TypeDesign& t : DESIGNS)
        if (t.type == type) return t.design;
    // Depends on the Pup staying the first row of DESIGNS.
    return DESIGNS[0].design;
}

/// The meshes of one type, shared by all its instances, and where their pivots sit.
struct Parts {
    // The propeller, disc, elevator, rudder and ailerons are modelled about their own pivot at the
    // origin, so turning their object turns them about the hinge or shaft. The other meshes are in
    // the aircraft's frame.
    std::shared_ptr<Mesh> airframe, body, cockpit, pilot, prop, disc, elevator, rudder, aileronUpper,
        aileronLower, lod2, lod3;
    Vec3 propAt{0}, elevatorAt{0}, rudderAt{0};
    // The names array in buildVkAircraftVisual uses the same order and must change with this one.
    Vec3 aileronAt[4]{}; // upper port, lower port, upper starboard, lower starboard
    bool lowerAilerons = true;
};

// The fuselage's top is at -0.02 + 0.28 = 0.26 and its underside at -0.30. Struts, guns, cockpit
// and undercarriage work out the same heights from these constants.
constexpr float BODY_Y = -0.02f, BODY_W = 0.78f, BODY_H = 0.56f;
constexpr float BODY_FRONT = 0.6f, BODY_MID = -1.0f, BODY_TAIL = -4.0f;
// The tailplane is centred on TAIL_Z, so its rear edge, where the elevator hinges, is at -3.62 -
// 0.275 = -3.895.
constexpr float TAIL_Y = 0.12f, TAIL_Z = -3.62f, TAIL_SPAN = 2.7f, TAIL_CHORD = 0.55f;
constexpr float PROP_RADIUS = 0.95f;

// With the default stagger of 0.35 the upper wing is centred at z 0.275 and the lower at -0.075,
// evenly about 0.1.
float upperZ(const Design& d) {
    return 0.1f + d.stagger * 0.5f;
}
float lowerZ(const Design& d) {
    return 0.1f - d.stagger * 0.5f;
}
float liftAt(float x, float dihedral) {
    return std::abs(x) * std::tan(glm::radians(dihedral));
}
// The aircraft's axes: the nose points towards +z and starboard is +x.
Vec3 up(0, 1, 0), down(0, -1, 0), fwd(0, 0, 1);

// Puts one marking on each half of a wing, 36% of the span from the centre (2.916 on a span of
// 8.1). The offset of 0.04 is a little more than half the 0.07 thickness used by wings(), which
// keeps the marking just outside the surface, above or below as `top` says.
void markWing(Mesh& m, const Design& d, Vec3 centre, float span, float chord, float dihedral, bool top) {
    const Vec3 n = top ? up : down;
    for (float s : {-1.0f, 1.0f}) {
        const float x = s * span * 0.36f;
        const Vec3 at = centre + Vec3(x, liftAt(x, dihedral) + (top ? 0.04f : -0.04f), 0);
        // The size follows the chord up to a limit: a chord of 1.5 gives a roundel of 0.57, while
        // the ALBD3's upper chord of 1.7 would give a cross of 1.36 and is held at 1.1. Its lower
        // chord of 0.95 gives 0.76.
        if (d.allied)
            addRoundel(m, at, n, std::min(chord * 0.38f, 0.6f));
        else
            addCross(m, at, n, fwd, std::min(chord * 0.8f, 1.1f));
    }
}

// Shared by the detailed airframe and the second level of detail. With several wings, the top one
// is marked above and the bottom one below, the faces seen from outside.
void wings(Mesh& m, const Design& d) {
    const float t = 0.07f;
    if (d.planform == Planform::Monoplane) {
        addWing(m, Vec3(0, d.upperY, upperZ(d)), d.span, d.chord, t, d.top, d.bottom, d.upperDihedral);
        // The single wing is both the highest and the lowest, so it carries markings on both
        // faces.
        markWing(m, d, Vec3(0, d.upperY, upperZ(d)), d.span, d.chord, d.upperDihedral, true);
        markWing(m, d, Vec3(0, d.upperY, upperZ(d)), d.span, d.chord, d.upperDihedral, false);
        // Leaving here matters: the row still holds the default lower-wing sizes, and the code
        // below would draw them.
        return;
    }
    addWing(m, Vec3(0, d.upperY, upperZ(d)), d.span, d.chord, t, d.top, d.bottom, d.upperDihedral);
    markWing(m, d, Vec3(0, d.upperY, upperZ(d)), d.span, d.chord, d.upperDihedral, true);
    addWing(m, Vec3(0, d.lowerY, lowerZ(d)), d.lowerSpan, d.lowerChord, t, d.top, d.bottom, d.lowerDihedral);
    markWing(m, d, Vec3(0, d.lowerY, lowerZ(d)), d.lowerSpan, d.lowerChord, d.lowerDihedral, false);
    if (d.planform == Planform::Triplane) {
        // For the FOKDR1 this is (1.05 - 0.38) / 2 + 0.05 = 0.385, slightly above the halfway
        // height.
        const float midY = (d.upperY + d.lowerY) * 0.5f + 0.05f;
        addWing(m, Vec3(0, midY, 0.1f), d.span * 0.9f, d.chord, t, d.top, d.bottom);
        // The small lifting surface between the wheels.
        addWing(m, Vec3(0, -0.55f, 0.3f), 1.4f, 0.45f, 0.08f, d.fuselage, d.fuselage);
    }
}

// Adds struts and bracing wires to the detailed airframe; the coarser levels leave them out. Strut
// ends are computed from the same wing heights, dihedral and stagger as wings(), so a changed
// design keeps them attached.
void interplaneStruts(Mesh& m, const Design& d) {
    if (d.planform == Planform::Monoplane) {
        // Cabane pylon above the cockpit and the bracing wires to the wing.
        const Vec3 apex(0, 0.95f, 0.15f);
        for (float s : {-1.0f, 1.0f}) {
            addBeam(m, Vec3(s * 0.3f, 0.25f, 0.45f), apex, 0.04f, METAL);
            addBeam(m, Vec3(s * 0.3f, 0.25f, -0.15f), apex, 0.04f, METAL);
            for (float x : {1.8f, 3.3f}) {
                addBeam(m, apex, Vec3(s * x, d.upperY + 0.04f, upperZ(d)), 0.012f, DARK);
                // The lower wires start at y -0.55, z 0.3, the axle position in undercarriage(),
                // so the two places must move together.
                addBeam(m, Vec3(0, -0.55f, 0.3f), Vec3(s * x, d.upperY - 0.04f, upperZ(d)), 0.012f, DARK);
            }
        }
        // There is no lower wing for the struts below to stand on.
        return;
    }
    const float halfUpper = d.chord * 0.5f, halfLower = d.lowerChord * 0.5f;
    // Measured on the lower span because the lower wing may be the shorter: the FOKD7's struts
    // stand at 7.0 x 0.38 = 2.66, inside its half span of 3.5. The triplane's go further out, to
    // 5.8 x 0.45 = 2.61 of 2.9.
    const float bay = d.planform == Planform::Triplane ? d.lowerSpan * 0.45f : d.lowerSpan * 0.38f;
    for (float s : {-1.0f, 1.0f}) {
        const float x = s * bay;
        // Both ends follow their own wing's slope. On the CAMEL the strut foot at x = 3.23 rises
        // by 0.283 for 5 degrees, while the flat upper wing keeps the head at 0.9.
        const float yl = d.lowerY + liftAt(x, d.lowerDihedral), yu = d.upperY + liftAt(x, d.upperDihedral);
        const float zl = lowerZ(d), zu = upperZ(d);
        switch (d.struts) {
        case Struts::Parallel:
            for (float f : {0.6f, -0.6f})
                addBeam(m, Vec3(x, yl, zl + f * halfLower), Vec3(x, yu, zu + f * halfUpper), 0.06f, STRUT);
            // Two thin wires cross in each bay: this one runs from the strut's foot up to the
            // upper wing's centre, the next from the bottom of the fuselage out to the strut's
            // head.
            addBeam(m, Vec3(x, yl, zl), Vec3(s * 0.4f, d.upperY, zu), 0.012f, DARK);
            addBeam(m, Vec3(s * 0.4f, BODY_Y - BODY_H * 0.5f, zl), Vec3(x, yu, zu), 0.012f, DARK);
            break;
        case Struts::V:
            // Both struts share one foot at the middle of the narrow lower wing, set slightly
            // inboard, and spread to 60% of the upper half chord, 0.51 each way on the ALBD3.
            addBeam(m, Vec3(x * 0.96f, yl, zl), Vec3(x, yu, zu + halfUpper * 0.6f), 0.06f, STRUT);
            addBeam(m, Vec3(x * 0.96f, yl, zl), Vec3(x, yu, zu - halfUpper * 0.6f), 0.06f, STRUT);
            break;
        case Struts::N:
            addBeam(m, Vec3(x, yl, zl + halfLower * 0.6f), Vec3(x, yu, zu + halfUpper * 0.6f), 0.06f, STRUT);
            addBeam(m, Vec3(x, yl, zl - halfLower * 0.6f), Vec3(x, yu, zu - halfUpper * 0.6f), 0.06f, STRUT);
            // The diagonal joins the front foot to the rear head.
            addBeam(m, Vec3(x, yl, zl + halfLower * 0.6f), Vec3(x, yu, zu - halfUpper * 0.6f), 0.05f, STRUT);
            break;
        case Struts::I:
            // The plank is as tall as the gap between the outer wings and is centred at z 0.1, the
            // middle wing's position, so it passes through that wing.
            addBox(m, Vec3(x, (yl + yu) * 0.5f, 0.1f), Vec3(0.06f, yu - yl, d.chord * 0.7f), STRUT);
            break;
        }
    }
    // Cabane struts from the fuselage to the upper wing's centre.
    if (d.nose != Nose::Pusher) {
        const float top = BODY_Y + BODY_H * 0.5f;
        for (float s : {-1.0f, 1.0f})
            for (float f : {0.4f, -0.4f})
                addBeam(m, Vec3(s * 0.3f, top, lowerZ(d) + f * halfUpper + 0.2f),
                        Vec3(s * 0.35f, d.upperY, upperZ(d) + f * halfUpper), 0.05f, STRUT);
    } else {
        // The pusher has no fuselage under its upper wing, so struts run from wing to wing on both
        // sides of the nacelle. The outer pair stands at x 1.35, where the tail booms start.
        for (float s : {-1.0f, 1.0f})
            for (float x : {0.55f, 1.35f})
                addBeam(m, Vec3(s * x, d.lowerY, lowerZ(d)), Vec3(s * x, d.upperY, upperZ(d)), 0.06f, STRUT);
    }
}

// Draws the fixed tail surfaces only; the elevator and rudder are separate meshes so that they can
// move.
void tailplane(Mesh& m, const Design& d) {
    addWing(m, Vec3(0, TAIL_Y, TAIL_Z), TAIL_SPAN, TAIL_CHORD, 0.05f, d.top, d.bottom);
    // A comma rudder stands without a fin, and the pusher's rudder sits directly behind the
    // tailplane.
    if (d.commaRudder || d.nose == Nose::Pusher) return;
    const Color fin = d.allied ? d.fuselage : d.fuselage;
    // z1 is the fin's rear edge and equals the rudder's hinge position in makeParts; if they
    // differ, a gap or an overlap appears.
    const float z0 = -3.25f, z1 = -3.98f;
    addQuad(m, Vec3(0, TAIL_Y, z0), Vec3(0, TAIL_Y + 0.62f, z1 + 0.12f), Vec3(0, TAIL_Y + 0.66f, z1),
            Vec3(0, TAIL_Y, z1), fin);
    if (d.roundFuselage) // the Albatros's fin below the tail
        addTriangle(m, Vec3(0, -0.02f, -3.5f), Vec3(0, -0.02f, z1), Vec3(0, -0.28f, z1), fin);
}

// Builds the body from the tail to the nose, without the guns over it. With `detail` false, for
// the second level of detail, round parts get fewer sides and small fittings are left out.
void fuselage(Mesh& m, const Design& d, bool detail) {
    const int seg = detail ? 14 : 8;
    if (d.nose == Nose::Pusher) {
        // A short nacelle with the pilot in front and the engine behind.
        addLoft(m, Vec3(0, 0.0f, -0.9f), Vec2(0.72f, 0.66f), Vec3(0, -0.02f, 0.7f), Vec2(0.68f, 0.62f),
                d.fuselage);
        addLoft(m, Vec3(0, -0.02f, 0.7f), Vec2(0.68f, 0.62f), Vec3(0, -0.1f, 1.45f), Vec2(0.28f, 0.26f),
                d.fuselage);
        addCylinder(m, Vec3(0, 0.0f, -0.9f), Vec3(0, 0.0f, -1.3f), 0.36f, 0.3f, METAL, seg);
        // The shaft ends at z -1.42, just ahead of the pusher's propeller at -1.48.
        addCylinder(m, Vec3(0, 0.0f, -1.3f), Vec3(0, 0.0f, -1.42f), 0.1f, 0.1f, DARK, 8);
        // The four tail booms and the struts that brace them.
        const float z = lowerZ(Design{}) - 0.55f;
        // The booms' start z comes from the default design rather than from `d`: 0.1 - 0.175 -
        // 0.55 = -0.625, just behind the DH2's wings, whose rear edge is at 0.1 - 0.7 = -0.6. A
        // new default stagger would therefore shift the booms.
        for (float s : {-1.0f, 1.0f}) {
            const Vec3 tail(s * 0.42f, TAIL_Y, TAIL_Z + 0.1f),
                tailLow(s * 0.42f, TAIL_Y - 0.05f, TAIL_Z - 0.1f);
            addBeam(m, Vec3(s * 1.35f, d.upperY, z), tail, 0.06f, STRUT);
            addBeam(m, Vec3(s * 1.35f, d.lowerY, z), tailLow, 0.06f, STRUT);
            if (detail)
                addBeam(m, Vec3(s * 1.0f, d.upperY * 0.5f, -2.1f), Vec3(s * 1.0f, d.lowerY * 0.3f, -2.1f),
                        0.04f, STRUT);
        }
        if (detail) addBeam(m, Vec3(0, 0.18f, 1.2f), Vec3(0, 0.16f, 1.7f), 0.07f, GUNMETAL);
        // The pusher is complete here; what follows assumes a fuselage with an engine in front.
        return;
    }
    // The cockpit opening lies 0.004 above this height, because two faces in the same plane would
    // flicker against each other.
    const float top = BODY_Y + BODY_H * 0.5f;
    if (d.roundFuselage) {
        // The cylinders meet at BODY_MID with radius 0.42, and the spinner nose starts with the
        // same radius at z 0.8, so the skin runs on without a step.
        addCylinder(m, Vec3(0, 0.1f, BODY_TAIL), Vec3(0, BODY_Y, BODY_MID), 0.08f, 0.42f, d.fuselage, seg);
        addCylinder(m, Vec3(0, BODY_Y, BODY_MID), Vec3(0, BODY_Y, 0.8f), 0.42f, 0.42f, d.fuselage, seg);
    } else {
        addLoft(m, Vec3(0, BODY_Y, BODY_MID), Vec2(BODY_W, BODY_H), Vec3(0, BODY_Y, BODY_FRONT),
                Vec2(BODY_W, BODY_H), d.fuselage);
        // The tail section narrows to 0.1 by 0.14. fuselageMarkings repeats half that width as
        // 0.05 and must follow a change here.
        addLoft(m, Vec3(0, 0.12f, BODY_TAIL), Vec2(0.1f, 0.14f), Vec3(0, BODY_Y, BODY_MID),
                Vec2(BODY_W, BODY_H), d.fuselage);
    }
    // The cockpit opening with its leather rim.
    addQuad(m, Vec3(-0.26f, top + 0.004f, 0.0f), Vec3(0.26f, top + 0.004f, 0.0f),
            Vec3(0.26f, top + 0.004f, -0.7f), Vec3(-0.26f, top + 0.004f, -0.7f), DARK);
    if (detail) {
        addBox(m, Vec3(0, top + 0.03f, 0.02f), Vec3(0.56f, 0.06f, 0.05f), LEATHER);
        addBox(m, Vec3(0, top + 0.03f, -0.72f), Vec3(0.56f, 0.06f, 0.05f), LEATHER);
    }
    switch (d.nose) {
    case Nose::Rotary:
        // The cowl starts 0.05 inside the fuselage so that no gap shows at the joint. The dark
        // disc lies 0.005 ahead of its front face.
        addCylinder(m, Vec3(0, BODY_Y, BODY_FRONT - 0.05f), Vec3(0, BODY_Y, 1.15f), 0.46f, 0.44f, d.cowl,
                    seg + 4);
        addDisc(m, Vec3(0, BODY_Y, 1.155f), fwd, 0.3f, DARK, seg);
        if (detail)
            for (int i = 0; i < 9; ++i) {
                // Nine engine cylinders, 40 degrees apart on a ring of radius 0.2, which keeps
                // them on the dark disc of radius 0.3.
                const float a = 6.2831853f * i / 9.0f;
                addBox(m, Vec3(0.2f * std::cos(a), BODY_Y + 0.2f * std::sin(a), 1.13f),
                       Vec3(0.08f, 0.08f, 0.06f), GUNMETAL);
            }
        break;
    case Nose::Radiator: {
        // The strut kind tells the two radiator types apart: the FOKD7 with N struts gets the
        // taller front, the SE5A the lower one.
        const float h = d.struts == Struts::N ? 0.66f : 0.6f;
        addLoft(m, Vec3(0, BODY_Y, BODY_FRONT), Vec2(BODY_W, BODY_H), Vec3(0, BODY_Y + 0.02f, 1.25f),
                Vec2(0.7f, h), d.cowl);
        // The grille is drawn in steps of 0.006 towards the viewer: cowl front at 1.25, dark panel
        // at 1.256, metal bars centred at 1.262. The panel uses 90% of the height, leaving a rim
        // of cowl.
        addQuad(m, Vec3(-0.33f, BODY_Y + 0.02f - h * 0.45f, 1.256f),
                Vec3(-0.33f, BODY_Y + 0.02f + h * 0.45f, 1.256f),
                Vec3(0.33f, BODY_Y + 0.02f + h * 0.45f, 1.256f),
                Vec3(0.33f, BODY_Y + 0.02f - h * 0.45f, 1.256f), Color(0.2f, 0.2f, 0.2f, 1));
        if (detail) {
            for (int i = -3; i <= 3; ++i)
                addBox(m, Vec3(i * 0.09f, BODY_Y + 0.02f, 1.262f), Vec3(0.02f, h * 0.88f, 0.015f), METAL);
            // Exhaust pipes along the sides.
            addCylinder(m, Vec3(-0.42f, BODY_Y - 0.05f, 0.95f), Vec3(-0.42f, BODY_Y - 0.05f, -1.3f), 0.045f,
                        0.045f, GUNMETAL, 6);
            addCylinder(m, Vec3(0.42f, BODY_Y - 0.05f, 0.95f), Vec3(0.42f, BODY_Y - 0.05f, -1.3f), 0.045f,
                        0.045f, GUNMETAL, 6);
        }
        break;
    }
    case Nose::Spinner:
        // The cone narrows from 0.42 to 0.05, and the propeller sits inside it at z 0.92, where
        // the radius is still about 0.35; the blades reach out to 0.95.
        addCylinder(m, Vec3(0, BODY_Y, 0.8f), Vec3(0, BODY_Y, 1.45f), 0.42f, 0.05f, d.cowl, seg);
        // The cylinder heads of the inline engine stand out of the nose's top.
        for (int i = 0; i < 6; ++i)
            addBox(m, Vec3(0.0f, 0.42f, 0.7f - i * 0.13f), Vec3(0.14f, 0.12f, 0.1f), GUNMETAL);
        break;
    case Nose::Pusher:
        // Not reached, since the pusher returned above; it completes the list of cases.
        break;
    }
    // Guns over the nose, in front of the pilot (also drawn in the cockpit view).
    if (d.hump)
        addLoft(m, Vec3(0, top, -0.05f), Vec2(0.5f, 0.06f), Vec3(0, top + 0.1f, 0.45f), Vec2(0.46f, 0.24f),
                d.fuselage);
    if (d.wingGun && detail)
        addBeam(m, Vec3(0, d.upperY + 0.12f, 0.0f), Vec3(0, d.upperY + 0.12f, 1.0f), 0.07f, GUNMETAL);
}

// Used for the outside body and again for the cockpit mesh, where a negative `lift` lowers the
// guns with the nose top. Without a hump they lie at 0.26 + 0.05 = 0.31, with one at 0.46.
void guns(Mesh& m, const Design& d, float lift = 0.0f) {
    // The pusher's gun is part of its nacelle in fuselage().
    if (d.nose == Nose::Pusher) return;
    const float top = BODY_Y + BODY_H * 0.5f + (d.hump ? 0.2f : 0.05f) + lift;
    const float xs[2] = {-0.13f, 0.13f};
    for (int i = 0; i < (d.twinGuns ? 2 : 1); ++i)
        addBeam(m, Vec3(d.twinGuns ? xs[i] : 0.0f, top, 0.0f), Vec3(d.twinGuns ? xs[i] : 0.0f, top, 0.85f),
                0.085f, GUNMETAL);
}

void fuselageMarkings(Mesh& m, const Design& d) {
    // The nacelle has no rear fuselage to carry a marking.
    if (d.nose == Nose::Pusher) return;
    // Half-width of the rear fuselage where the marking sits (it tapers towards the tail).
    const float z = -2.4f;
    // How far along the taper the marking lies: (-2.4 + 1) / (-4 + 1) = 0.467. The square fuselage
    // is then 0.39 - 0.34 x 0.467 = 0.231 wide on each side, the round one 0.261. The tail figures
    // here copy the shapes in fuselage().
    const float t = (z - BODY_MID) / (BODY_TAIL - BODY_MID);
    const float halfW =
        (d.roundFuselage ? 0.42f + (0.08f - 0.42f) * t : BODY_W * 0.5f + (0.05f - BODY_W * 0.5f) * t);
    const float y = BODY_Y + (0.12f - BODY_Y) * t;
    for (float s : {-1.0f, 1.0f}) {
        // The extra 0.01 lifts the marking off the skin.
        const Vec3 at(s * (halfW + 0.01f), y, z), n(s, 0, 0);
        if (d.allied)
            addRoundel(m, at, n, 0.26f);
        else
            addCross(m, at, n, up, 0.5f);
    }
}

void undercarriage(Mesh& m, const Design& d, bool detail) {
    const float bottom = d.nose == Nose::Pusher ? -0.33f : BODY_Y - BODY_H * 0.5f;
    // The same axle height and z as the wheel colliders in VkAircraftTemplate.cpp; if only one is
    // moved, the drawn wheels no longer match the contact with the ground.
    const float axleY = -0.55f, axleZ = 0.3f;
    for (float s : {-1.0f, 1.0f}) {
        addCylinder(m, Vec3(s * 0.44f, axleY, axleZ), Vec3(s * 0.58f, axleY, axleZ), 0.27f, 0.27f, TYRE,
                    detail ? 14 : 8);
        if (detail) addDisc(m, Vec3(s * 0.585f, axleY, axleZ), Vec3(s, 0, 0), 0.17f, LINEN, 10);
        addBeam(m, Vec3(s * 0.3f, bottom, 0.65f), Vec3(s * 0.42f, axleY, axleZ), 0.05f, STRUT);
        addBeam(m, Vec3(s * 0.3f, bottom, -0.1f), Vec3(s * 0.42f, axleY, axleZ), 0.05f, STRUT);
    }
    addBeam(m, Vec3(-0.45f, axleY, axleZ), Vec3(0.45f, axleY, axleZ), 0.04f, DARK);
    // The tail skid, which ends near the skid collider at y -0.3, z -3.8.
    addBeam(m, Vec3(0, -0.05f, -3.7f), Vec3(0, -0.38f, -3.85f), 0.05f, STRUT);
}

/// A surface hanging behind its hinge (local z = 0) towards -z.
void controlSurface(Mesh& m, float span, float chord, Color top, Color bottom) {
    // The wing is centred half a chord behind the origin, which puts its front edge on the hinge
    // line.
    addWing(m, Vec3(0, 0, -chord * 0.5f), span, chord, 0.04f, top, bottom);
}

// Modelled about the hinge at the origin with the blade towards -z, and marked on both sides. It
// serves the moving rudder and is also merged into the second level of detail.
void rudderSurface(Mesh& m, const Design& d) {
    const float y0 = -0.22f, y1 = d.commaRudder ? 0.85f : 0.72f, chord = d.commaRudder ? 0.62f : 0.45f;
    const Color base = d.allied ? d.fuselage : (d.commaRudder ? Color(0.93f, 0.93f, 0.90f, 1) : d.fuselage);
    if (d.commaRudder) {
        // The comma: a rounded blade in front of and above the hinge.
        const int n = 12;
        // With a chord of 0.62 the centre is 0.217 behind the hinge and the blade reaches 0.384
        // each way, so its front edge stands 0.167 ahead of the hinge.
        const Vec3 c(0, (y0 + y1) * 0.5f, -chord * 0.35f);
        for (int i = 0; i < n; ++i) {
            const float a0 = 6.2831853f * i / n, a1 = 6.2831853f * (i + 1) / n;
            const float ry = (y1 - y0) * 0.5f, rz = chord * 0.62f;
            addTriangle(m, c, c + Vec3(0, ry * std::sin(a0), rz * std::cos(a0)),
                        c + Vec3(0, ry * std::sin(a1), rz * std::cos(a1)), base);
        }
    } else {
        addQuad(m, Vec3(0, y0, 0), Vec3(0, y1, 0), Vec3(0, y1 - 0.1f, -chord), Vec3(0, y0 + 0.05f, -chord),
                base);
    }
    const float mid = (y0 + y1) * 0.5f;
    for (float s : {-1.0f, 1.0f}) {
        const Vec3 n(s, 0, 0);
        if (d.allied) {
            // Blue, white and red bands from the hinge backwards.
            const Color bands[3] = {Color(0.10f, 0.16f, 0.45f, 1), Color(0.92f, 0.92f, 0.90f, 1),
                                    Color(0.72f, 0.08f, 0.07f, 1)};
            for (int i = 0; i < 3; ++i) {
                // Each band takes a third of the chord, 0.15 of 0.45. The bands lie 0.01 to either
                // side of the blade so that they show over its base colour.
                const float za = -chord * i / 3.0f, zb = -chord * (i + 1) / 3.0f;
                addQuad(m, Vec3(s * 0.01f, y0 + 0.03f, za), Vec3(s * 0.01f, y1 - 0.05f, za),
                        Vec3(s * 0.01f, y1 - 0.05f, zb), Vec3(s * 0.01f, y0 + 0.03f, zb), bands[i]);
            }
        } else {
            // The smaller of chord and height sets the size, so the cross fits both: 0.62 x 0.85 =
            // 0.527 on a comma rudder.
            addCross(m, Vec3(0, mid, -chord * 0.45f), n, up, std::min(chord, y1 - y0) * 0.85f);
        }
    }
}

// The head box encloses the eye point, so a view from that eye would be inside it. That is why the
// figure is a separate mesh on its own object.
void pilotFigure(Mesh& m, Vec3 eye) {
    addBox(m, eye + Vec3(0, 0.06f, -0.05f), Vec3(0.2f, 0.24f, 0.22f), LEATHER);
    addBox(m, eye + Vec3(0, 0.07f, 0.07f), Vec3(0.21f, 0.05f, 0.04f), Color(0.55f, 0.6f, 0.62f, 1));
    addBox(m, eye + Vec3(0, -0.16f, -0.08f), Vec3(0.44f, 0.22f, 0.26f), Color(0.30f, 0.24f, 0.16f, 1));
}

/// A round instrument on the panel, facing the pilot: a black bezel, a cream face with twelve
/// ticks and a needle set at `needleDeg` (clockwise from twelve o'clock).
void dial(Mesh& m, Vec3 centre, float radius, float needleDeg) {
    const Vec3 toPilot = -fwd;
    const Color bezel(0.08f, 0.08f, 0.07f, 1), face(0.92f, 0.9f, 0.82f, 1), ink(0.1f, 0.09f, 0.08f, 1);
    // The layers step towards the pilot: bezel, face at 0.002, ticks at 0.004 and needle at 0.005.
    // In one plane they would flicker.
    addDisc(m, centre, toPilot, radius, bezel, 24);
    addDisc(m, centre - fwd * 0.002f, toPilot, radius * 0.84f, face, 24);
    const Vec3 front = centre - fwd * 0.004f;
    for (int i = 0; i < 12; ++i) {
        const float a = glm::radians(30.0f * i);
        const Vec3 dir(std::sin(a), std::cos(a), 0.0f);
        // The ticks end at 0.8 of the radius, inside the face's edge at 0.84.
        addBeam(m, front + dir * radius * 0.62f, front + dir * radius * 0.8f, radius * 0.06f, ink);
    }
    const float a = glm::radians(needleDeg);
    addBeam(m, front - fwd * 0.001f, front - fwd * 0.001f + Vec3(std::sin(a), std::cos(a), 0) * radius * 0.7f,
            radius * 0.08f, Color(0.75f, 0.1f, 0.05f, 1));
}

// The dials' plane in front of the eye, and the panel board just behind it.
constexpr float DIAL_AHEAD = 0.425f, BOARD_AHEAD = 0.45f;

// Builds what the pilot sees from `eye`: the board with its dials, the side rims and, except on
// the pusher, the nose top and guns ahead.
void cockpitInterior(Mesh& m, const Design& d, Vec3 eye) {
    // The nose top and the guns sit below the pilot's eye, so the view along the guns (the sight
    // line) stays clear; the instrument board rises a little above the nose top to carry the dials.
    const float authoredTop = d.nose == Nose::Pusher ? 0.3f : BODY_Y + BODY_H * 0.5f;
    // At least 0.1 below the eye. With an eye height of 0.24 the top drops from 0.26 to 0.14, a
    // shift of -0.12, and guns without a hump go from 0.31 to 0.19.
    const float top = std::min(authoredTop, eye.y - 0.1f);
    // The board is 0.04 thick, so its near face is 0.43 ahead of the eye; the dials at 0.425 stand
    // 0.005 in front of it.
    const float z = eye.z + BOARD_AHEAD;
    const std::array<VkCockpitDial, 3> dials = vkCockpitDials(eye);
    float boardTop = top;
    // For an eye height of 0.24 the dial centres are at 0.134 with radius 0.026, so the board
    // rises to 0.172 instead of stopping at 0.14.
    for (const VkCockpitDial& dl : dials) boardTop = std::max(boardTop, dl.centre.y + dl.radius * 1.45f);
    const float boardBottom = top - 0.24f;
    addBox(m, Vec3(0, (boardTop + boardBottom) * 0.5f, z), Vec3(0.62f, boardTop - boardBottom, 0.04f), WOOD);
    // Fixed readings: the needles are part of the mesh and do not follow the flight.
    const float needles[3] = {140.0f, 30.0f, 250.0f};
    for (int i = 0; i < 3; ++i) dial(m, dials[i].centre, dials[i].radius, needles[i]);
    addBox(m, Vec3(-0.32f, top - 0.05f, eye.z + 0.1f), Vec3(0.04f, 0.12f, 0.9f), LEATHER);
    addBox(m, Vec3(0.32f, top - 0.05f, eye.z + 0.1f), Vec3(0.04f, 0.12f, 0.9f), LEATHER);
    if (d.nose != Nose::Pusher) {
        // The top of the nose ahead, seen over the guns.
        addBox(m, Vec3(0, top - 0.02f, (z + 0.95f) * 0.5f + 0.1f), Vec3(0.7f, 0.04f, 0.95f - z + 0.2f),
               d.fuselage);
        // The guns move down by as much as the nose top, so they keep their height above it. The
        // shift is zero or negative, because `top` never exceeds authoredTop.
        guns(m, d, top - authoredTop);
    }
}

// The coarsest level: plain boxes in the same wing positions, without markings or dihedral. The
// tail is included because the moving surfaces hang under Lod1.
void lod3Mesh(Mesh& m, const Design& d) {
    if (d.nose == Nose::Pusher) {
        addBox(m, Vec3(0, 0, 0.2f), Vec3(0.7f, 0.65f, 2.2f), d.fuselage);
        for (float s : {-1.0f, 1.0f})
            addBox(m, Vec3(s * 0.9f, TAIL_Y, -2.2f), Vec3(0.06f, 0.06f, 3.0f), STRUT);
    } else {
        addBox(m, Vec3(0, BODY_Y, -1.4f), Vec3(0.6f, 0.5f, 5.2f), d.fuselage);
        addBox(m, Vec3(0, BODY_Y, 1.0f), Vec3(0.8f, 0.8f, 0.4f), d.cowl);
    }
    addBox(m, Vec3(0, d.upperY, upperZ(d)), Vec3(d.span, 0.1f, d.chord), d.top);
    if (d.planform != Planform::Monoplane)
        addBox(m, Vec3(0, d.lowerY, lowerZ(d)), Vec3(d.lowerSpan, 0.1f, d.lowerChord), d.top);
    if (d.planform == Planform::Triplane)
        addBox(m, Vec3(0, (d.upperY + d.lowerY) * 0.5f, 0.1f), Vec3(d.span * 0.9f, 0.1f, d.chord), d.top);
    addBox(m, Vec3(0, TAIL_Y, -3.8f), Vec3(TAIL_SPAN, 0.06f, 0.8f), d.top);
    addBox(m, Vec3(0, TAIL_Y + 0.35f, -3.95f), Vec3(0.06f, 0.7f, 0.6f),
           d.allied ? d.fuselage : Color(0.9f, 0.9f, 0.9f, 1));
}

// Builds the meshes and pivot points of one type. `eye` affects just the cockpit and the pilot;
// the rest follows from the design.
Parts makeParts(std::string_view type, Vec3 eye) {
    const Design d = designOf(type);
    Parts p;
    auto mesh = [] { return std::make_shared<Mesh>(); };
    p.airframe = mesh();
    wings(*p.airframe, d);
    interplaneStruts(*p.airframe, d);
    tailplane(*p.airframe, d);

    p.body = mesh();
    fuselage(*p.body, d, true);
    guns(*p.body, d);
    fuselageMarkings(*p.body, d);
    undercarriage(*p.body, d, true);

    p.cockpit = mesh();
    cockpitInterior(*p.cockpit, d, eye);
    p.pilot = mesh();
    pilotFigure(*p.pilot, eye);

    // The propeller clears the nose it belongs to: 1.22 against the rotary's front at 1.155, and
    // 1.33 against the radiator bars at 1.262. On the spinner it sits within the cone, and on the
    // pusher behind the engine.
    p.propAt = d.nose == Nose::Pusher     ? Vec3(0, 0.0f, -1.48f)
               : d.nose == Nose::Spinner  ? Vec3(0, BODY_Y, 0.92f)
               : d.nose == Nose::Radiator ? Vec3(0, BODY_Y + 0.02f, 1.33f)
                                          : Vec3(0, BODY_Y, 1.22f);
    p.prop = mesh();
    addBox(*p.prop, Vec3(0), Vec3(PROP_RADIUS * 2.0f, 0.17f, 0.05f), WOOD);
    addCylinder(*p.prop, Vec3(0, 0, -0.06f), Vec3(0, 0, 0.08f), 0.09f, 0.07f, GUNMETAL, 10);
    p.disc = mesh();
    // Two blurred sectors of the turning blade and the hub.
    for (float base : {0.0f, 3.14159265f})
        for (int i = 0; i < 6; ++i) {
            // Each sector spans 0.35 radians to either side of the x axis, 40 degrees in all,
            // split into six triangles so that its outer edge looks curved.
            const float a0 = base - 0.35f + 0.7f * i / 6.0f, a1 = base - 0.35f + 0.7f * (i + 1) / 6.0f;
            addTriangle(*p.disc, Vec3(0), Vec3(PROP_RADIUS * std::cos(a1), PROP_RADIUS * std::sin(a1), 0),
                        Vec3(PROP_RADIUS * std::cos(a0), PROP_RADIUS * std::sin(a0), 0),
                        Color(0.32f, 0.27f, 0.22f, 1));
        }
    addCylinder(*p.disc, Vec3(0, 0, -0.06f), Vec3(0, 0, 0.08f), 0.09f, 0.07f, GUNMETAL, 10);

    p.elevatorAt = Vec3(0, TAIL_Y, TAIL_Z - TAIL_CHORD * 0.5f);
    p.elevator = mesh();
    controlSurface(*p.elevator, TAIL_SPAN * 0.96f, 0.38f, d.top, d.bottom);
    // Without a fin the pusher's rudder hinges at the tailplane's rear edge, -3.895; on the others
    // the hinge is at the fin's rear edge.
    p.rudderAt =
        d.nose == Nose::Pusher ? Vec3(0, TAIL_Y, TAIL_Z - TAIL_CHORD * 0.5f) : Vec3(0, TAIL_Y, -3.98f);
    p.rudder = mesh();
    rudderSurface(*p.rudder, d);

    // On a span of 8.1 the aileron is 1.944 long and centred at 2.916, so it covers x 1.944 to
    // 3.888 and stops short of the tip at 4.05.
    const float aileronSpan = d.span * 0.24f;
    const float xu = d.span * 0.36f, xl = d.lowerSpan * 0.36f;
    // The hinge is 47% of the chord behind the wing's centre, just inside the rear edge at 50%, so
    // no slit shows. The aileron itself is flat and is placed at the sloping wing's height at its
    // middle.
    p.aileronAt[0] = Vec3(-xu, d.upperY + liftAt(xu, d.upperDihedral), upperZ(d) - d.chord * 0.47f);
    p.aileronAt[2] = Vec3(xu, p.aileronAt[0].y, p.aileronAt[0].z);
    p.aileronAt[1] = Vec3(-xl, d.lowerY + liftAt(xl, d.lowerDihedral), lowerZ(d) - d.lowerChord * 0.47f);
    p.aileronAt[3] = Vec3(xl, p.aileronAt[1].y, p.aileronAt[1].z);
    p.aileronUpper = mesh();
    controlSurface(*p.aileronUpper, aileronSpan, 0.34f, d.top, d.bottom);
    p.aileronLower = mesh();
    controlSurface(*p.aileronLower, d.lowerSpan * 0.24f, 0.3f, d.top, d.bottom);
    // Triplanes and monoplanes get no lower ailerons whatever their row says.
    p.lowerAilerons = d.lowerAilerons && d.planform == Planform::Biplane;

    // The middle level leaves out struts, guns, undercarriage, cockpit and pilot.
    p.lod2 = mesh();
    wings(*p.lod2, d);
    tailplane(*p.lod2, d);
    fuselage(*p.lod2, d, false);
    fuselageMarkings(*p.lod2, d);
    Mesh elevator, rudder;
    controlSurface(elevator, TAIL_SPAN * 0.96f, 0.38f, d.top, d.bottom);
    rudderSurface(rudder, d);
    // Elevator and rudder are merged in their neutral position, so this level is a single mesh and
    // its control surfaces do not move.
    p.lod2->append(elevator, p.elevatorAt);
    p.lod2->append(rudder, p.rudderAt);
    p.lod3 = mesh();
    lod3Mesh(*p.lod3, d);

    // Runs after the last geometry is added, so the bounds cover the finished meshes. A mesh added
    // to Parts must join this list.
    for (auto* m : {&p.airframe, &p.body, &p.cockpit, &p.pilot, &p.prop, &p.disc, &p.elevator, &p.rudder,
                    &p.aileronUpper, &p.aileronLower, &p.lod2, &p.lod3}) {
        (*m)->recalculateBounds();
        (*m)->markChanged();
    }
    return p;
}

// The cache key is the type alone: `eye` counts on the first call for a type, and later calls get
// those meshes whatever eye they pass. Callers must therefore use one eye position per type.
const Parts& partsOf(std::string_view type, Vec3 eye) {
    // std::less<> lets find() take the string_view without building a string. Map entries do not
    // move when others are added, so returned references stay valid.
    static std::map<std::string, Parts, std::less<>> cache;
    auto it = cache.find(type);
    if (it == cache.end()) it = cache.emplace(std::string(type), makeParts(type, eye)).first;
    return it->second;
}

// Reuses a child of that name, such as the empty ones made by buildVkAircraft, and moves it under
// `parent`; otherwise it creates one.
GameObject& childOf(GameObject& root, const char* name, GameObject& parent) {
    GameObject* o = root.findChild(name);
    if (!o) o = &root.scene().createObject(name, &parent.transform());
    o->transform().setParent(&parent.transform(), false);
    return *o;
}

// The meshes carry their colours, so one kind of material serves for the parts.
void draw(GameObject& o, const std::shared_ptr<Mesh>& mesh) {
    o.addComponent<engine::MeshRenderer>(mesh, vertexColored());
}

void sound(GameObject& root, const char* name, const char* clip, bool loop, bool playing, float volume) {
    GameObject& o = root.scene().createObject(name, &root.transform());
    auto& src = o.addComponent<engine::AudioSource>(clip, loop, volume);
    src.playOnAwake = playing;
}

// Sets the values the effects share; burst, blend, speed and spread are left to the caller. The
// limit of 200 exceeds what the effects here need: the smoke, the largest, holds about 25 x 4 =
// 100 particles at once.
engine::ParticleSystem& effect(GameObject& o, Color start, Color end, float rate, float life, float size0,
                               float size1) {
    auto& ps = o.addComponent<engine::ParticleSystem>();
    ps.startColor = start;
    ps.endColor = end;
    ps.emissionRate = rate;
    ps.startLifetime = life;
    ps.startSize = size0;
    ps.endSize = size1;
    ps.maxParticles = 200;
    return ps;
}

} // namespace

// An unknown type counts as allied, because it gets the Pup's design.
bool vkAircraftIsAllied(std::string_view type) {
    return designOf(type).allied;
}

const engine::Template& vkAircraftExplosionTemplate() {
    static const engine::Template t{
        "AircraftExplosion", [](GameObject& root) {
            // The emission rate is 0 for both fire and smoke, so their particles come from a
            // single burst of 60 and 40. The smoke lives 2.5 s against 1.2 s and lingers after the
            // fire.
            auto& fire =
                effect(root, Color(1.0f, 0.75f, 0.3f, 1), Color(0.9f, 0.2f, 0.05f, 0), 0, 1.2f, 1.0f, 4.0f);
            fire.blend = engine::ParticleSystem::Blend::Additive;
            fire.burstCount = 60;
            fire.startSpeed = 7;
            fire.spread = 1;
            GameObject& smoke = root.scene().createObject("ExplosionSmoke", &root.transform());
            auto& ps = effect(smoke, Color(0.15f, 0.14f, 0.13f, 0.9f), Color(0.4f, 0.4f, 0.4f, 0), 0, 2.5f,
                              1.5f, 6.0f);
            ps.burstCount = 40;
            ps.startSpeed = 3;
            ps.spread = 1;
            root.addComponent<engine::AudioSource>("explosion", false, 1.0f).playOnAwake = true;
        }};
    return t;
}

// Lod1, Lod2, Lod3, the propeller, the disc and the enemy mark hang under graphicsScale; the
// detailed parts and control surfaces hang under Lod1 and are shown or hidden with it.
void buildVkAircraftVisual(GameObject& root, std::string_view type) {
    GameObject* eyeObject = root.findChild("pilotPosition");
    // Without a pilotPosition child a default eye is used.
    const Vec3 eye = eyeObject ? eyeObject->transform().localPosition() : Vec3(0, 0.24f, -0.3f);
    const Parts& p = partsOf(type, eye);

    GameObject& scale = childOf(root, "graphicsScale", root);
    GameObject& lod1 = childOf(root, "Lod1", scale);
    draw(lod1, p.airframe);
    draw(childOf(root, "Lod2", scale), p.lod2);
    draw(childOf(root, "Lod3", scale), p.lod3);
    draw(childOf(root, "g_body", lod1), p.body);
    draw(childOf(root, "g_cockpit", lod1), p.cockpit);
    draw(childOf(root, "g_pilot", lod1), p.pilot);
    GameObject& prop = childOf(root, "g_prop", scale);
    prop.transform().setLocalPosition(p.propAt);
    prop.transform().setLocalRotation(engine::angleAxis(20.0f, Vec3(0, 0, 1)));
    draw(prop, p.prop);
    GameObject& disc = childOf(root, "g_disc", scale);
    disc.transform().setLocalPosition(p.propAt);
    draw(disc, p.disc);
    // The still propeller shows first. The disc shares its position, so switching between them
    // causes no jump.
    disc.setActive(false);
    // The aircraft starts in the outside view, with the pilot shown and the cockpit hidden.
    childOf(root, "g_cockpit", lod1).setActive(false);
    // A red band round the rear fuselage and a red fin: the scene shows it on an enemy that flies
    // the player's own type, so the two are told apart at a glance.
    static const std::shared_ptr<Mesh> enemyMark = [] {
        auto m = std::make_shared<Mesh>();
        const Color red(0.85f, 0.06f, 0.04f, 1);
        // One mesh serves all types. At z -2.3 a square fuselage is about 0.485 wide and 0.378
        // high, so the band of 0.624 by 0.476 stands clear of it.
        addBox(*m, Vec3(0, BODY_Y, -2.3f), Vec3(BODY_W * 0.8f, BODY_H * 0.85f, 0.45f), red);
        addBox(*m, Vec3(0, TAIL_Y + 0.4f, -3.95f), Vec3(0.09f, 0.55f, 0.55f), red);
        m->recalculateBounds();
        m->markChanged();
        return m;
    }();
    GameObject& mark = childOf(root, "EnemyMark", scale);
    draw(mark, enemyMark);
    mark.setActive(false);

    GameObject& elevator = childOf(root, "ElevatorPivot", lod1);
    elevator.transform().setLocalPosition(p.elevatorAt);
    draw(elevator, p.elevator);
    GameObject& rudder = childOf(root, "RudderPivot", lod1);
    rudder.transform().setLocalPosition(p.rudderAt);
    draw(rudder, p.rudder);
    const char* names[4] = {"UpAileronPivot", "LpAileronPivot", "UsAileronPivot", "LsAileronPivot"};
    for (int i = 0; i < 4; ++i) {
        const bool lower = i == 1 || i == 3;
        // Looked up without creating it, so that the monoplane's missing lower pivots stay
        // missing.
        GameObject* pivot = root.findChild(names[i]);
        if (!pivot) continue;
        pivot->transform().setParent(&lod1.transform(), false);
        pivot->transform().setLocalPosition(p.aileronAt[i]);
        if (!lower)
            draw(*pivot, p.aileronUpper);
        else if (p.lowerAilerons)
            draw(*pivot, p.aileronLower);
    }

    GameObject& tag = childOf(root, "textHolder", root);
    tag.transform().setLocalPosition(Vec3(0, 2.0f, 0));
    // The aircraft fills the tag; the flight's sight overlay draws it in the interface font, which
    // reads better at phone size than the renderer's bitmap font.
    tag.addComponent<engine::TextLabel>("", Color(1, 0.92156863f, 0.015686275f, 1), 1.0f).setEnabled(false);
    tag.setActive(false);

    // The template leaves smoke, fire and wheel dust inactive, so adding the effects here does not
    // show them yet.
    if (GameObject* smoke = root.findChild("smoke")) {
        smoke->transform().setLocalPosition(Vec3(0, 0.1f, -0.6f));
        auto& ps =
            effect(*smoke, Color(0.18f, 0.17f, 0.16f, 0.8f), Color(0.5f, 0.5f, 0.5f, 0), 25, 4, 0.4f, 3.0f);
        ps.startSpeed = 0.5f;
    }
    if (GameObject* fire = root.findChild("fire")) {
        fire->transform().setLocalPosition(Vec3(0, 0.1f, 0.6f));
        auto& ps =
            effect(*fire, Color(1.0f, 0.7f, 0.2f, 1), Color(0.8f, 0.15f, 0.02f, 0), 40, 0.6f, 0.35f, 0.9f);
        // Additive blending brightens what lies behind the flames, whereas the smoke keeps the
        // default blend.
        ps.blend = engine::ParticleSystem::Blend::Additive;
        ps.startSpeed = 1.0f;
    }
    for (const char* name : {"portGearSmoke", "starboardGearSmoke"})
        if (GameObject* dust = root.findChild(name)) {
            auto& ps = effect(*dust, Color(0.62f, 0.55f, 0.42f, 0.6f), Color(0.7f, 0.65f, 0.55f, 0), 15, 1.2f,
                              0.3f, 1.6f);
            ps.startSpeed = 0.6f;
            ps.spread = 0.8f;
        }
    // Needs the type's flight component on the root already; without one the explosion is simply
    // not assigned.
    if (auto* aircraft = root.getComponent<VkAircraft>()) aircraft->explosion = vkAircraftExplosionTemplate();

    sound(root, "engineAudioSource", "engine", true, true, 1.0f);
    sound(root, "gun1AudioSource", "gun1", false, false, 1.0f);
    sound(root, "gun2AudioSource", "gun2", false, false, 1.0f);
    // Fire, wind and overspeed loop from the start at volume 0, so they are heard once their
    // volume is raised. The gun and hit sounds wait to be played.
    sound(root, "fireAudioSource", "fire", true, true, 0.0f);
    sound(root, "windAudioSource", "wind", true, true, 0.0f);
    sound(root, "overspeedAudioSource", "overspeed", true, true, 0.0f);
    sound(root, "hitCanvasAudioSource", "hit_fabric", false, false, 1.0f);
    sound(root, "hitMetalAudioSource", "hit_metal", false, false, 1.0f);
}

std::array<VkCockpitDial, 3> vkCockpitDials(Vec3 eye) {
    // Tangents of the angles from the eye, in a 720-pixel-high 60-degree view (623.5 pixels per
    // unit of tangent): 155 pixels below the centre, one dial 125 pixels to the left and two at 130
    // and 215 to the right, clear of the gun breech in the middle; each shows 38 pixels in radius.
    constexpr float SIDE[3] = {-0.2005f, 0.2085f, 0.3448f};
    // 623.5 is 360 / tan 30 degrees, half the view's height over the tangent of half its angle. So
    // 155 / 623.5 = 0.2486 and 38 / 623.5 = 0.061.
    constexpr float DOWN = 0.2486f, RADIUS = 0.061f;
    std::array<VkCockpitDial, 3> out;
    // Scaling offset and radius by the same distance keeps the angles, so the dials look the same
    // size wherever DIAL_AHEAD puts them. At 0.425 the first centre is (-0.085, -0.106, 0.425)
    // from the eye, with radius 0.026.
    for (int i = 0; i < 3; ++i) out[i] = {eye + Vec3(SIDE[i], -DOWN, 1.0f) * DIAL_AHEAD, RADIUS * DIAL_AHEAD};
    return out;
}
