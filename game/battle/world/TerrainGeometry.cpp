// Block grid carving: shape validation, block range, per-block difference, deferred rebuild.
#include "game/battle/world/TerrainGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace game {

namespace {

// trunc(percent / 100 × size × 100000) of the values as authored. The float inputs carry a
// relative error near 1e-7, which must not cost a whole unit: 1.5 % of 1 is 1500, not 1499.
int64_t ToleranceUnits(float percent, float size) {
    constexpr double kLimit = 1e15;
    const double v = std::min(static_cast<double>(percent) * static_cast<double>(size) *
                                  (static_cast<double>(VectorEx::Float2Int64) / 100.0),
                              kLimit);
    const double nearest = std::round(v);
    if (std::abs(v - nearest) <= 1e-6 * std::max(1.0, nearest)) {
        return static_cast<int64_t>(nearest);
    }
    return static_cast<int64_t>(std::trunc(v));
}

// Grids beyond this many blocks per side are authoring errors, not maps.
constexpr int kMaxBlocksPerSide = 4096;

bool Finite(glm::vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// floor(v / size) pinned to [-1, limit] before the integer conversion.
int FloorIndex(float v, float size, int limit) {
    const double f = std::floor(static_cast<double>(v) / static_cast<double>(size));
    return static_cast<int>(std::clamp(f, -1.0, static_cast<double>(limit)));
}

}  // namespace

void TerrainGeometry::Gen(const TerrainSettings& settings) {
    _settings = settings;
    if (!(std::isfinite(_settings.BlockSize) && _settings.BlockSize > 0)) {
        engine::Log().error("terrain: block size {} is not a positive number, using 1",
                            _settings.BlockSize);
        _settings.BlockSize = 1;
    }
    if (_settings.XCnt < 0 || _settings.XCnt > kMaxBlocksPerSide || _settings.ZCnt < 0 ||
        _settings.ZCnt > kMaxBlocksPerSide) {
        engine::Log().error("terrain: block counts {}x{} out of range, using 10x10", _settings.XCnt,
                            _settings.ZCnt);
        _settings.XCnt = 10;
        _settings.ZCnt = 10;
    }
    if (!(std::isfinite(_settings.SimplifyEpsilonPercent) &&
          _settings.SimplifyEpsilonPercent >= 0)) {
        _settings.SimplifyEpsilonPercent = 0;
    }
    const float size = _settings.BlockSize;
    _epsilon = ToleranceUnits(_settings.SimplifyEpsilonPercent, size);
    _xLength = static_cast<float>(_settings.XCnt) * size;
    _zLength = static_cast<float>(_settings.ZCnt) * size;
    _blockSizeScaled = VectorEx::ToInt64(size);

    // Pending carves and early rebuilds belong to the grid being replaced.
    if (_queue != nullptr) {
        _queue->Forget(*this);
    }
    _rebuiltAhead.clear();
    const int xCnt = _settings.XCnt;
    const int zCnt = _settings.ZCnt;
    _blocks.assign(static_cast<size_t>(xCnt) * zCnt, BlockGeometry{});
    _dirtyFlag.assign(_blocks.size(), 0);
    _changedSides.assign(_blocks.size(), 0);
    _dirty.clear();
    for (SliceTools& slice : _slices) {
        slice.Dirty.clear();
    }
    const int64_t s = _blockSizeScaled;
    for (int i = 0; i < xCnt; ++i) {
        for (int j = 0; j < zCnt; ++j) {
            BlockSetup setup;
            setup.XIdx = i;
            setup.ZIdx = j;
            setup.XCnt = xCnt;
            setup.ZCnt = zCnt;
            setup.BlockSizeScaled = s;
            setup.Epsilon = _epsilon;
            setup.Depth = _settings.Depth;
            setup.IsSurface = _settings.IsSurface;
            setup.TerrainWidth = _xLength;
            setup.TerrainHeight = _zLength;
            const Polygon square{IntPoint(i * s, (j + 1) * s), IntPoint(i * s, j * s),
                                 IntPoint((i + 1) * s, j * s), IntPoint((i + 1) * s, (j + 1) * s)};
            const int index = i + j * xCnt;
            _blocks[index].Init(setup, PolygonList{square});
            MarkDirty(index);
        }
    }
    for (BlockGeometry& block : _blocks) {
        block.KeepRebuildInput(_twin != nullptr);
        block.DeferWallChains(_settings.MeshOnDemand);
    }
    std::vector<int> built;
    RebuildDirty(built);
}

bool TerrainGeometry::SameGrid(const TerrainGeometry& other) const {
    return other._settings.XCnt == _settings.XCnt && other._settings.ZCnt == _settings.ZCnt &&
           other._blockSizeScaled == _blockSizeScaled && other._epsilon == _epsilon &&
           other._blocks.size() == _blocks.size();
}

void TerrainGeometry::KeepRebuildInputs(bool keep) {
    for (BlockGeometry& block : _blocks) {
        block.KeepRebuildInput(keep);
    }
}

void TerrainGeometry::SetOutlineTwin(TerrainGeometry* twin) {
    if (twin == this) {
        twin = nullptr;
    }
    if (twin != nullptr && !SameGrid(*twin)) {
        engine::Log().warn("terrain: layers on different grids share no outline rebuilds");
        twin = nullptr;
    }
    if (_twin != nullptr) {
        _twin->_twin = nullptr;
        _twin->KeepRebuildInputs(false);
        _twin = nullptr;
    }
    if (twin != nullptr) {
        if (twin->_twin != nullptr) {
            twin->SetOutlineTwin(nullptr);
        }
        twin->_twin = this;
        twin->KeepRebuildInputs(true);
    }
    _twin = twin;
    KeepRebuildInputs(twin != nullptr);
}

const BlockGeometry* TerrainGeometry::TwinBlock(int index) const {
    // The twin may have been rebuilt on another grid since they were linked.
    if (_twin == nullptr || !SameGrid(*_twin)) {
        return nullptr;
    }
    return &_twin->_blocks[index];
}

bool TerrainGeometry::BlockRangeOf(const ClipBounds& bounds, float blockSize, int xCnt, int zCnt,
                                   BlockRange& range) {
    if (!Finite(bounds.LowerPoint) || !Finite(bounds.UpperPoint) || xCnt <= 0 || zCnt <= 0) {
        return false;
    }
    range.I0 = std::max(0, FloorIndex(bounds.LowerPoint.x, blockSize, xCnt));
    if (range.I0 > xCnt - 1) {
        return false;
    }
    range.J0 = std::max(0, FloorIndex(bounds.LowerPoint.y, blockSize, zCnt));
    if (range.J0 > zCnt - 1) {
        return false;
    }
    // Floor, not truncation: an upper bound just left of or below the grid is off the grid.
    const int i1 = FloorIndex(bounds.UpperPoint.x, blockSize, xCnt);
    if (i1 < 0) {
        return false;
    }
    const int j1 = FloorIndex(bounds.UpperPoint.y, blockSize, zCnt);
    if (j1 < 0) {
        return false;
    }
    range.I1 = std::min(xCnt - 1, i1);
    range.J1 = std::min(zCnt - 1, j1);
    return true;
}

void TerrainGeometry::ExecuteClip(const IClip& clip, int pid, int playerLvId, float holeLifeTime,
                                  std::vector<int>& carved, CarveCache* cache) {
    const Polygon& vertices = clip.GetVertices();
    if (vertices.size() < 3) {
        engine::Log().warn("terrain: carve shape has {} points, nothing carved", vertices.size());
        return;
    }
    const ClipBounds bounds = clip.GetBounds();
    if (!Finite(bounds.LowerPoint) || !Finite(bounds.UpperPoint)) {
        engine::Log().warn("terrain: carve shape bounds are not finite, nothing carved");
        return;
    }
    const double area2 = SignedArea2(vertices);
    if (std::fabs(area2) < Simplify::MinArea2) {
        return;  // a flat shape removes nothing and marks no hole
    }
    BlockRange range;
    if (!BlockRangeOf(bounds, _settings.BlockSize, _settings.XCnt, _settings.ZCnt, range)) {
        return;
    }
    // The overlap test alone decides which blocks count as carved; their bookkeeping is
    // settled here, the outlines now or, with a queue, when next needed.
    const size_t first = carved.size();
    const float size = _settings.BlockSize;
    for (int i = range.I0; i <= range.I1; ++i) {
        for (int j = range.J0; j <= range.J1; ++j) {
            const glm::vec2 centre{(static_cast<float>(i) + 0.5f) * size,
                                   (static_cast<float>(j) + 0.5f) * size};
            if (!clip.CheckBlockOverlapping(centre, size)) {
                continue;
            }
            const int index = i + j * _settings.XCnt;
            BlockGeometry& block = _blocks[index];
            block.DelayToFillSec = holeLifeTime;
            block.CurHoleOwnerPId = pid;
            block.CurHoleLvId = playerLvId;
            carved.push_back(index);
        }
    }
    if (carved.size() == first) {
        return;
    }
    const std::span<const int> indices(carved.data() + first, carved.size() - first);
    if (_queue != nullptr) {
        _queue->Add(*this, vertices, area2 < 0, indices, cache);
        return;
    }
    // One orientation for every shape, so non-zero fill always treats it as solid.
    _clip.assign(vertices.begin(), vertices.end());
    if (area2 < 0) {
        std::reverse(_clip.begin(), _clip.end());
    }
    CarveOutlines(_clip, indices, cache);
}

void TerrainGeometry::CarveOutlines(const Polygon& clip, std::span<const int> indices,
                                    CarveCache* cache, int slice) {
    SliceTools& tools = _slices[slice < 0 ? 0 : slice];
    // Prepared when a block first needs it: a layer replaying its twin's carve never does.
    int convexState = -1;
    auto convex = [&]() -> const ConvexClip* {
        if (convexState < 0) {
            convexState = tools.Convex.Prepare(clip) ? 1 : 0;
        }
        return convexState == 1 ? &tools.Convex : nullptr;
    };
    const ClipperLib::IntRect box = BoundingBox(clip);
    // The first layer records; a later one on the same grid replays. Both visit the same
    // blocks in the same order (same shape, same grid), so one cursor walks the entries.
    const bool sameGrid = cache != nullptr && cache->Source != nullptr &&
                          cache->XCnt == _settings.XCnt && cache->ZCnt == _settings.ZCnt &&
                          cache->BlockSizeScaled == _blockSizeScaled;
    const bool replay = sameGrid && cache->Filled;
    const bool record = cache != nullptr && !cache->Filled;
    if (record) {
        cache->XCnt = _settings.XCnt;
        cache->ZCnt = _settings.ZCnt;
        cache->BlockSizeScaled = _blockSizeScaled;
        cache->Source = this;
        cache->Entries.clear();
    }
    size_t cursor = 0;
    for (const int index : indices) {
        BlockGeometry& block = _blocks[index];
        const CarveCache::Entry* twin = nullptr;
        if (replay && cursor < cache->Entries.size() && cache->Entries[cursor].Index == index) {
            twin = &cache->Entries[cursor++];
        }
        const PolygonList* twinAfter =
            twin != nullptr ? &cache->Source->_blocks[index].Polygons() : nullptr;
        if (twin != nullptr && !twin->Changed && block.Polygons() == *twinAfter) {
            // The twin block kept this very outline: nothing to remove here either.
        } else if (twin != nullptr && twin->Changed && block.Polygons() == twin->Before) {
            block.TakeCarved(*twinAfter);
            MarkDirty(index, slice);
        } else if (record) {
            // The outline replaced by the carve moves into the entry: no copies.
            CarveCache::Entry& e = cache->Entries.emplace_back();
            e.Index = index;
            e.Changed = block.Carve(clip, box, tools.Clipper, convex(), &e.Before) ==
                        BlockGeometry::CarveOutcome::Changed;
            if (e.Changed) {
                MarkDirty(index, slice);
            }
        } else if (block.Carve(clip, box, tools.Clipper, convex()) ==
                   BlockGeometry::CarveOutcome::Changed) {
            MarkDirty(index, slice);
        }
    }
    if (record) {
        cache->Filled = true;
    }
}

void TerrainGeometry::Refill(int index) {
    if (index < 0 || index >= BlockCount()) {
        return;
    }
    Settle();
    BlockGeometry& block = _blocks[index];
    block.EndCarveCycle();
    block.Refill();
    if (block.OutlineDirty()) {
        MarkDirty(index);
    }
}

void TerrainGeometry::MarkDirty(int index, int slice) {
    if (!_dirtyFlag[index]) {
        _dirtyFlag[index] = 1;
        (slice < 0 ? _dirty : _slices[slice].Dirty).push_back(index);
    }
}

std::array<const SideCover*, 4> TerrainGeometry::NeighbourCovers(int x, int z) const {
    // Each entry is the neighbour's side that faces this block.
    auto* self = const_cast<TerrainGeometry*>(this);  // read only
    const BlockGeometry* left = self->BlockUnsettled(x - 1, z);
    const BlockGeometry* right = self->BlockUnsettled(x + 1, z);
    const BlockGeometry* below = self->BlockUnsettled(x, z - 1);
    const BlockGeometry* above = self->BlockUnsettled(x, z + 1);
    return {left ? &left->Cover(BlockSide::XUpper) : nullptr,
            right ? &right->Cover(BlockSide::XLower) : nullptr,
            below ? &below->Cover(BlockSide::ZUpper) : nullptr,
            above ? &above->Cover(BlockSide::ZLower) : nullptr};
}

void TerrainGeometry::RebuildDirty(std::vector<int>& rebuilt) {
    Settle();
    if (_rebuiltAhead.empty()) {
        RebuildDirtyInto(rebuilt);
        return;
    }
    // Blocks rebuilt ahead and again now are reported once, all in index order.
    const size_t first = rebuilt.size();
    rebuilt.insert(rebuilt.end(), _rebuiltAhead.begin(), _rebuiltAhead.end());
    _rebuiltAhead.clear();
    RebuildDirtyInto(rebuilt);
    std::sort(rebuilt.begin() + static_cast<std::ptrdiff_t>(first), rebuilt.end());
    rebuilt.erase(std::unique(rebuilt.begin() + static_cast<std::ptrdiff_t>(first), rebuilt.end()),
                  rebuilt.end());
}

void TerrainGeometry::RebuildDirtyInto(std::vector<int>& rebuilt) {
    if (_dirty.empty()) {
        return;
    }
    ThinOutlines(_dirty, 0, 1);
    FinishRebuild(rebuilt);
}

void TerrainGeometry::ThinOutlines(std::span<const int> indices, int slice, int slices) {
    for (const int index : indices) {
        BlockGeometry& block = _blocks[index];
        if (index % slices != slice || !block.OutlineDirty()) {
            continue;
        }
        // The twin's block here is in the same slice: it was thinned first, when its layer
        // comes first.
        const BlockGeometry* twin = TwinBlock(index);
        _changedSides[index] = static_cast<uint8_t>(twin != nullptr && block.CanTakeOutlineOf(*twin)
                                                        ? block.TakeOutline(*twin)
                                                        : block.RebuildOutline());
    }
}

void TerrainGeometry::ThinSlice(int slice) {
    // Blocks dirtied before the run are in the dirty list, which no lane changes until every
    // slice is thinned; the slice's own carves are in its list.
    ThinOutlines(_dirty, slice, CarveQueue::kSlices);
    ThinOutlines(_slices[slice].Dirty, slice, CarveQueue::kSlices);
}

void TerrainGeometry::MarkAhead() {
    for (SliceTools& slice : _slices) {
        _dirty.insert(_dirty.end(), slice.Dirty.begin(), slice.Dirty.end());
        slice.Dirty.clear();
    }
    MarkNeighbourWalls();
}

void TerrainGeometry::FinishRebuild(std::vector<int>& rebuilt) {
    MarkNeighbourWalls();
    BuildMeshes(0, 1);
    EndRebuild(rebuilt);
}

void TerrainGeometry::MarkNeighbourWalls() {
    // A changed cover changes the walls the neighbour owns along that side, so the neighbour
    // joins this rebuild (walls only). Every outline is thinned by now, so the test sees the
    // neighbour's new ground; a neighbour whose outline changed rebuilds anyway.
    const size_t outlineCount = _dirty.size();
    for (size_t k = 0; k < outlineCount; ++k) {
        const int index = _dirty[k];
        const int changedSides = _changedSides[index];
        if (changedSides == 0) {
            continue;
        }
        _changedSides[index] = 0;
        const BlockGeometry& block = _blocks[index];
        const int x = block.XIdx;
        const int z = block.ZIdx;
        // In BlockSide order.
        const int neighbours[4][2] = {{x - 1, z}, {x + 1, z}, {x, z - 1}, {x, z + 1}};
        for (int side = 0; side < 4; ++side) {
            if ((changedSides & (1 << side)) == 0) {
                continue;
            }
            const auto [nx, nz] = neighbours[side];
            BlockGeometry* n = BlockUnsettled(nx, nz);
            if (n == nullptr) {
                continue;
            }
            // The neighbour's side facing this one; its walls there move only where it has
            // ground.
            const auto facing = static_cast<BlockSide>(side ^ 1);
            const auto here = static_cast<BlockSide>(side);
            if (n->OutlineDirty() ||
                n->SideWallsChange(facing, block.PreviousCover(here), block.Cover(here))) {
                n->MarkWallsDirty();
                MarkDirty(nx + nz * _settings.XCnt);
            }
        }
    }
    std::sort(_dirty.begin(), _dirty.end());
}

void TerrainGeometry::BuildMeshes(int slice, int slices) {
    if (_settings.MeshOnDemand && !_buildMeshesAhead) {
        return;
    }
    for (const int index : _dirty) {
        if (index % slices == slice) {
            BlockGeometry& block = _blocks[index];
            block.RebuildMesh(NeighbourCovers(block.XIdx, block.ZIdx));
        }
    }
}

void TerrainGeometry::EndRebuild(std::vector<int>& rebuilt) {
    for (const int index : _dirty) {
        _dirtyFlag[index] = 0;
        rebuilt.push_back(index);
    }
    _dirty.clear();
}

const BlockMesh& TerrainGeometry::Mesh(int index) {
    static const BlockMesh kNoMesh;
    if (index < 0 || index >= BlockCount()) {
        return kNoMesh;
    }
    Settle();
    BlockGeometry& block = _blocks[index];
    // Between rebuilds only carves and refills dirty an outline; the walls and face a stale
    // mesh needs are those of the last rebuild, which the covers still describe.
    if (block.MeshDirty() && !block.OutlineDirty()) {
        block.RebuildMesh(NeighbourCovers(block.XIdx, block.ZIdx));
    }
    return block.Mesh();
}

BlockGeometry* TerrainGeometry::BlockUnsettled(int x, int z) {
    if (x < 0 || z < 0 || x >= _settings.XCnt || z >= _settings.ZCnt) {
        return nullptr;
    }
    return &_blocks[x + z * _settings.XCnt];
}

BlockGeometry* TerrainGeometry::Block(int x, int z) {
    Settle();
    return BlockUnsettled(x, z);
}

const BlockGeometry* TerrainGeometry::Block(int x, int z) const {
    Settle();
    return const_cast<TerrainGeometry*>(this)->BlockUnsettled(x, z);
}

void TerrainGeometry::SetCarveQueue(CarveQueue* queue) {
    if (queue == _queue) {
        return;
    }
    if (_queue != nullptr) {
        _queue->Run();
        std::erase(_queue->_layers, this);
    }
    _queue = queue;
    if (_queue != nullptr) {
        _queue->_layers.push_back(this);
    }
}

}  // namespace game
