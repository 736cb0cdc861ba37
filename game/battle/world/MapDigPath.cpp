// Path carving of a digger into MapRoot::Instance(), with its effect and sound.
#include "game/battle/world/MapDigPath.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/battle/world/DigPlayerWorld.h"
#include "game/battle/world/MapRoot.h"

namespace game {

// Copies the digger's current values into the shape on each call, so a change shows at the next
// step, then leaves it to UpdatePath what to carve. The shape calls back through the private
// DigPathSink base, and those overrides read _digger, so they may run only inside this call.
void MapDigPath::Update(DigPlayer& digger) {
    _shape.DigRadius = digger.DigRadius();
    _shape.TrackRadius = digger.TrackRadius();
    _shape.TrackRadiusOffset = digger.TrackRadiusOffset();
    _shape.LeftTrackProbability = static_cast<float>(digger.LeftTrackProbability());
    _shape.RightTrackProbability = static_cast<float>(digger.RightTrackProbability());
    _shape.DigSegmentCnt = digger.DigSegmentCnt;
    _shape.DigMinDistance = digger.DigMinDistance;
    // Without a dig point object the digger's own position is carved instead.
    const engine::GameObject* point = digger.DigPointTf.Get();
    const glm::vec3 p =
        point != nullptr ? point->GetTransform().Position() : digger.GetTransform().Position();
    _digger = &digger;
    // Height is dropped: the shape works on the ground plane, with world z as its second
    // coordinate.
    _shape.UpdatePath({p.x, p.z}, engine::Engine::Get().GetTime().FixedDeltaTime,
                      digger.DigFXPointTf.Get() != nullptr, *this);
    // Cleared so that no pointer to the digger outlives the step.
    _digger = nullptr;
}

void MapDigPath::Carve(const DigShape& shape) {
    if (MapRoot* map = MapRoot::Instance()) {
        map->ExecuteClip(shape, _digger->PId, _digger->CurLvId, _digger->DigHoleLifeTime(),
                         _digger->DigDepthLv);
    }
}

void MapDigPath::PlayDigFx() {
    DigWorld* world = DigWorld::Current();
    engine::GameObject* fx = _digger->DigFXPointTf.Get();
    // A missing effect point silences the sound too, not only the visual effect.
    if (world == nullptr || fx == nullptr) {
        return;
    }
    world->PlayDigFX(fx->GetTransform().Position(), 0.5f, 1.0f);
    world->PlaySound(_digger->GetGameObject(), "chantu");
}

void MapDigPath::SpawnTrack(const std::vector<glm::vec3>& points) {
    if (MapRoot* map = MapRoot::Instance(); map != nullptr && !points.empty()) {
        map->GenTrack(points, _digger->TrackLifeTime());
    }
}

}  // namespace game
