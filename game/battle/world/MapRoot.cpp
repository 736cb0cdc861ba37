// Map root: layer building and carving, hole grid queries, track mark pool.
#include "game/battle/world/MapRoot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/battle/world/DTerrain.h"
#include "game/battle/world/DTrackUnit.h"

namespace game {

void MapRoot::Create() {
    if (_created) {
        return;
    }
    _created = true;
    _instance = this;
    if (XCnt < 0 || ZCnt < 0) {
        engine::Log().error("map: block counts {}x{} are negative, using 10x10", XCnt, ZCnt);
        XCnt = 10;
        ZCnt = 10;
    }
    for (DTerrain* layer : {MidLayer.Get(), TopLayer.Get()}) {
        if (layer == nullptr) {
            continue;
        }
        layer->XCnt = XCnt;
        layer->ZCnt = ZCnt;
        layer->Gen();
    }
    // The map carves and refills its layers together, so their outlines stay alike.
    if (TopLayer.Get() != nullptr && MidLayer.Get() != nullptr) {
        TopLayer->ShareOutlineRebuildsWith(*MidLayer.Get());
    }
    // Mid first, as the layers flush: the layer rebuilt first thins, its twin copies.
    for (DTerrain* layer : {MidLayer.Get(), TopLayer.Get()}) {
        if (layer != nullptr) {
            layer->LinkCarveQueue(&_carveQueue);
        }
    }
    if (const DTerrain* layer = TopLayer.Get() ? TopLayer.Get() : MidLayer.Get()) {
        // A layer may have refused the counts; the grid follows what was built.
        XCnt = layer->XCnt;
        ZCnt = layer->ZCnt;
    }
    _trackUnitPool.clear();
    _data.assign(static_cast<size_t>(XCnt) * ZCnt, 1);
}

void MapRoot::OnDestroy() {
    if (_instance == this) {
        _instance = nullptr;
    }
    // Marks have no parent; without their map nothing would ever take them back.
    for (const auto& pooled : _trackUnitPool) {
        if (engine::GameObject* go = pooled.Get()) {
            engine::Destroy(go);
        }
    }
    _trackUnitPool.clear();
    while (!_recycles.empty()) {
        if (DTrackUnit* unit = _recycles.top().Track.Get()) {
            engine::Destroy(&unit->GetGameObject());
        }
        _recycles.pop();
    }
}

void MapRoot::ScheduleRecycle(DTrackUnit& track, float lifeTime) {
    const double now = engine::Engine::Get().GetTime().UnscaledTime;
    const double life = std::isfinite(lifeTime) && lifeTime > 0 ? lifeTime : 0.0;
    _recycles.push(
        {now + life, _recycleOrder++, engine::Handle<DTrackUnit>(&track), track.Births()});
}

void MapRoot::LateUpdate() {
    const double now = engine::Engine::Get().GetTime().UnscaledTime;
    while (!_recycles.empty() && _recycles.top().Due <= now) {
        const Recycle r = _recycles.top();
        _recycles.pop();
        DTrackUnit* unit = r.Track.Get();
        if (unit != nullptr && unit->Births() == r.Birth) {
            RecycleTrackUnit(unit->GetGameObject());
        }
    }
}

void MapRoot::SyncData(int zIdx, int xIdx, int flag) {
    if (zIdx < 0 || xIdx < 0 || zIdx >= ZCnt || xIdx >= XCnt) {
        return;
    }
    _data[static_cast<size_t>(zIdx) * XCnt + xIdx] = flag;
}

int MapRoot::HoleFlag(int zIdx, int xIdx) const {
    if (zIdx < 0 || xIdx < 0 || zIdx >= ZCnt || xIdx >= XCnt || _data.empty()) {
        return 1;
    }
    return _data[static_cast<size_t>(zIdx) * XCnt + xIdx];
}

float MapRoot::GridBlockSize() const {
    for (const DTerrain* layer : {TopLayer.Get(), MidLayer.Get()}) {
        if (layer != nullptr && layer->IsSyncData) {
            return layer->BlockSize;
        }
    }
    const DTerrain* any = TopLayer.Get() ? TopLayer.Get() : MidLayer.Get();
    return any != nullptr ? any->BlockSize : 1.0f;
}

bool MapRoot::CheckPosIsHole(float posX, float posZ) const {
    if (!std::isfinite(posX) || !std::isfinite(posZ) || _data.empty()) {
        return true;
    }
    // The block under the point: floor of the coordinate over the block size.
    const float size = GridBlockSize();
    const double x = std::floor(static_cast<double>(posX) / size);
    const double z = std::floor(static_cast<double>(posZ) / size);
    if (x < 0 || z < 0 || x >= XCnt || z >= ZCnt) {
        return true;
    }
    return _data[static_cast<size_t>(z) * XCnt + static_cast<size_t>(x)] == 0;
}

void MapRoot::ExecuteClip(const IClip& clip, int pId, int playerLvId, float holeLifeTime,
                          int /*digDepthLv*/) {
    _carveCache.Clear();
    if (DTerrain* top = TopLayer.Get()) {
        top->ExecuteClip(clip, pId, playerLvId, holeLifeTime, &_carveCache);
    }
    if (DTerrain* mid = MidLayer.Get()) {
        mid->ExecuteClip(clip, pId, playerLvId, holeLifeTime, &_carveCache);
    }
    // The polygon work and the rebuilds of a step's carves run on the step's lanes once every
    // digger has moved, and their meshes reach the physics before the step: a carve is no
    // ground for the physics from the step it was made in, as it is none for the hole grid.
    if (!_carveQueue.Empty() && !_carveWorkHandedOver) {
        _carveWorkHandedOver = true;
        engine::Engine& engine = engine::Engine::Get();
        const int lanes = std::min(engine.StepLanes(), CarveQueue::kMaxLanes);
        _carveQueue.PrepareLanes();
        for (int lane = lanes - 1; lane >= 0; --lane) {
            engine.RunBeforeNextPhysicsStep(
                Id(), [this, lane, lanes] { _carveQueue.RunAndRebuildAhead(lane, lanes); }, lane);
        }
        engine.FinishBeforeNextPhysicsStep(Id(), [this] {
            _carveWorkHandedOver = false;
            for (DTerrain* layer : {MidLayer.Get(), TopLayer.Get()}) {
                if (layer != nullptr) {
                    layer->FlushRebuilds();
                }
            }
        });
    }
}

void MapRoot::GenTrack(const std::vector<glm::vec3>& posList, float lifeTime) {
    engine::Engine& engine = engine::Engine::Get();
    for (const glm::vec3& p : posList) {
        engine::GameObject* track = nullptr;
        // Pooled marks are taken at random so the template mix stays random; entries whose
        // object was destroyed meanwhile are dropped.
        while (track == nullptr && !_trackUnitPool.empty()) {
            const int r = engine.Rng().Range(0, static_cast<int>(_trackUnitPool.size()));
            track = _trackUnitPool[r].Get();
            _trackUnitPool.erase(_trackUnitPool.begin() + r);
        }
        if (track == nullptr) {
            if (TrackUnitTemplateList.empty()) {
                if (!_warnedNoTracks) {
                    engine::Log().error("map: no track mark templates, no marks are laid");
                    _warnedNoTracks = true;
                }
                return;
            }
            const int r = engine.Rng().Range(0, static_cast<int>(TrackUnitTemplateList.size()));
            const engine::Template* tpl = engine.Templates().Find(TrackUnitTemplateList[r]);
            if (tpl != nullptr) {
                track = engine::Instantiate(*tpl);
            }
            if (track == nullptr) {
                if (!_warnedNoTracks) {
                    engine::Log().error("map: track mark template \"{}\" cannot be built",
                                        TrackUnitTemplateList[r]);
                    _warnedNoTracks = true;
                }
                continue;
            }
        }
        track->GetTransform().SetPosition(p);
        track->SetActive(true);
        DTrackUnit* unit = track->GetComponent<DTrackUnit>();
        if (unit == nullptr) {
            unit = track->AddComponent<DTrackUnit>();
        }
        unit->OnBorn(lifeTime, this);
    }
}

void MapRoot::RecycleTrackUnit(engine::GameObject& track) {
    track.SetActive(false);
    _trackUnitPool.emplace_back(&track);
}

void MapRoot::HideDecalLayer() {
    if (engine::GameObject* decal = DecalLayerGo.Get()) {
        decal->SetActive(false);
    }
}

}  // namespace game
