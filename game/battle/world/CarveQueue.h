// Carves whose outline work waits until the outlines are next needed, and the per-block
// results one layer's carve leaves for a second layer on the same grid. The queue's run
// splits the work over lanes (calls at the same time, e.g. before the physics step).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "game/battle/world/VectorEx.h"

namespace game {

class TerrainGeometry;

// The per-block results of one shape carved into one layer, so a second layer on the same
// grid whose blocks hold the same outlines takes them instead of clipping again (the map's
// two layers are carved together and usually stay identical). The results are read from the
// recording layer's blocks, so the replay must follow before that layer changes again.
struct CarveCache {
    struct Entry {
        int Index = 0;
        bool Changed = false;
        PolygonList Before;  // only when Changed; the outline after is the recording block's
    };
    const TerrainGeometry* Source = nullptr;
    bool Filled = false;
    // Counts the Clear calls: tells a carve queue which queued carves used one filling.
    uint64_t Generation = 0;
    int XCnt = 0;
    int ZCnt = 0;
    int64_t BlockSizeScaled = 0;
    std::vector<Entry> Entries;

    void Clear() {
        Source = nullptr;
        Filled = false;
        Entries.clear();
        ++Generation;
    }
};

// Carves whose outline work waits until the outlines are next needed, shared by the layers
// carved together. A carve's bookkeeping (which blocks count as carved, their owner and
// life time) is settled at once; the polygon differences run later in carve order, when
// anything reads a linked layer's blocks or when the owner runs them, e.g. on the step's
// lanes before the physics step. Layers link with TerrainGeometry::SetCarveQueue.
class CarveQueue {
public:
    CarveQueue() = default;
    ~CarveQueue();  // runs what is pending and unlinks every layer
    CarveQueue(const CarveQueue&) = delete;
    CarveQueue& operator=(const CarveQueue&) = delete;

    bool Empty() const { return _pending.empty(); }
    // Most lanes the outline work may be split into (see RunAndRebuildAhead).
    static constexpr int kMaxLanes = 4;
    // Blocks are split into this many slices by index (a block's slice is its index modulo
    // kSlices). Lanes take slices as they come: a lane that starts late leaves the work to the
    // others, and results depend on neither.
    static constexpr int kSlices = 8;

    // Applies every pending carve to its layer's outlines, in the order they were made.
    void Run();
    // Runs, then rebuilds every linked layer ahead of its flush (in link order), with
    // `lanes` calls at the same time, one per lane: the lanes carve and thin the blocks
    // slice by slice, lane 0 then marks the walls that move along changed sides, the lanes
    // build the meshes slice by slice, and lane 0 ends the rebuilds. Before the lanes of
    // one run start, PrepareLanes (a single lane prepares itself).
    void RunAndRebuildAhead(int lane = 0, int lanes = 1);
    void PrepareLanes() {
        _thinClaimed.store(0);
        _thinned.store(0);
        _buildClaimed.store(0);
        _built.store(0);
        _stage.store(0);
    }

private:
    friend class TerrainGeometry;
    struct Pending {
        TerrainGeometry* Layer = nullptr;
        size_t ShapeBegin = 0;  // into _points: the shape, counter-clockwise
        size_t ShapeEnd = 0;
        size_t IndexBegin = 0;  // into _indices: the carved blocks in visit order
        size_t IndexEnd = 0;
        const CarveCache* Cache = nullptr;  // the caller's, only to group its carves
        uint64_t CacheGeneration = 0;
    };
    void Add(TerrainGeometry& layer, const Polygon& shape, bool reversed,
             std::span<const int> indices, const CarveCache* cache);
    void Forget(const TerrainGeometry& layer);
    // The outline work of every pending carve on the blocks of one slice (of `slices`);
    // with `sliceLists` the blocks changed are listed per slice, not in the dirty list.
    void CarveSlice(int slice, int slices, bool sliceLists);
    void Clear();

    std::vector<Pending> _pending;
    Polygon _points;
    std::vector<int> _indices;
    // Per slice: the shape and block list being carved, and the cache its carves fill.
    std::array<Polygon, kSlices> _sliceShape;
    std::array<std::vector<int>, kSlices> _sliceBlocks;
    std::array<CarveCache, kSlices> _sliceCache;
    std::vector<TerrainGeometry*> _layers;
    // Slices handed out and finished, for the thinning and for the meshes.
    std::atomic<int> _thinClaimed{0};
    std::atomic<int> _thinned{0};
    std::atomic<int> _buildClaimed{0};
    std::atomic<int> _built{0};
    std::atomic<int> _stage{0};  // set by lane 0: 1 meshes may be built, 2 it gave up
    bool _running = false;
};

}  // namespace game
