// Draws a map's two terrain layers from their carved block meshes, batched into chunks of
// 8 × 8 blocks: a chunk's mesh is rebuilt and re-uploaded only when one of its blocks changed,
// and only chunks inside a camera's view are drawn. Carved blocks get the dark floor seen
// through holes; a rocky underside keeps the slab floating.
#pragma once

#include <vector>

#include "engine/core/Handle.h"
#include "engine/render/MeshResource.h"
#include "engine/render/SceneComponents.h"
#include "engine/render/TextureResource.h"
#include "game/battle/view/MapLook.h"

namespace game {

class DTerrain;
class MapRoot;

class TerrainView : public engine::render::SceneDrawer {
public:
    static constexpr int kChunkBlocks = 8;

    // Shows `map`'s layers with `look`; `floorY` is where the holes' bottom lies (terrain space).
    void Bind(MapRoot& map, const MapLook& look, float floorY);

    // Statistics of the frames drawn so far, for tests and the frame benchmark.
    int ChunkRebuilds() const { return _chunkRebuilds; }
    int ChunksDrawnLastPass() const { return _chunksDrawn; }
    int ChunkCount() const;
    std::int64_t TrianglesLastPass() const { return _trianglesDrawn; }

    void Collect(const engine::render::PassView& pass,
                 std::vector<engine::render::DrawItem>& items) override;

private:
    struct Chunk {
        int X0 = 0, Z0 = 0, X1 = 0, Z1 = 0;  // blocks [X0, X1) × [Z0, Z1)
        engine::render::MeshHandle Mesh;
        std::vector<int> Versions;  // per block: the MeshVersion built in
        bool Built = false;
        glm::vec3 Min{0.0f}, Max{0.0f};  // layer space
    };
    struct Layer {
        engine::Handle<DTerrain> Terrain;
        bool DrawTop = true;  // the upper layer's faces hide the lower one's
        bool Upper = true;
        float WallTop = 0.0f;       // walls start here (under the upper layer's band)
        float WallBottom = -1.0f;   // inner walls end at the hole floor
        float OuterBottom = -1.0f;  // the slab's own edge goes the full depth
        std::vector<Chunk> Chunks;
    };

    bool ChunkChanged(const Layer& layer, const Chunk& chunk) const;
    void RebuildChunk(Layer& layer, Chunk& chunk);
    void BuildUnderside();
    bool WallHidden(const DTerrain& upper, int blockIndex, glm::vec2 p, glm::vec2 q) const;

    engine::Handle<MapRoot> _map;
    MapLook _look;
    float _floorY = -0.6f;
    std::vector<Layer> _layers;
    engine::render::Material _groundMat;
    engine::render::TextureHandle _tile;
    engine::render::MeshHandle _underside;
    bool _meshesAhead = false;
    int _chunkRebuilds = 0;
    int _chunksDrawn = 0;
    std::int64_t _trianglesDrawn = 0;
};

}  // namespace game
