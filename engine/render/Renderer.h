// The renderer interface: GPU resources by id and one frame's draw lists. The GL 3.3 backend
// draws them; the null backend only keeps account, so headless runs and tests link no GL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/RenderTypes.h"

namespace engine::render {

enum class TextureFormat : std::uint8_t {
    Rgba8,  // colour images, render targets
    R8,     // coverage only (glyph atlases)
};

struct TextureOptions {
    TextureFormat Format = TextureFormat::Rgba8;
    bool Linear = true;   // filtering; false for pixel-exact sprites
    bool Repeat = false;  // wrap instead of clamp
    bool Mipmaps = false;
};

// What the last Render call did, for the FPS overlay and benchmarks.
struct RenderStats {
    int Passes = 0;
    int DrawCalls = 0;
    std::int64_t Triangles = 0;
    int UiQuads = 0;
    int MeshUploads = 0;  // meshes created or updated since the previous Render
    std::int64_t UploadedBytes = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // "null", or the GL renderer string (e.g. "llvmpipe (LLVM 15.0.6, 256 bits)").
    virtual std::string Name() const = 0;

    // Meshes. An empty mesh is valid and draws nothing. Updating or destroying a stale id does
    // nothing and answers false.
    virtual MeshId CreateMesh(const MeshData& data, MeshUsage usage) = 0;
    virtual bool UpdateMesh(MeshId mesh, const MeshData& data) = 0;
    virtual void DestroyMesh(MeshId mesh) = 0;
    virtual int MeshCount() const = 0;

    // Textures. `pixels` (tightly packed rows, top row first, in the given format) may be null
    // for a texture filled later by UpdateTexture.
    virtual TextureId CreateTexture(int width, int height, const std::uint8_t* pixels,
                                    const TextureOptions& options) = 0;
    virtual bool UpdateTexture(TextureId texture, int x, int y, int width, int height,
                               const std::uint8_t* pixels) = 0;
    virtual void DestroyTexture(TextureId texture) = 0;

    // Offscreen targets with a depth buffer; their colour is readable as a texture.
    virtual RenderTargetId CreateRenderTarget(int width, int height) = 0;
    virtual TextureId TargetTexture(RenderTargetId target) const = 0;
    virtual void DestroyRenderTarget(RenderTargetId target) = 0;

    // Draws every pass in order. Does not present: the window swaps afterwards.
    virtual void Render(const FrameData& frame) = 0;
    // The window's last rendered frame as RGBA rows, top row first. False when nothing was
    // rendered yet or the backend keeps no pixels (null).
    virtual bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;

    virtual const RenderStats& LastStats() const = 0;
};

// The renderer game code and the UI kit talk to: the null one until the program installs a
// real one. Installing nullptr restores the null renderer.
Renderer& CurrentRenderer();
void SetCurrentRenderer(Renderer* renderer);
// Counts renderer changes: resources made under one epoch are unknown to the renderer of the
// next, so their owners upload them again instead of using (or destroying) foreign ids.
std::uint64_t RendererEpoch();

}  // namespace engine::render
