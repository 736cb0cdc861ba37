// Block component: collision mesh upload, trigger box, carve cycle and refill timer.
#include "game/battle/world/DBlock.h"

#include <cstdint>
#include <span>

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/battle/world/DTerrain.h"

namespace game {

namespace {
const BlockGeometry kNoBlock;
}

void DBlock::Create(const std::string& material, glm::vec3 pp, float blockSize) {
    _material = material;
    engine::GameObject& go = GetGameObject();
    if (IsNeedPhyCollider) {
        _meshCollider = go.AddComponent<engine::MeshCollider>();
    }
    if (IsNeedPhyTrigger) {
        engine::BoxCollider* box = go.AddComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize({blockSize, 1.0f, blockSize});
        box->SetCenter(pp);
        _trigger = box;
    }
}

void DBlock::Bind(DTerrain& terrain, int index, int xIdx, int zIdx) {
    _terrain = &terrain;
    _index = index;
    _xIdx = xIdx;
    _zIdx = zIdx;
}

const BlockGeometry& DBlock::Geometry() const {
    const DTerrain* terrain = _terrain.Get();
    if (terrain == nullptr || _index < 0 || _index >= terrain->Geometry().BlockCount()) {
        return kNoBlock;
    }
    return terrain->Geometry().At(_index);
}

const BlockGeometry& DBlock::HoleState() const {
    const DTerrain* terrain = _terrain.Get();
    if (terrain == nullptr || _index < 0 || _index >= terrain->Geometry().BlockCount()) {
        return kNoBlock;
    }
    return terrain->Geometry().Bookkeeping(_index);
}

int DBlock::CurHoleOwnerPId() const {
    return HoleState().CurHoleOwnerPId;
}
int DBlock::CurHoleLvId() const {
    return HoleState().CurHoleLvId;
}
float DBlock::DelayToFillSec() const {
    return HoleState().DelayToFillSec;
}
bool DBlock::IsWaittingFill() const {
    return HoleState().IsWaitingFill();
}
const PolygonList& DBlock::Polygons() const {
    return Geometry().Polygons();
}
const BlockMesh& DBlock::Mesh() const {
    DTerrain* terrain = _terrain.Get();
    if (terrain == nullptr || _index < 0 || _index >= terrain->Geometry().BlockCount()) {
        return kNoBlock.Mesh();
    }
    return terrain->MeshOf(_index);
}

std::optional<int> DBlock::HoleOwnerOf(const engine::GameObject& object) {
    if (const DBlock* block = object.GetComponent<DBlock>()) {
        return block->CurHoleOwnerPId();
    }
    return std::nullopt;
}

void DBlock::UpdateColliders() {
    engine::MeshCollider* collider = _meshCollider.Get();
    if (collider == nullptr) {
        return;
    }
    const BlockMesh& mesh = Mesh();
    // Mesh indices are never negative, and an int may be read as its unsigned counterpart:
    // the collider takes them as they are, without a copy.
    const std::span<const uint32_t> indices(
        reinterpret_cast<const uint32_t*>(mesh.Triangles.data()), mesh.Triangles.size());
    collider->SetMesh(mesh.Vertices, indices);
}

void DBlock::OnRebuilt() {
    ++_meshVersion;
    if (IsNeedPhyCollider) {
        UpdateColliders();
    }
}

void DBlock::OnCarved() {
    DTerrain* terrain = _terrain.Get();
    if (terrain == nullptr || !terrain->_geometry.Bookkeeping(_index).BeginCarveCycle()) {
        return;  // a refill is already scheduled; later carves do not move it
    }
    if (IsSyncData) {
        terrain->ReportHole(*this, 0);
    }
    // The layer keeps the schedule: a refill still pending when the map goes away never runs.
    terrain->ScheduleRefill(_index, DelayToFillSec());
}

}  // namespace game
