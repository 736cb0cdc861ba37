// Block owners for diggers and trees, read from the terrain's blocks; the skin animator.
#include "game/battle/world/DigPlayerWorld.h"

#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "game/battle/world/DBlock.h"

namespace game {

std::optional<int> MapDigWorld::HoleOwnerOf(const engine::GameObject& object) const {
    if (const DBlock* block = object.GetComponent<DBlock>()) {
        return block->CurHoleOwnerPId();
    }
    return std::nullopt;
}

SkinAnimator::SkinAnimator(engine::anim::Animator& animator) : _animator(&animator) {}

void SkinAnimator::SetTrigger(std::string_view name) {
    if (engine::anim::Animator* a = _animator.Get()) {
        a->SetTrigger(name);
    }
}

void SkinAnimator::SetBool(std::string_view name, bool value) {
    if (engine::anim::Animator* a = _animator.Get()) {
        a->SetBool(name, value);
    }
}

}  // namespace game
