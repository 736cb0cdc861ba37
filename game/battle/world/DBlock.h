// One terrain block on the scene: shows the block's mesh data, keeps its collision mesh and
// trigger box in step with it, and runs its refill timer. Its ground lives in the terrain's
// geometry; this component is the block's face toward physics and the hole grid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "game/battle/world/BlockGeometry.h"

namespace engine {
class BoxCollider;
class GameObject;
class MeshCollider;
}  // namespace engine

namespace game {

class DTerrain;

class DBlock : public engine::Component {
public:
    // Copied from the terrain before Create.
    bool IsNeedPhyCollider = true;
    bool IsNeedPhyTrigger = false;
    bool IsSurface = false;
    bool IsSyncData = false;

    // One-time set-up: the collision mesh (when wanted) and the trigger box centred at `pp`,
    // BlockSize wide and deep and 1 high, so it spans exactly the block at any block size.
    void Create(const std::string& material, glm::vec3 pp, float blockSize);

    int XIdx() const { return _xIdx; }
    int ZIdx() const { return _zIdx; }
    // Player id of the digger whose shape last touched the block; −1 while intact.
    int CurHoleOwnerPId() const;
    int CurHoleLvId() const;
    float DelayToFillSec() const;
    bool IsWaittingFill() const;
    const PolygonList& Polygons() const;
    const BlockMesh& Mesh() const;
    const std::string& Material() const { return _material; }
    int MeshVersion() const { return _meshVersion; }

    // Re-assigns the mesh to the collision mesh; an empty mesh takes no part in collisions.
    void UpdateColliders();

    // The hole owner when `object` is a block (its collision mesh or trigger box): the
    // answer a battle's DigWorld::HoleOwnerOf gives.
    static std::optional<int> HoleOwnerOf(const engine::GameObject& object);

private:
    friend class DTerrain;
    void Bind(DTerrain& terrain, int index, int xIdx, int zIdx);
    // A carve passed this block's overlap test: the first one of a cycle reports the hole and
    // schedules the refill.
    void OnCarved();
    // The terrain rebuilt the mesh data.
    void OnRebuilt();
    const BlockGeometry& Geometry() const;
    // The block's hole bookkeeping, readable while its outline work is still pending.
    const BlockGeometry& HoleState() const;

    engine::Handle<DTerrain> _terrain;
    engine::Handle<engine::MeshCollider> _meshCollider;
    engine::Handle<engine::BoxCollider> _trigger;
    std::string _material;
    int _index = -1;
    int _xIdx = 0;
    int _zIdx = 0;
    int _meshVersion = 0;
};

}  // namespace game
