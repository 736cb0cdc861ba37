// One terrain block's ground: its born and current outline, carving by polygon difference,
// refill, and the top-face and wall mesh data. No engine objects: the DBlock component
// shows and collides with what this builds.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/battle/world/ConvexClip.h"
#include "game/battle/world/Simplify.h"
#include "game/battle/world/VectorEx.h"

namespace game {

// Render and collision data of one block. Top-face triangles come first, walls after.
struct BlockMesh {
    std::vector<glm::vec3> Vertices;
    std::vector<glm::vec3> Normals;
    std::vector<glm::vec2> Uvs;
    std::vector<int> Triangles;
    int TopIndexCount = 0;  // Triangles[0, TopIndexCount) are the top face
    int WallCount = 0;      // wall quads

    bool Empty() const { return Triangles.empty(); }
};

// Block sides, in the order of Simplify's mask bits.
enum class BlockSide { XLower = 0, XUpper = 1, ZLower = 2, ZUpper = 3 };

// Sorted, disjoint [from, to] intervals (integer units) of a block side where the block has
// ground reaching the side.
using SideCover = std::vector<std::pair<int64_t, int64_t>>;

struct BlockSetup {
    int XIdx = 0;
    int ZIdx = 0;
    int XCnt = 1;
    int ZCnt = 1;
    int64_t BlockSizeScaled = 100000;
    int64_t Epsilon = 0;
    float Depth = 1;
    bool IsSurface = false;
    float TerrainWidth = 1;  // for surface texture coordinates
    float TerrainHeight = 1;
};

class BlockGeometry {
public:
    enum class CarveOutcome {
        Missed,   // the shape removed nothing; the outline is unchanged
        Changed,  // the outline changed and awaits a rebuild
        Failed,   // the clipper failed; the old outline is kept
    };

    int XIdx = 0;
    int ZIdx = 0;
    int CurHoleOwnerPId = -1;
    int CurHoleLvId = -1;
    float DelayToFillSec = 1;

    // First build: the born outline becomes the current one.
    void Init(const BlockSetup& setup, const PolygonList& born);

    // Removes `clip` (positive area, bounding box `clipBox`) from the outline. A shape whose box
    // misses the outline's box is not clipped at all; neither is one that `convex` (the same
    // shape, when it is convex) proves to remove nothing or everything.
    // On Changed, `previous` (when given) receives the outline as it was.
    CarveOutcome Carve(const Polygon& clip, const ClipperLib::IntRect& clipBox,
                       ClipperLib::Clipper& clipper, const ConvexClip* convex = nullptr,
                       PolygonList* previous = nullptr);

    // Takes the result of the same carve computed on an identical twin block.
    void TakeCarved(const PolygonList& after);

    // Back to the born outline; the owner is cleared, the level kept.
    void Refill();

    // Carve-cycle bookkeeping: true when this carve starts a cycle (the block was intact), so
    // the caller reports the hole and schedules the refill once.
    bool BeginCarveCycle();
    void EndCarveCycle() { _isWaitingFill = false; }
    bool IsWaitingFill() const { return _isWaitingFill; }

    // Rebuild, phase 1: thin the outline and work out the side covers. Returns a mask of the
    // sides (bit = BlockSide) whose cover changed: the neighbours there must rebuild walls.
    int RebuildOutline();
    // Rebuild, phase 1, copied from the block at the same place of a layer on the same grid
    // whose last phase 1 started from this block's outline (see CanTakeOutlineOf): the result
    // is what RebuildOutline would compute, down to the point order. Same return value.
    int TakeOutline(const BlockGeometry& twin);
    bool CanTakeOutlineOf(const BlockGeometry& twin) const {
        return twin._keepRebuildInput && !twin._outlineDirty && twin._rebuildInput == _polygons;
    }
    // Whether phase 1 keeps the outline it started from, for a twin layer to compare against.
    void KeepRebuildInput(bool keep) { _keepRebuildInput = keep; }
    // Whether phase 1 leaves the wall chains to phase 2, for blocks whose mesh is built only
    // when read: the chains follow from the thinned outline alone.
    void DeferWallChains(bool defer) { _deferChains = defer; }
    // Rebuild, phase 2: top face (when the outline changed) and walls. `neighbours[s]` is the
    // cover of the facing side of the neighbour across side s, or null off the grid.
    void RebuildMesh(const std::array<const SideCover*, 4>& neighbours);

    // Whether this block's walls along `side` differ when the facing neighbour's cover goes
    // from `before` to `after`: only where this block has ground on that side can they.
    bool SideWallsChange(BlockSide side, const SideCover& before, const SideCover& after) const;

    bool OutlineDirty() const { return _outlineDirty; }
    bool MeshDirty() const { return _meshDirty; }
    void MarkWallsDirty() { _meshDirty = true; }

    const PolygonList& Polygons() const { return _polygons; }
    const PolygonList& BornPolygons() const { return _bornPolygons; }
    const SideCover& Cover(BlockSide side) const { return _cover[static_cast<int>(side)]; }
    // The cover a side had before the last RebuildOutline.
    const SideCover& PreviousCover(BlockSide side) const {
        return _previousCover[static_cast<int>(side)];
    }
    const BlockMesh& Mesh() const { return _mesh; }
    // Integer bounds of the block's own square.
    int64_t MinX() const { return _minX; }
    int64_t MinZ() const { return _minZ; }
    int64_t Size() const { return _size; }

private:
    void UpdateBoundsBox();
    // The side (BlockSide) that edge ab lies along, or -1 when it lies along none.
    int SideOfEdge(const IntPoint& a, const IntPoint& b) const;
    // The edge's extent along that side, low end first.
    static std::pair<int64_t, int64_t> SpanAlongSide(int side, const IntPoint& a,
                                                     const IntPoint& b);
    void BuildChains();
    void BuildTop();
    void AddWall(glm::vec2 p, glm::vec2 q);

    BlockSetup _setup;
    Simplify _simplify;
    PolygonList _polygons;
    PolygonList _bornPolygons;
    ClipperLib::IntRect _box{0, 0, 0, 0};  // of _polygons
    std::array<SideCover, 4> _cover;
    std::array<SideCover, 4> _previousCover;
    std::array<SideCover, 4> _scratchCover;
    std::vector<EdgeChain> _chains;  // [0, _chainCount) in use; the rest keep their buffers
    size_t _chainCount = 0;
    BlockMesh _mesh;
    // Top face cached between wall-only rebuilds.
    std::vector<glm::vec3> _topVertices;
    std::vector<int> _topTriangles;
    std::vector<glm::dvec2> _scratchPoints;
    std::vector<int> _scratchTriangles;
    std::vector<std::pair<int64_t, int64_t>> _scratchPieces;
    Polygon _scratchClip;
    int64_t _minX = 0;
    int64_t _minZ = 0;
    int64_t _size = 0;
    bool _outlineDirty = false;
    bool _meshDirty = false;
    bool _topDirty = false;
    bool _isWaitingFill = false;
    bool _keepRebuildInput = false;
    bool _deferChains = false;
    bool _chainsStale = false;  // _chains do not yet describe _polygons
    PolygonList _rebuildInput;  // the outline the last phase 1 started from, when kept
};

}  // namespace game
