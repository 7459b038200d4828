/*
 * Appends simple coloured shapes to a mesh, so that several calls can build one model. The flat
 * shapes go through addTriangle and addQuad, the larger ones are put together from these, and
 * addBox leaves the work to the mesh itself. Indices are counted from the number of vertices
 * already present, so existing geometry stays untouched.
 */
#include "authoring/MeshKit.hpp"

#include <cmath>

namespace meshkit {

namespace {

constexpr float PI = 3.14159265f;

// Keeps the four vertex arrays equally long, which the index bases rely on, since they are read
// from positions.size() alone.
void push(Mesh& m, Vec3 p, Vec3 n, Color c) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.colors.push_back(c);
    m.uvs.push_back(Vec2(0.5f, 0.5f));
}

// The order of the corners decides the side the normal points to. A triangle without area falls
// back to straight up, where dividing by its length would give NaN.
Vec3 faceNormal(Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    return len > 1e-9f ? n / len : Vec3(0, 1, 0);
}

/// Two unit vectors square to `n` and to each other.
void tangents(Vec3 n, Vec3& t, Vec3& b) {
    // A helper parallel to n would give a zero cross product, so X replaces Y once n is nearly
    // vertical. n must have unit length, or b will not.
    const Vec3 helper = std::abs(n.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    t = glm::normalize(glm::cross(helper, n));
    b = glm::cross(n, t);
}

} // namespace

void addTriangle(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Color color) {
    const Vec3 n = faceNormal(a, b, c);
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    push(m, a, n, color);
    push(m, b, n, color);
    push(m, c, n, color);
    for (std::uint32_t k : {0u, 1u, 2u}) m.indices.push_back(base + k);
}

// Splits along the diagonal a-c. The one normal comes from a, b and c, so d should lie in their
// plane, and corners go round the edge in order.
void addQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color) {
    const Vec3 n = faceNormal(a, b, c);
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    push(m, a, n, color);
    push(m, b, n, color);
    push(m, c, n, color);
    push(m, d, n, color);
    for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + k);
}

void addBox(Mesh& m, Vec3 center, Vec3 size, Color color, Quat rotation) {
    m.appendBox(center, size, color, rotation);
}

// Both ends are rectangles square to Z. The sides face outwards when front has the greater z;
// swapping the ends turns them inwards.
void addLoft(Mesh& m, Vec3 back, Vec2 backSize, Vec3 front, Vec2 frontSize, Color color) {
    const Vec2 hb = backSize * 0.5f, hf = frontSize * 0.5f;
    const Vec3 b[4] = {back + Vec3(-hb.x, -hb.y, 0), back + Vec3(hb.x, -hb.y, 0), back + Vec3(hb.x, hb.y, 0),
                       back + Vec3(-hb.x, hb.y, 0)};
    const Vec3 f[4] = {front + Vec3(-hf.x, -hf.y, 0), front + Vec3(hf.x, -hf.y, 0),
                       front + Vec3(hf.x, hf.y, 0), front + Vec3(-hf.x, hf.y, 0)};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        addQuad(m, b[i], b[j], f[j], f[i], color);
    }
    addQuad(m, b[0], b[1], b[2], b[3], color);
    addQuad(m, f[0], f[1], f[2], f[3], color);
}

// A zero radius at one end gives a cone, as addDisc skips that cap. Ends closer than 1e-6 add
// nothing, since no axis can be derived. With 40 segments the sides take 160 vertices and each cap
// 120.
void addCylinder(Mesh& m, Vec3 from, Vec3 to, float r0, float r1, Color color, int segments) {
    const Vec3 axis = to - from;
    const float len = glm::length(axis);
    if (len < 1e-6f) return;
    Vec3 t, b;
    tangents(axis / len, t, b);
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * PI * i / segments, a1 = 2 * PI * (i + 1) / segments;
        const Vec3 d0 = t * std::cos(a0) + b * std::sin(a0), d1 = t * std::cos(a1) + b * std::sin(a1);
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        // Smooth sides: each corner carries its own radial normal.
        push(m, from + d0 * r0, d0, color);
        push(m, from + d1 * r0, d1, color);
        push(m, to + d1 * r1, d1, color);
        push(m, to + d0 * r1, d0, color);
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + k);
    }
    addDisc(m, from, -axis / len, r0, color, segments);
    addDisc(m, to, axis / len, r1, color, segments);
}

void addDisc(Mesh& m, Vec3 center, Vec3 normal, float radius, Color color, int segments) {
    if (radius <= 0.0f) return;
    Vec3 t, b;
    tangents(glm::normalize(normal), t, b);
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * PI * i / segments, a1 = 2 * PI * (i + 1) / segments;
        addTriangle(m, center, center + (t * std::cos(a1) + b * std::sin(a1)) * radius,
                    center + (t * std::cos(a0) + b * std::sin(a0)) * radius, color);
    }
}

// Stretches a box along Z and turns Z onto the axis, so width applies to both cross directions.
void addBeam(Mesh& m, Vec3 from, Vec3 to, float width, Color color) {
    const Vec3 axis = to - from;
    const float len = glm::length(axis);
    if (len < 1e-6f) return;
    const Quat rot = engine::fromToRotation(Vec3(0, 0, 1), axis / len);
    addBox(m, (from + to) * 0.5f, Vec3(width, width, len), color, rot);
}

void addWing(Mesh& m, Vec3 center, float span, float chord, float thickness, Color top, Color bottom,
             float dihedralDeg) {
    const float half = span * 0.5f;
    // Height gained at the tip: a span of 8 at 5 degrees gives 4 * 0.0875 = 0.35.
    const float lift = std::tan(glm::radians(dihedralDeg)) * half;
    const float ht = thickness * 0.5f, hc = chord * 0.5f;
    // Corners of one side, root to tip; the tips are rounded off by shortening the chord a little.
    for (int side : {-1, 1}) {
        const float s = static_cast<float>(side);
        const Vec3 rootLe = center + Vec3(0, 0, hc), rootTe = center + Vec3(0, 0, -hc);
        const Vec3 tipLe = center + Vec3(s * half, lift, hc * 0.85f),
                   tipTe = center + Vec3(s * half, lift, -hc * 0.95f);
        const Vec3 up(0, ht, 0);
        addQuad(m, rootLe + up, tipLe + up, tipTe + up, rootTe + up, top);
        addQuad(m, rootLe - up, rootTe - up, tipTe - up, tipLe - up, bottom);
        addQuad(m, rootLe - up, tipLe - up, tipLe + up, rootLe + up, bottom);
        addQuad(m, rootTe + up, tipTe + up, tipTe - up, rootTe - up, bottom);
        addQuad(m, tipLe - up, tipTe - up, tipTe + up, tipLe + up, bottom);
    }
}

// The discs are stacked 0.004 apart, largest lowest, so each smaller one stays visible. A radius
// of 0.5 gives 0.5, 0.33 and 0.165.
void addRoundel(Mesh& m, Vec3 center, Vec3 normal, float radius) {
    const Vec3 n = glm::normalize(normal);
    addDisc(m, center + n * 0.004f, n, radius, Color(0.10f, 0.16f, 0.45f, 1));
    addDisc(m, center + n * 0.008f, n, radius * 0.66f, Color(0.92f, 0.92f, 0.90f, 1));
    addDisc(m, center + n * 0.012f, n, radius * 0.33f, Color(0.72f, 0.08f, 0.07f, 1));
}

void addCross(Mesh& m, Vec3 center, Vec3 normal, Vec3 up, float size) {
    const Vec3 n = glm::normalize(normal);
    // Removes the part of up that lies along the normal. The two must not be parallel, as nothing
    // would be left to normalise.
    const Vec3 u = glm::normalize(up - n * glm::dot(up, n));
    const Vec3 r = glm::cross(n, u);
    auto rect = [&](Vec3 c, float halfU, float halfR, float lift, Color color) {
        const Vec3 o = c + n * lift;
        addQuad(m, o - u * halfU - r * halfR, o + u * halfU - r * halfR, o + u * halfU + r * halfR,
                o - u * halfU + r * halfR, color);
    };
    const Color white(0.93f, 0.93f, 0.90f, 1), black(0.05f, 0.05f, 0.05f, 1);
    // For size 1 the white bars are 1.0 by 0.468 and the black ones 0.86 by 0.26, which leaves a
    // white border all round.
    const float h = size * 0.5f, arm = size * 0.13f;
    rect(center, h, arm * 1.8f, 0.004f, white);
    rect(center, arm * 1.8f, h, 0.004f, white);
    rect(center, h * 0.86f, arm, 0.008f, black);
    rect(center, arm, h * 0.86f, 0.008f, black);
}

// Created on the first call and then shared by all callers, so a change to it shows on every mesh
// that uses it. White leaves the vertex colours unchanged.
std::shared_ptr<engine::Material> vertexColored() {
    static const std::shared_ptr<engine::Material> material = [] {
        auto mat = engine::Material::colored(Color(1));
        mat->doubleSided = true;
        return mat;
    }();
    return material;
}

} // namespace meshkit
