// GLSL 3.30 sources of the renderer's three programs: the lit/unlit scene with instancing, the
// sky gradient, and the interface quads with rounded corners and glyph coverage.
#pragma once

namespace engine::render::gl {

// Attribute locations shared with the vertex layouts set up in GlRenderer.cpp.
constexpr unsigned kAttrPosition = 0;
// These numbers repeat the location literals in kSceneVertex, so a change here needs the same
// change there. kUiVertex uses locations 0 to 3 for a layout of its own.
constexpr unsigned kAttrNormal = 1;
constexpr unsigned kAttrColor = 2;
constexpr unsigned kAttrUv = 3;
constexpr unsigned kAttrModel = 4;  // 4 to 7: the instance's model matrix columns
constexpr unsigned kAttrTint = 8;

// Normals must shrink along an axis by the factor positions grow: with a column of length 2, n.x /
// 4 * 2 gives n.x / 2. This holds only while the model's columns are perpendicular, so a sheared
// matrix would tilt the normals. The 1e-8 floor avoids dividing by zero for a collapsed axis.
// vNormal is not unit length here; kSceneFragment normalises it.
constexpr const char* kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iTint;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Inverse-transpose of a rotation times a scale, without inverting: divide by the
    // squared axis lengths, so squashed primitives keep correct normals.
    mat3 m = mat3(model);
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vNormal = m * (aNormal / max(s2, vec3(1e-8)));
    vWorld = world.xyz;
    vColor = aColor * iTint;
    vUv = aUv;
    gl_Position = uViewProj * world;
}
)";

// uSunDir points the way the light travels, hence the minus sign. Back faces flip the normal, so
// both sides of a surface can be lit. Fog comes last and so also tints unlit and emissive colours:
// with uFogRange (10, 50), a distance of 30 gives f = 0.5. Alpha is left out of both steps.
constexpr const char* kSceneFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
uniform vec4 uColor;
uniform float uEmissive;
uniform int uLit;
uniform int uFog;
uniform int uHasTexture;
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 outColor;
void main() {
    vec4 base = uColor * vColor;
    if (uHasTexture == 1) {
        base *= texture(uTexture, vUv);
    }
    vec3 rgb = base.rgb;
    if (uLit == 1) {
        vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
        float sun = max(dot(n, -uSunDir), 0.0);
        vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
        rgb = mix(rgb * (ambient + uSunColor * sun), rgb, uEmissive);
    }
    if (uFog == 1) {
        float d = distance(vWorld, uCameraPos);
        float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
        rgb = mix(rgb, uFogColor, f);
    }
    outColor = vec4(rgb, base.a);
}
)";

// Vertices 0, 1 and 2 land on (-1, -1), (3, -1) and (-1, 3), computed from gl_VertexID alone, so
// no vertex buffer is read. With z equal to w the sky sits at the far plane.
constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    // One triangle covering the screen.
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The pixel is unprojected at the far plane and the camera position subtracted to get a
// world-space ray. A ray.y of 0.3 gives t = 0.5, and from 0.6 upwards the colour is all uTop.
constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec4 uTop;
uniform vec4 uHorizon;
out vec4 outColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 ray = normalize(far.xyz / far.w - uCameraPos);
    // Below the horizon stays horizon-coloured: the slab floats in haze.
    float t = smoothstep(0.0, 0.6, ray.y);
    outColor = mix(uHorizon, uTop, t);
}
)";

// Positions are pixels with y running down: y = 0 maps to clip y 1, or to -1 when uFlip is -1.
constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec4 aPosUv;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec4 aRect;
layout(location = 3) in vec4 aParams;
uniform vec2 uViewport;
uniform float uFlip;  // -1 for offscreen targets, which are drawn upside down
out vec2 vPixel;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vRect;
flat out vec4 vParams;
void main() {
    vPixel = aPosUv.xy;
    vUv = aPosUv.zw;
    vColor = aColor;
    vRect = aRect;
    vParams = aParams;
    gl_Position = vec4(aPosUv.x / uViewport.x * 2.0 - 1.0,
                       uFlip * (1.0 - aPosUv.y / uViewport.y * 2.0), 0.0, 1.0);
}
)";

// d is the signed distance to the rounded rectangle, negative inside. With half width 50 and
// radius 8, a point 50 to the right of the centre has q.x = 8 and d = 0, so a hard edge gives it
// half coverage.
constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vPixel;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vRect;    // centre x, y, half width, half height (pixels)
flat in vec4 vParams;  // corner radius, softness, mode (0 colour texture, 1 coverage), unused
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    vec4 c = vColor;
    vec4 t = texture(uTexture, vUv);
    if (vParams.z > 0.5) {
        c.a *= t.r;
    } else {
        c *= t;
    }
    float radius = vParams.x;
    float soft = vParams.y;
    if (radius > 0.0 || soft > 0.0) {
        vec2 q = abs(vPixel - vRect.xy) - (vRect.zw - vec2(radius));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        c.a *= soft > 0.0 ? 1.0 - smoothstep(-soft * 0.25, soft, d) : clamp(0.5 - d, 0.0, 1.0);
    }
    if (c.a <= 0.002) {
        discard;
    }
    outColor = c;
}
)";

}  // namespace engine::render::gl
