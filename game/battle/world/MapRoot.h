// The root of a map: its two terrain layers carved together, the coarse hole grid robots ask
// about, and the pooled track marks diggers leave beside their trail.
#pragma once

#include <functional>
#include <queue>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "game/battle/world/IClip.h"
#include "game/battle/world/TerrainGeometry.h"

namespace engine {
class GameObject;
}

namespace game {

class DTerrain;
class DTrackUnit;

class MapRoot : public engine::Component {
public:
    // The current map: the one created last that still exists.
    static MapRoot* Instance() { return _instance; }

    engine::Handle<DTerrain> MidLayer;
    engine::Handle<DTerrain> TopLayer;
    // Names of track mark templates, drawn at random.
    std::vector<std::string> TrackUnitTemplateList;
    float MapWidth = 100;
    float MapHeight = 100;
    int XCnt = 10;
    int ZCnt = 10;
    // Decoration layer of the map's template.
    engine::Handle<engine::GameObject> DecalLayerGo;

    // Becomes the current map, builds both layers (mid first) and the hole grid. Runs once;
    // Start calls it for maps whose builder did not.
    void Create();
    bool IsCreated() const { return _created; }

    void SyncData(int zIdx, int xIdx, int flag);
    // Whether the block under the point reads as carved; everything off the grid is a hole.
    bool CheckPosIsHole(float posX, float posZ) const;
    // Carves the top layer, then the middle one. `digDepthLv` has no effect on the carve.
    void ExecuteClip(const IClip& clip, int pId, int playerLvId, float holeLifeTime,
                     int digDepthLv);
    // One track mark per position, in order; each returns to the pool after `lifeTime`
    // seconds of unscaled time.
    void GenTrack(const std::vector<glm::vec3>& posList, float lifeTime);
    void RecycleTrackUnit(engine::GameObject& track);
    void HideDecalLayer();

    // Grid cell (1 intact, 0 carved); 1 off the grid.
    int HoleFlag(int zIdx, int xIdx) const;
    size_t TrackPoolSize() const { return _trackUnitPool.size(); }

    // Returns `track` to the pool after `lifeTime` seconds of unscaled time.
    void ScheduleRecycle(DTrackUnit& track, float lifeTime);

    void Start() override { Create(); }
    void LateUpdate() override;
    void OnDestroy() override;

    // The block size the hole grid is laid out in: that of the layer that writes it.
    float GridBlockSize() const;

private:
    static inline MapRoot* _instance = nullptr;
    std::vector<engine::Handle<engine::GameObject>> _trackUnitPool;
    std::vector<int> _data;  // [zIdx * XCnt + xIdx]
    CarveCache _carveCache;  // one shape's results, shared by the two layers
    // The layers' outline work, run with their rebuilds before the next physics step.
    CarveQueue _carveQueue;
    bool _carveWorkHandedOver = false;
    // Live marks by due time (unscaled): one schedule for all marks instead of a delayed
    // call each.
    struct Recycle {
        double Due;
        long long Order;
        engine::Handle<DTrackUnit> Track;
        int Birth;
        bool operator>(const Recycle& o) const {
            return Due != o.Due ? Due > o.Due : Order > o.Order;
        }
    };
    std::priority_queue<Recycle, std::vector<Recycle>, std::greater<Recycle>> _recycles;
    long long _recycleOrder = 0;
    bool _created = false;
    bool _warnedNoTracks = false;
};

}  // namespace game
