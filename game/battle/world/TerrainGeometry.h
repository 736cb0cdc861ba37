// The block grid of one terrain layer without engine objects: builds the blocks, carves a
// shape into the blocks it touches and rebuilds changed blocks (at most once per flush).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "game/battle/world/BlockGeometry.h"
#include "game/battle/world/CarveQueue.h"
#include "game/battle/world/IClip.h"

namespace game {

struct TerrainSettings {
    float BlockSize = 1;
    float SimplifyEpsilonPercent = 0;
    int XCnt = 10;
    int ZCnt = 10;
    float Depth = 1;
    bool IsSurface = false;
    // Blocks' mesh data is built when Mesh(index) first asks for it after a rebuild, not during
    // the rebuild: for a layer nothing collides with, whose meshes are only ever drawn.
    bool MeshOnDemand = false;
};

// Inclusive range of block columns and rows a box may touch.
struct BlockRange {
    int I0 = 0;
    int J0 = 0;
    int I1 = -1;
    int J1 = -1;
};

class TerrainGeometry {
public:
    TerrainGeometry() = default;
    ~TerrainGeometry() {
        SetCarveQueue(nullptr);
        SetOutlineTwin(nullptr);
    }
    TerrainGeometry(const TerrainGeometry&) = delete;
    TerrainGeometry& operator=(const TerrainGeometry&) = delete;

    // Builds XCnt × ZCnt intact blocks; the block at column x, row z is at x + z × XCnt.
    void Gen(const TerrainSettings& settings);

    // Carves the shape out of every block it touches. Blocks that pass the shape's overlap
    // test count as carved (owner set, life time stored) and are appended to `carved`, even
    // when nothing of their outline was removed. Invalid shapes carve nothing.
    // With a `cache`, the first layer fills it and a later layer on the same grid reuses it
    // for every block whose outline matches. With a carve queue linked, the outlines change
    // when the queue runs (reading this layer's blocks runs it).
    void ExecuteClip(const IClip& clip, int pid, int playerLvId, float holeLifeTime,
                     std::vector<int>& carved, CarveCache* cache = nullptr);

    // Restores the block's born outline; it is rebuilt by the next RebuildDirty.
    void Refill(int index);

    // Rebuilds every block whose outline or walls changed since the last call, each once;
    // appends their indices to `rebuilt` in index order.
    void RebuildDirty(std::vector<int>& rebuilt);

    // The block's mesh data as of the last rebuild. With MeshOnDemand it is built here when
    // stale; a block carved since that rebuild shows the mesh it last built until the next
    // RebuildDirty. Read meshes of such a layer here, not through At(index).Mesh(). An index off
    // the grid reads an empty mesh.
    const BlockMesh& Mesh(int index);

    // Another layer on the same grid that is carved and refilled alongside this one: a block
    // about to be thinned whose outline is the one the twin's block last started thinning from
    // takes the twin's result instead of thinning again. Both layers keep those starting
    // outlines from then on. The link goes both ways and ends when either layer goes away or
    // is linked elsewhere; null unlinks. A twin on another grid (size, counts or tolerance)
    // is refused.
    void SetOutlineTwin(TerrainGeometry* twin);

    // For a MeshOnDemand layer: whether rebuilds build its meshes with everything else (before
    // the physics step, on the carve queue's lanes) instead of on first read. Set once the
    // layer is drawn, so runs that never draw never pay for its meshes.
    void SetBuildMeshesAhead(bool ahead) { _buildMeshesAhead = ahead; }
    bool BuildsMeshesAhead() const { return _buildMeshesAhead; }

    // Defers this layer's outline work to `queue` (see CarveQueue); null carves at once again.
    // Whatever the old queue held is applied first.
    void SetCarveQueue(CarveQueue* queue);
    // Blocks a box touches, by floor of the coordinate over the block size; false when the
    // box lies wholly off the grid (or is not finite).
    static bool BlockRangeOf(const ClipBounds& bounds, float blockSize, int xCnt, int zCnt,
                             BlockRange& range);

    // The block at column x, row z; null off the grid. Runs pending carves first, as do At,
    // Mesh, Refill and RebuildDirty.
    BlockGeometry* Block(int x, int z);
    const BlockGeometry* Block(int x, int z) const;
    BlockGeometry& At(int index) {
        Settle();
        return _blocks[index];
    }
    const BlockGeometry& At(int index) const {
        Settle();
        return _blocks[index];
    }
    // The block for its carve-cycle bookkeeping only (owner, level, life time, refill wait),
    // which a carve settles at once: pending outline work is left pending.
    BlockGeometry& Bookkeeping(int index) { return _blocks[index]; }
    const BlockGeometry& Bookkeeping(int index) const { return _blocks[index]; }
    int BlockCount() const { return static_cast<int>(_blocks.size()); }

    const TerrainSettings& Settings() const { return _settings; }
    int64_t BlockSizeScaled() const { return _blockSizeScaled; }
    int64_t Epsilon() const { return _epsilon; }
    float XLength() const { return _xLength; }
    float ZLength() const { return _zLength; }

private:
    friend class CarveQueue;
    // Applies the carve queue's pending work, so the blocks read as every carve made so far
    // has left them. Logically const: only deferred results become visible.
    void Settle() const {
        if (_queue != nullptr && !_queue->Empty() && !_queue->_running) {
            _queue->Run();
        }
    }
    // The outline half of a carve: removes `clip` (counter-clockwise) from each block, with
    // the slice's clipper; changed blocks go to the slice's list or (slice -1) the dirty
    // list.
    void CarveOutlines(const Polygon& clip, std::span<const int> indices, CarveCache* cache,
                       int slice = -1);
    BlockGeometry* BlockUnsettled(int x, int z);
    void RebuildDirtyInto(std::vector<int>& rebuilt);
    // Rebuild, phase 1, for the listed blocks of one slice (of `slices`): thins outlines
    // and keeps the sides whose cover changed for FinishRebuild.
    void ThinOutlines(std::span<const int> indices, int slice, int slices);
    // Phase 1 for one slice of everything dirty, from a carve queue's lane.
    void ThinSlice(int slice);
    // After phase 1: neighbours whose walls move join in, then phase 2 in index order.
    void FinishRebuild(std::vector<int>& rebuilt);
    void MarkNeighbourWalls();
    // Once every slice is thinned: the slices' blocks join the dirty list, and so do the
    // neighbours whose walls move.
    void MarkAhead();
    // Rebuild, phase 2, for one slice (of `slices`) of the dirty list.
    void BuildMeshes(int slice, int slices);
    // The rebuild is complete: reports and clears the dirty list.
    void EndRebuild(std::vector<int>& rebuilt);
    void MarkDirty(int index, int slice = -1);
    // The twin's block at `index`, while the twin is on this grid.
    const BlockGeometry* TwinBlock(int index) const;
    bool SameGrid(const TerrainGeometry& other) const;
    void KeepRebuildInputs(bool keep);
    std::array<const SideCover*, 4> NeighbourCovers(int x, int z) const;

    TerrainSettings _settings;
    std::vector<BlockGeometry> _blocks;
    std::vector<int> _dirty;             // indices with a pending rebuild, unsorted, unique
    std::vector<char> _dirtyFlag;        // per block
    std::vector<uint8_t> _changedSides;  // per block, from phase 1 to FinishRebuild
    // Per slice of a carve queue's run (slice 0 also for carving at once): the clipper, the
    // current shape's exact tests when it is convex, and the blocks the slice changed.
    struct SliceTools {
        ClipperLib::Clipper Clipper;
        ConvexClip Convex;
        std::vector<int> Dirty;
    };
    std::array<SliceTools, CarveQueue::kSlices> _slices;
    Polygon _clip;  // the current shape, counter-clockwise
    TerrainGeometry* _twin = nullptr;
    CarveQueue* _queue = nullptr;
    std::vector<int> _rebuiltAhead;  // rebuilt by a queue's run, not yet reported
    int64_t _blockSizeScaled = 100000;
    int64_t _epsilon = 0;
    float _xLength = 0;
    float _zLength = 0;
    bool _buildMeshesAhead = false;
};

}  // namespace game
