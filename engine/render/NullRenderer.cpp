// Null renderer: bookkeeping of ids and uploads; Render keeps the frame for tests.
#include "engine/render/NullRenderer.h"

namespace engine::render {

namespace {

// Never destroyed: textures and meshes held by other statics give their ids back at exit, after
// a function-local renderer would already be gone.
NullRenderer& FallbackRenderer() {
    // Created on the first call. Only the pointer is static, so exit runs no destructor for the
    // object behind it.
    static NullRenderer* const renderer = new NullRenderer;
    return *renderer;
}

// Null selects the fallback. The pointer is not owned: an installed renderer must stay alive until
// another one, or nullptr, replaces it.
Renderer* g_current = nullptr;
// Starts at 1, so the initial epoch 0 of a MeshResource does not match it.
std::uint64_t g_epoch = 1;

// Finds the record only if index and generation both match, otherwise gives null. It serves all
// three tables because each stores a pair of generation and record. The pointer refers into the
// map and dies with the entry.
template <class Id, class Map>
auto* Lookup(Map& map, Id id) {
    auto it = map.find(id.Index);
    return it != map.end() && it->second.first == id.Generation ? &it->second.second : nullptr;
}

}  // namespace

Renderer& CurrentRenderer() {
    return g_current != nullptr ? *g_current : FallbackRenderer();
}

// Installing the renderer already in place keeps the epoch, so ids stay usable. From epoch 1,
// installing A gives 2, A again stays at 2, and nullptr gives 3.
void SetCurrentRenderer(Renderer* renderer) {
    if (renderer != g_current) {
        ++g_epoch;
    }
    g_current = renderer;
}

std::uint64_t RendererEpoch() {
    return g_epoch;
}

// The first id made is index 0 with generation 1. Index 0 is a real entry, since only generation 0
// means none.
MeshId NullRenderer::CreateMesh(const MeshData& data, MeshUsage usage) {
    const MeshId id{_nextIndex++, NextGeneration()};
    _meshes[id.Index] = {id.Generation,
                         MeshInfo{usage, data.Vertices.size(), data.Indices.size(), 1}};
    ++_uploadsSinceRender;
    // Counts the bytes a full copy would take: one triangle with its own corners adds 3 *
    // sizeof(Vertex) + 12.
    _bytesSinceRender += static_cast<std::int64_t>(data.Vertices.size() * sizeof(Vertex) +
                                                   data.Indices.size() * sizeof(std::uint32_t));
    return id;
}

// A stale id returns false before any counter moves, and MeshResource::Upload then creates a new
// mesh. The usage given at creation stays.
bool NullRenderer::UpdateMesh(MeshId mesh, const MeshData& data) {
    MeshInfo* info = Lookup(_meshes, mesh);
    if (info == nullptr) {
        return false;
    }
    info->Vertices = data.Vertices.size();
    info->Indices = data.Indices.size();
    ++info->Uploads;
    ++_uploadsSinceRender;
    _bytesSinceRender += static_cast<std::int64_t>(data.Vertices.size() * sizeof(Vertex) +
                                                   data.Indices.size() * sizeof(std::uint32_t));
    return true;
}

void NullRenderer::DestroyMesh(MeshId mesh) {
    // The generation has to match as well: erasing by index alone would let the none id {0, 0}
    // remove the mesh at index 0.
    if (Lookup(_meshes, mesh) != nullptr) {
        _meshes.erase(mesh.Index);
    }
}

const NullRenderer::MeshInfo* NullRenderer::FindMesh(MeshId mesh) const {
    auto it = _meshes.find(mesh.Index);
    return it != _meshes.end() && it->second.first == mesh.Generation ? &it->second.second
                                                                      : nullptr;
}

TextureId NullRenderer::CreateTexture(int width, int height, const std::uint8_t* /*pixels*/,
                                      const TextureOptions& /*options*/) {
    // A rejected size gives the none id and uses up no index or generation.
    if (width <= 0 || height <= 0) {
        return {};
    }
    const TextureId id{_nextIndex++, NextGeneration()};
    _textures[id.Index] = {id.Generation, TextureInfo{width, height}};
    return id;
}

bool NullRenderer::UpdateTexture(TextureId texture, int x, int y, int width, int height,
                                 const std::uint8_t* pixels) {
    // Nothing is stored; the answer only says whether the rectangle fits. In a texture 64 wide, x
    // = 60 with width 4 fits (64 <= 64) and width 5 does not.
    const TextureInfo* info = Lookup(_textures, texture);
    return info != nullptr && pixels != nullptr && x >= 0 && y >= 0 && width >= 0 && height >= 0 &&
           x + width <= info->Width && y + height <= info->Height;
}

void NullRenderer::DestroyTexture(TextureId texture) {
    if (Lookup(_textures, texture) != nullptr) {
        _textures.erase(texture.Index);
    }
}

RenderTargetId NullRenderer::CreateRenderTarget(int width, int height) {
    // The colour texture comes first, so a bad size fails before a target id is taken. The target
    // owns this texture.
    const TextureId colour = CreateTexture(width, height, nullptr, {});
    if (!colour) {
        return {};
    }
    const RenderTargetId id{_nextIndex++, NextGeneration()};
    _targets[id.Index] = {id.Generation, colour};
    return id;
}

TextureId NullRenderer::TargetTexture(RenderTargetId target) const {
    auto it = _targets.find(target.Index);
    return it != _targets.end() && it->second.first == target.Generation ? it->second.second
                                                                         : TextureId{};
}

void NullRenderer::DestroyRenderTarget(RenderTargetId target) {
    if (TextureId* colour = Lookup(_targets, target)) {
        // `colour` points into the target's entry, so it must be used before the erase.
        DestroyTexture(*colour);
        _targets.erase(target.Index);
    }
}

void NullRenderer::Render(const FrameData& frame) {
    _stats = RenderStats{};
    _stats.Passes = static_cast<int>(frame.Passes.size());
    for (const RenderPass& pass : frame.Passes) {
        // Each item counts as one draw call, with no instancing. An item whose mesh is gone still
        // counts but adds no triangles.
        _stats.DrawCalls += static_cast<int>(pass.Items.size());
        for (const DrawItem& item : pass.Items) {
            if (const MeshInfo* info = FindMesh(item.Mesh)) {
                _stats.Triangles += static_cast<std::int64_t>(info->Indices / 3);
            }
        }
        _stats.UiQuads += static_cast<int>(pass.Ui.size());
    }
    // Uploads made since the previous Render are moved into the stats and the counters restart, so
    // an upload is reported in one frame only.
    _stats.MeshUploads = _uploadsSinceRender;
    _stats.UploadedBytes = _bytesSinceRender;
    _uploadsSinceRender = 0;
    _bytesSinceRender = 0;
    // A full copy, so the caller may change or reuse its frame afterwards.
    _lastFrame = frame;
    ++_frames;
}

bool NullRenderer::ReadPixels(std::vector<std::uint8_t>& /*rgba*/, int& width, int& height) {
    // The size is zeroed, while the caller's pixel vector keeps its contents.
    width = 0;
    height = 0;
    return false;
}

}  // namespace engine::render
