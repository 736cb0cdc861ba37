// Terrain layer component: block objects, carving, refills and once-per-step rebuilds.
#include "game/battle/world/DTerrain.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/battle/world/DBlock.h"
#include "game/battle/world/MapRoot.h"

namespace game {

void DTerrain::Gen() {
    for (const auto& handle : _blocks) {
        if (DBlock* old = handle.Get()) {
            engine::Destroy(&old->GetGameObject());
        }
    }
    _blocks.clear();
    // Queued refills hold block indices of the old grid; kept, they would refill blocks of the new
    // one at the old times.
    _refills = {};

    TerrainSettings settings;
    settings.BlockSize = BlockSize;
    settings.SimplifyEpsilonPercent = SimplifyEpsilonPercent;
    settings.XCnt = XCnt;
    settings.ZCnt = ZCnt;
    settings.Depth = Depth;
    settings.IsSurface = IsSurface;
    // Nothing collides with a layer without colliders; its meshes wait until drawn.
    settings.MeshOnDemand = !IsNeedPhyCollider;
    _geometry.Gen(settings);
    // The geometry may have replaced unusable values with defaults.
    BlockSize = _geometry.Settings().BlockSize;
    XCnt = _geometry.Settings().XCnt;
    ZCnt = _geometry.Settings().ZCnt;
    _map = GetGameObject().GetComponentInParent<MapRoot>();

    engine::GameObject& self = GetGameObject();
    _blocks.resize(static_cast<size_t>(XCnt) * ZCnt);
    for (int i = 0; i < XCnt; ++i) {
        for (int j = 0; j < ZCnt; ++j) {
            engine::GameObject* go = engine::GameObject::Create("DBlock", &self);
            go->SetLayer(self.Layer());
            DBlock* block = go->AddComponent<DBlock>();
            block->IsNeedPhyCollider = IsNeedPhyCollider;
            block->IsNeedPhyTrigger = IsNeedPhyTrigger;
            block->IsSurface = IsSurface;
            block->IsSyncData = IsSyncData;
            // x runs fastest: with XCnt 10, column 3 of row 2 is block 23. Block() uses the same
            // formula, so change both together.
            const int index = i + j * XCnt;
            // Bind must come before OnRebuilt, which reads the mesh through the terrain and index;
            // an unbound block would get an empty one. The flags are copied earlier still because
            // Create reads them.
            block->Bind(*this, index, i, j);
            block->Create(BlockMat,
                          {(static_cast<float>(i) + 0.5f) * BlockSize, -0.5f,
                           (static_cast<float>(j) + 0.5f) * BlockSize},
                          BlockSize);
            _blocks[index] = block;
            block->OnRebuilt();
        }
    }
}

void DTerrain::ExecuteClip(const IClip& clip, int pid, int playerLvId, float holeLifeTime,
                           CarveCache* cache) {
    _carved.clear();
    _geometry.ExecuteClip(clip, pid, playerLvId, holeLifeTime, _carved, cache);
    _carveCount += static_cast<long long>(_carved.size());
    if (_watcher != nullptr) {
        _watcher->OnCarve(*this, clip.GetVertices(), _carved);
    }
    for (const int index : _carved) {
        if (DBlock* block = _blocks[index].Get()) {
            block->OnCarved();
        }
    }
}

void DTerrain::ShareOutlineRebuildsWith(DTerrain& twin) {
    _geometry.SetOutlineTwin(&twin._geometry);
}

void DTerrain::FlushRebuilds() {
    _rebuilt.clear();
    _geometry.RebuildDirty(_rebuilt);
    _rebuildCount += static_cast<long long>(_rebuilt.size());
    for (const int index : _rebuilt) {
        if (DBlock* block = _blocks[index].Get()) {
            block->OnRebuilt();
        }
    }
}

// Refills run first so that a block refilled now gets its mesh and collision back in this same
// flush, not the next one.
void DTerrain::FixedUpdate() {
    RunDueRefills();
    FlushRebuilds();
}

void DTerrain::LateUpdate() {
    RunDueRefills();
    FlushRebuilds();
}

void DTerrain::ScheduleRefill(int index, float delaySec) {
    const double now = engine::Engine::Get().GetTime().Time;
    // NaN, infinite and negative delays become 0, so the block refills at the next check. A NaN
    // deadline would also break the queue's ordering.
    const double delay = std::isfinite(delaySec) && delaySec > 0 ? delaySec : 0.0;
    // The running number breaks ties: blocks with equal deadlines refill in the order they were
    // scheduled.
    _refills.push({now + delay, _refillOrder++, index});
}

void DTerrain::RunDueRefills() {
    const double now = engine::Engine::Get().GetTime().Time;
    // The earliest deadline is on top, so the loop can stop at the first one still ahead. With now
    // at 12.5, entries due at 12.0 and 12.5 run and 12.6 stays.
    while (!_refills.empty() && _refills.top().Due <= now) {
        const int index = _refills.top().Index;
        _refills.pop();
        RefillBlock(index);
    }
}

void DTerrain::RefillBlock(int index) {
    if (index < 0 || index >= BlockCount()) {
        return;
    }
    // The ground is restored even if the block's component is gone; only the report below needs
    // it.
    _geometry.Refill(index);
    if (_watcher != nullptr) {
        _watcher->OnRefill(*this, index);
    }
    DBlock* block = _blocks[index].Get();
    if (block != nullptr && block->IsSyncData) {
        ReportHole(*block, 1);
    }
}

// Flag 0 comes from a block's first carve of a cycle, 1 from its refill. The row (z) is passed
// before the column (x). With no map above the layer the global instance is used, and without
// either nothing is sent.
void DTerrain::ReportHole(const DBlock& block, int flag) {
    MapRoot* map = _map.Get();
    if (map == nullptr) {
        map = MapRoot::Instance();
    }
    if (map != nullptr) {
        map->SyncData(block.ZIdx(), block.XIdx(), flag);
    }
}

DBlock* DTerrain::Block(int x, int z) const {
    // Each coordinate is checked on its own, since x = 10 in a grid 10 wide would otherwise land
    // on block (0, 1). The size check covers calls before Gen, when the counts are set but no
    // blocks exist.
    if (x < 0 || z < 0 || x >= XCnt || z >= ZCnt ||
        static_cast<size_t>(x + z * XCnt) >= _blocks.size()) {
        return nullptr;
    }
    return _blocks[x + z * XCnt].Get();
}

}  // namespace game
