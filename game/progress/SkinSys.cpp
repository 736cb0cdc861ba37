// Skin collection operations and their events, and the skin models they put on.
#include "game/progress/SkinSys.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"

namespace game {

namespace {

// Unlock and ChangeCurSkinId first offer the id to _data and raise their event only when it was
// accepted, so listeners read the new state. Putting a model on is separate from wearing a skin:
// ReplaceSkinGo gets the template name through TryGetSkinGo, builds the new object while the old
// one still stands, copies parent, layer and placement from it, and destroys it last.
// SetLayerOfTree recurses, so it reaches every descendant of the root.
void SetLayerOfTree(engine::GameObject& root, int layer) {
    root.SetLayer(layer);
    for (engine::Transform* child : root.GetTransform().Children()) {
        SetLayerOfTree(child->GetGameObject(), layer);
    }
}

}  // namespace

SkinSys::SkinSys(int32_t defaultUnlockedId, SkinCfg cfg, SaveSys& saveSys, RangeInt rangeInt)
    : _data(defaultUnlockedId, std::move(cfg), saveSys), _rangeInt(std::move(rangeInt)) {}

bool SkinSys::Unlock(int32_t skinId) {
    if (!_data.UnlockSkin(skinId)) {
        return false;
    }
    // Only the record in memory has changed by now; it goes to the save store when Save is called.
    UnlockSkinEvent.Raise(skinId);
    return true;
}

void SkinSys::ChangeCurSkinId(int32_t newId) {
    if (_data.ChangeCurSkinId(newId)) {
        ChangedCurSkinEvent.Raise(newId);
    }
}

bool SkinSys::TryGetSkinGo(int32_t skinId, std::string& go) const {
    const SkinEntry* entry = nullptr;
    if (!_data.TryGetSkinEntry(skinId, entry)) {
        // Cleared so that a caller who reuses one string does not keep the name of an earlier
        // skin.
        go.clear();
        return false;
    }
    go = entry->GO;
    return true;
}

engine::GameObject* SkinSys::ReplaceSkinGo(engine::GameObject* oldGo, int32_t skinId,
                                           const std::string& anim, float scale) const {
    std::string model;
    if (!TryGetSkinGo(skinId, model)) {
        engine::Log().warn("SkinSys: skin {} is not in the catalogue; the model stays", skinId);
        return nullptr;
    }
    // With no old object there is no parent, layer or placement to take over, and the new model
    // keeps what its template gives it.
    engine::Transform* parent = oldGo != nullptr ? oldGo->GetTransform().Parent() : nullptr;
    engine::GameObject* next = nullptr;
    if (const engine::Template* tpl = engine::Engine::Get().Templates().Find(model)) {
        next = engine::Instantiate(*tpl, parent);
    }
    if (next == nullptr) {
        // No builder for that name: an empty stand-in keeps the place and the animator.
        engine::Log().error("SkinSys: no model template {}; skin {} shows nothing", model, skinId);
        next = engine::GameObject::Create(model,
                                          parent != nullptr ? &parent->GetGameObject() : nullptr);
    }
    engine::Transform& t = next->GetTransform();
    if (oldGo != nullptr) {
        // The whole model, so a camera that draws only the old model's layer (a preview into
        // a render texture) draws every part of the new one.
        SetLayerOfTree(*next, oldGo->Layer());
        t.SetLocalPosition(oldGo->GetTransform().LocalPosition());
        t.SetLocalRotation(oldGo->GetTransform().LocalRotation());
    }
    t.SetLocalScale(glm::vec3(scale));
    auto* animator = next->GetComponent<engine::anim::Animator>();
    if (animator == nullptr) {
        animator = next->AddComponent<engine::anim::Animator>();
    }
    animator->SetController(engine::anim::LoadController(anim));
    // This comes last because parent, layer, position and rotation are all read from the old
    // object above.
    if (oldGo != nullptr) {
        engine::Destroy(oldGo);
    }
    return next;
}

int32_t SkinSys::RandomSkinId() const {
    const auto& entries = _data.AllSkinEntries();
    if (entries.empty()) {
        return _data.DefaultUnlockedId();
    }
    // The upper bound is excluded: with 5 entries the draw is 0 to 4, which is always a valid
    // index. The empty catalogue has returned above because [0, 0) holds no value to draw.
    const int32_t index = _rangeInt(0, static_cast<int32_t>(entries.size()));
    return entries[static_cast<size_t>(index)].Id;
}

}  // namespace game
