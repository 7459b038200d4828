#pragma once

#include "engine/core/Math.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"

/// Builders of simple solids that the authored models are made of. Every face's normal follows its
/// corner order (cross(b - a, c - a)), so the models are drawn with double-sided materials and
/// light correctly from either side. Units are world units; nothing here depends on a type.
namespace meshkit {

using engine::Color;
using engine::Mesh;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

void addTriangle(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Color color);
void addQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color);
/// A box of `size` centred on `center`, turned by `rotation`.
void addBox(Mesh& m, Vec3 center, Vec3 size, Color color, Quat rotation = Quat(1, 0, 0, 0));
/// A four-sided tube from a rectangle (width in x, height in y) centred on `back` to one centred on
/// `front`, both square to z: fuselages, noses and nacelles. Closed at both ends.
void addLoft(Mesh& m, Vec3 back, Vec2 backSize, Vec3 front, Vec2 frontSize, Color color);
/// A cone or cylinder from `from` (radius r0) to `to` (radius r1), closed at both ends.
void addCylinder(Mesh& m, Vec3 from, Vec3 to, float r0, float r1, Color color, int segments = 16);
/// A flat disc facing `normal`.
void addDisc(Mesh& m, Vec3 center, Vec3 normal, float radius, Color color, int segments = 20);
/// A flat slab between two points of its centre line (struts, booms, spars), `width` square.
void addBeam(Mesh& m, Vec3 from, Vec3 to, float width, Color color);
/// A wing panel: `span` in x centred on `center`, `chord` in z, thin in y, with its outer end
/// raised by `dihedralDeg`; the top and bottom in their own colours.
void addWing(Mesh& m, Vec3 center, float span, float chord, float thickness, Color top, Color bottom,
             float dihedralDeg = 0.0f);
/// A circular roundel (blue, white, red from the outside) lying on a surface facing `normal`.
void addRoundel(Mesh& m, Vec3 center, Vec3 normal, float radius);
/// A black cross with a white border on a surface facing `normal`; `up` lies in the surface and
/// gives the direction of one arm.
void addCross(Mesh& m, Vec3 center, Vec3 normal, Vec3 up, float size);

/// The double-sided, vertex-coloured material the models share.
std::shared_ptr<engine::Material> vertexColored();

} // namespace meshkit
