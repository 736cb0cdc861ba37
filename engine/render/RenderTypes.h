// Plain data the renderer consumes: resource ids, vertices, materials, the camera and lights,
// and one frame's draw lists. No backend types: the game and the UI kit build these, and the
// GL and null backends read them.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace engine::render {

// Ids with a generation, as everywhere in the engine: a value-initialised id is "none", and
// an id whose resource was destroyed resolves to nothing in the backend.
struct MeshId {
    std::uint32_t Index = 0;
    std::uint32_t Generation = 0;
    explicit operator bool() const { return Generation != 0; }
    friend bool operator==(const MeshId&, const MeshId&) = default;
    friend auto operator<=>(const MeshId&, const MeshId&) = default;
};

struct TextureId {
    std::uint32_t Index = 0;
    std::uint32_t Generation = 0;
    explicit operator bool() const { return Generation != 0; }
    friend bool operator==(const TextureId&, const TextureId&) = default;
    friend auto operator<=>(const TextureId&, const TextureId&) = default;
};

// An offscreen colour target (skin previews and the like); its colour is a texture.
struct RenderTargetId {
    std::uint32_t Index = 0;
    std::uint32_t Generation = 0;
    explicit operator bool() const { return Generation != 0; }
    friend bool operator==(const RenderTargetId&, const RenderTargetId&) = default;
};

struct Vertex {
    glm::vec3 Position{0.0f};
    glm::vec3 Normal{0.0f, 1.0f, 0.0f};
    glm::vec4 Color{1.0f};  // multiplied with the material colour
    glm::vec2 Uv{0.0f};
};

struct MeshData {
    std::vector<Vertex> Vertices;
    std::vector<std::uint32_t> Indices;  // triangles, counter-clockwise seen from outside
    // Object-space bounds for culling; computed from the vertices when left empty (Min > Max).
    glm::vec3 BoundsMin{1.0f};
    glm::vec3 BoundsMax{-1.0f};
};

enum class MeshUsage : std::uint8_t {
    Static,   // uploaded once
    Dynamic,  // re-uploaded now and then (terrain chunks)
};

enum class Shading : std::uint8_t {
    Lit,    // sun + hemisphere ambient + fog
    Unlit,  // colour only (+ fog)
};

enum class Blend : std::uint8_t {
    Opaque,
    Alpha,     // drawn after opaque items, back to front
    Additive,  // sparkles and rings
};

// A material as named parameters. Backends pick a shader from Shading and set the rest.
struct Material {
    Shading Shade = Shading::Lit;
    Blend BlendMode = Blend::Opaque;
    glm::vec4 Color{1.0f};  // base colour (linear 0..1, alpha used by Blend::Alpha)
    TextureId Texture;      // none: white
    float Emissive = 0.0f;  // 0..1: how much of the colour ignores the light
    bool DepthWrite = true;
    bool DepthTest = true;
    bool CullBackFaces = true;
    bool Fog = true;
    friend bool operator==(const Material&, const Material&) = default;
};

// A View with a negative determinant (a mirrored world) is drawn with the winding reversed,
// so back faces stay culled.
struct CameraState {
    glm::mat4 View{1.0f};
    glm::mat4 Projection{1.0f};
    glm::vec3 Position{0.0f};
};

// One warm sun plus a hemisphere ambient and distance fog (art direction: bright low-poly).
struct Lighting {
    glm::vec3 SunDirection{-0.4f, -1.0f, 0.3f};  // direction the light travels
    glm::vec3 SunColor{1.0f, 0.95f, 0.85f};
    glm::vec3 SkyAmbient{0.55f, 0.62f, 0.75f};     // from above
    glm::vec3 GroundAmbient{0.32f, 0.28f, 0.22f};  // bounce from below
    glm::vec3 FogColor{0.75f, 0.85f, 0.95f};
    float FogStart = 40.0f;  // world units from the camera
    float FogEnd = 120.0f;
    // Background gradient drawn behind everything (no sky when both alphas are 0).
    glm::vec4 SkyTop{0.35f, 0.6f, 0.95f, 1.0f};
    glm::vec4 SkyHorizon{0.8f, 0.9f, 1.0f, 1.0f};
};

// One mesh drawn once. Items sharing mesh and material are instanced by the backend.
struct DrawItem {
    MeshId Mesh;
    Material Mat;
    glm::mat4 Model{1.0f};
    glm::vec4 Tint{1.0f};  // per instance, multiplied with the material colour
};

// Pixel rectangle, origin at the top-left of the target, y down.
struct RectPx {
    float X = 0.0f;
    float Y = 0.0f;
    float W = 0.0f;
    float H = 0.0f;
    bool Contains(glm::vec2 p) const { return p.x >= X && p.y >= Y && p.x < X + W && p.y < Y + H; }
    friend bool operator==(const RectPx&, const RectPx&) = default;
};

// One screen-space quad of the interface (images, panels, glyphs), drawn in list order.
struct UiQuad {
    RectPx Rect;
    glm::vec4 Uv{0.0f, 0.0f, 1.0f, 1.0f};  // u0, v0, u1, v1 (v down)
    TextureId Texture;                     // none: white
    glm::vec4 Color{1.0f};
    float CornerRadius = 0.0f;  // pixels; rounded corners drawn with a smooth edge
    // Pixels of soft edge outside the rect (panel shadows); 0 for a crisp rect.
    float Softness = 0.0f;
    // The texture's red channel is coverage (glyphs), not colour.
    bool AlphaTexture = false;
    bool Clipped = false;  // clip to ClipRect (scroll views)
    RectPx ClipRect;
};

// Everything drawn into one target: the 3D scene through one camera, then the interface.
struct RenderPass {
    RenderTargetId Target;  // none: the window
    int Width = 0;          // pixels of the target
    int Height = 0;
    glm::vec4 ClearColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool DrawScene = true;
    CameraState Camera;
    Lighting Light;
    std::vector<DrawItem> Items;  // opaque and blended together; the backend sorts
    std::vector<UiQuad> Ui;
};

struct FrameData {
    // Offscreen passes first (their textures are read by later passes), the window last.
    std::vector<RenderPass> Passes;
};

}  // namespace engine::render
