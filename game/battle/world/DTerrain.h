// A carvable terrain layer on the scene: builds its grid of "DBlock" children, carves shapes
// into them and rebuilds each changed block's mesh and collision at most once per step.
#pragma once

#include <functional>
#include <queue>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "game/battle/world/IClip.h"
#include "game/battle/world/TerrainGeometry.h"

namespace game {

class DBlock;
class DTerrain;
class MapRoot;

// Sees a layer's carves and refills as they are made, for checks that work the outlines out
// on their own (tests, diagnostics). It must outlive its link (DTerrain::Watch).
class TerrainWatcher {
public:
    virtual ~TerrainWatcher() = default;
    // `shape` as the carve got it; `blocks`: the indices it reached (passed the overlap test
    // and count as carved), in visit order.
    virtual void OnCarve(const DTerrain& layer, const Polygon& shape,
                         std::span<const int> blocks) = 0;
    // The block got its born outline back.
    virtual void OnRefill(const DTerrain& layer, int index) = 0;
};

class DTerrain : public engine::Component {
public:
    std::string BlockMat;
    float BlockSize = 1;
    float SimplifyEpsilonPercent = 0;  // of BlockSize
    int XCnt = 10;
    int ZCnt = 10;
    float Depth = 1;
    bool IsNeedPhyCollider = true;
    bool IsNeedPhyTrigger = false;
    bool IsSurface = false;
    bool IsSyncData = false;

    // Builds all blocks from the fields above (once; a second call rebuilds the grid).
    void Gen();
    // Carves the shape out of every block it touches; `holeLifeTime` in seconds. Layers
    // carved with the same shape share `cache` (see CarveCache).
    void ExecuteClip(const IClip& clip, int pid, int playerLvId, float holeLifeTime,
                     CarveCache* cache = nullptr);
    // Links a layer on the same grid that is carved alongside this one (both ways), so an
    // outline thinned in one is not thinned again in the other (see TerrainGeometry).
    void ShareOutlineRebuildsWith(DTerrain& twin);
    // Leaves the outline work of this layer's carves to `queue` (see CarveQueue); null
    // carves at once again.
    void LinkCarveQueue(CarveQueue* queue) { _geometry.SetCarveQueue(queue); }
    // Rebuilds mesh data and collision of every block changed since the last flush. Runs
    // before each physics step and before each frame is drawn.
    void FlushRebuilds();

    // Reports every later carve and refill of this layer to `watcher`; null stops.
    void Watch(TerrainWatcher* watcher) { _watcher = watcher; }

    DBlock* Block(int x, int z) const;
    // Mesh data of the block at `index` (see TerrainGeometry::Mesh).
    const BlockMesh& MeshOf(int index) { return _geometry.Mesh(index); }
    int BlockCount() const { return static_cast<int>(_blocks.size()); }
    const TerrainGeometry& Geometry() const { return _geometry; }
    // See TerrainGeometry::SetBuildMeshesAhead; the terrain's view turns it on when it draws.
    void SetBuildMeshesAhead(bool ahead) { _geometry.SetBuildMeshesAhead(ahead); }
    float XLength() const { return _geometry.XLength(); }
    float ZLength() const { return _geometry.ZLength(); }
    // Totals for diagnostics and benchmarks.
    long long CarveCount() const { return _carveCount; }
    long long BlockRebuildCount() const { return _rebuildCount; }

    void FixedUpdate() override;
    void LateUpdate() override;

private:
    friend class DBlock;
    // One schedule for the whole layer instead of a timer per block: thousands of blocks
    // wait for their refill at once, and only the earliest deadline needs looking at.
    void ScheduleRefill(int index, float delaySec);
    void RunDueRefills();
    void RefillBlock(int index);
    void ReportHole(const DBlock& block, int flag);

    TerrainGeometry _geometry;
    TerrainWatcher* _watcher = nullptr;
    std::vector<engine::Handle<DBlock>> _blocks;
    engine::Handle<MapRoot> _map;
    struct Refill {
        double Due;  // scaled game time
        long long Order;
        int Index;
        bool operator>(const Refill& o) const {
            return Due != o.Due ? Due > o.Due : Order > o.Order;
        }
    };
    std::priority_queue<Refill, std::vector<Refill>, std::greater<Refill>> _refills;
    long long _refillOrder = 0;
    std::vector<int> _carved;
    std::vector<int> _rebuilt;
    long long _carveCount = 0;
    long long _rebuildCount = 0;
};

}  // namespace game
