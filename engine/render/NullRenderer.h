// The renderer that draws nothing: ids, sizes and counts only, so headless runs and tests
// exercise every caller of the renderer without a GPU. Tests read back what was submitted.
#pragma once

#include <unordered_map>

#include "engine/render/Renderer.h"

namespace engine::render {

// Implements the renderer interface with three tables keyed by id index, each entry pairing a
// generation with a small record. Creating adds an entry, destroying drops it, and a lookup with
// the wrong generation counts as a miss. Mesh uploads also feed counters that Render moves into
// the stats and clears, and Render keeps a copy of the submitted frame. Vertex and pixel contents
// are not stored.
class NullRenderer final : public Renderer {
public:
    std::string Name() const override { return "null"; }

    MeshId CreateMesh(const MeshData& data, MeshUsage usage) override;
    bool UpdateMesh(MeshId mesh, const MeshData& data) override;
    void DestroyMesh(MeshId mesh) override;
    int MeshCount() const override { return static_cast<int>(_meshes.size()); }

    TextureId CreateTexture(int width, int height, const std::uint8_t* pixels,
                            const TextureOptions& options) override;
    bool UpdateTexture(TextureId texture, int x, int y, int width, int height,
                       const std::uint8_t* pixels) override;
    void DestroyTexture(TextureId texture) override;

    RenderTargetId CreateRenderTarget(int width, int height) override;
    TextureId TargetTexture(RenderTargetId target) const override;
    void DestroyRenderTarget(RenderTargetId target) override;

    void Render(const FrameData& frame) override;
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;
    const RenderStats& LastStats() const override { return _stats; }

    // --- for tests ------------------------------------------------------------------
    struct MeshInfo {
        MeshUsage Usage = MeshUsage::Static;
        std::size_t Vertices = 0;
        std::size_t Indices = 0;
        int Uploads = 0;  // creation counts as the first
    };
    // Null for a none or stale id. The pointer is valid until that mesh is destroyed.
    const MeshInfo* FindMesh(MeshId mesh) const;
    // Includes the colour textures owned by render targets, so a live target adds one.
    int TextureCount() const { return static_cast<int>(_textures.size()); }
    // The last frame submitted, as given.
    const FrameData& LastFrame() const { return _lastFrame; }
    int FramesRendered() const { return _frames; }

private:
    struct TextureInfo {
        int Width = 0;
        int Height = 0;
    };
    // Incrementing before returning makes the first generation 1, as 0 is reserved for none.
    std::uint32_t NextGeneration() { return ++_generation; }

    std::uint32_t _generation = 0;
    // Shared by meshes, textures and targets, so their indices interleave: a mesh, then a texture,
    // get 0 and 1.
    std::uint32_t _nextIndex = 0;
    std::unordered_map<std::uint32_t, std::pair<std::uint32_t, MeshInfo>> _meshes;
    std::unordered_map<std::uint32_t, std::pair<std::uint32_t, TextureInfo>> _textures;
    // The record is the id of the colour texture, which DestroyRenderTarget destroys along with
    // the target.
    std::unordered_map<std::uint32_t, std::pair<std::uint32_t, TextureId>> _targets;
    FrameData _lastFrame;
    RenderStats _stats;
    int _frames = 0;
    // Kept apart from `_stats`, so LastStats does not change between two Render calls.
    int _uploadsSinceRender = 0;
    std::int64_t _bytesSinceRender = 0;
};

}  // namespace engine::render
