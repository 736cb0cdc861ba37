// Block owners for diggers and trees, read from the terrain's blocks.
#include "game/battle/world/DigPlayerWorld.h"

#include "engine/scene/GameObject.h"
#include "game/battle/world/DBlock.h"

namespace game {

std::optional<int> MapDigWorld::HoleOwnerOf(const engine::GameObject& object) const {
    if (const DBlock* block = object.GetComponent<DBlock>()) {
        return block->CurHoleOwnerPId();
    }
    return std::nullopt;
}

}  // namespace game
