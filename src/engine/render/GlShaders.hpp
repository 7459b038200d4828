/*
 * Holds three vertex and fragment pairs: lit instanced meshes, a full-screen sky, and sprites.
 * Within a pair, each `in` of the fragment stage must match an `out` of the vertex stage by name
 * and type. The mesh and sprite fragments repeat the same fog formula, so change both together or
 * sprites will fade differently from the meshes beside them.
 */
#pragma once

// Shader sources shared by GL 3.3 core and GLES 3.0: the backend puts the matching header line first.

namespace engine::shaders {

// The model matrix arrives per instance as four columns in locations 4 to 7, since an attribute
// holds at most a vec4.
inline constexpr const char* meshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(model) * aNormal;
    vColor = aColor * iColor;
    vUv = aUv;
    gl_Position = uViewProj * world;
}
)";

// Back faces flip the normal, so both sides of a thin surface are lit. `uSunDirection` points the
// way the light travels and must have unit length. With a fog range of 10 to 50, a distance of 30
// gives clearness 0.5; the 0.001 floor prevents division by zero when both ends are equal.
inline constexpr const char* meshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uFogAmount;
uniform float uUnlit;
uniform float uCutout;
void main() {
    vec4 base = texture(uTexture, vUv) * vColor;
    if (uCutout > 0.5 && base.a < 0.5) discard;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -uSunDirection), 0.0);
    vec3 lit = mix(base.rgb * (uAmbient + uSunColor * diffuse), base.rgb, uUnlit);
    float dist = length(vWorld - uCameraPosition);
    float clearness = clamp((uFogRange.y - dist) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    clearness = mix(1.0, clearness, uFogAmount);
    fragColor = vec4(mix(uFogColor, lit, clearness), base.a);
}
)";

// Vertices 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3), one triangle covering the whole screen
// without a vertex buffer.
inline constexpr const char* skyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Subtracting the unprojected near point from the far one leaves only the view direction. Below
// the horizon `up` is 0, giving plain `uHorizon`.
inline constexpr const char* skyFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform float uSunDisc;
void main() {
    vec4 nearPoint = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 farPoint = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    float up = max(dir.y, 0.0);
    vec3 color = mix(uHorizon, uZenith, pow(up, 0.6));
    float toSun = max(dot(dir, uToSun), 0.0);
    color += uSunColor * uSunDisc * (smoothstep(0.9994, 0.9997, toSun) + 0.25 * pow(toSun, 16.0));
    fragColor = vec4(min(color, vec3(1.0)), 1.0);
}
)";

// Positions are already in world space, so sprites from different objects can share a call.
inline constexpr const char* spriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorld = aPosition;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Additive sprites fade to black instead of the fog colour, which would otherwise brighten the
// picture: at clearness 0.25, 0.8 becomes 0.2.
inline constexpr const char* spriteFragment = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uFogAmount;
uniform float uAdditive;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    float dist = length(vWorld - uCameraPosition);
    float clearness = clamp((uFogRange.y - dist) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    clearness = mix(1.0, clearness, uFogAmount);
    vec3 fogged = mix(mix(uFogColor, c.rgb, clearness), c.rgb * clearness, uAdditive);
    fragColor = vec4(fogged, c.a);
}
)";

} // namespace engine::shaders
