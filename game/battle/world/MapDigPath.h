// A digger's carving along its path into the current map: the digger's level values shape
// the disc and capsules, the map carves both layers and lays the track marks.
#pragma once

#include <vector>

#include "game/battle/world/DigPlayer.h"
#include "game/battle/world/DigShape.h"

namespace game {

class MapDigPath : public DigPath, private DigPathSink {
public:
    void Update(DigPlayer& digger) override;
    void Restart() override { _shape.SetMoveFlag(DigShape::Fresh); }

    const DigShape& Shape() const { return _shape; }
    DigShape& Shape() { return _shape; }

private:
    void Carve(const DigShape& shape) override;
    void PlayDigFx() override;
    void SpawnTrack(const std::vector<glm::vec3>& points) override;

    DigShape _shape;
    DigPlayer* _digger = nullptr;  // only during Update
};

}  // namespace game
