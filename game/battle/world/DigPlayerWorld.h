// What diggers and trees need from the battle around them: the owner of a terrain block, sounds
// and effects, the battle's credit for fallen trees, the digger's HUD and skin animator.
// The battle installs one DigWorld; without one, those requests are skipped.
#pragma once

#include <glm/vec3.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Handle.h"

namespace engine {
class GameObject;
namespace anim {
class Animator;
}
}  // namespace engine

namespace game {

class DigPlayer;
class DTreeUnit;

class DigWorld {
public:
    virtual ~DigWorld() = default;

    // The installed world, or nullptr.
    static DigWorld* Current() { return _current; }
    static void SetCurrent(DigWorld* world) { _current = world; }

    // The block's CurHoleOwnerPId when `object` is a terrain block (its mesh or trigger box);
    // none for any other object.
    virtual std::optional<int> HoleOwnerOf(const engine::GameObject& object) const = 0;
    // Plays a named clip on the object's own sound emitter through the audio service.
    virtual void PlaySound(engine::GameObject& /*emitter*/, const std::string& /*clip*/) {}
    virtual void PlayDigFX(glm::vec3 /*position*/, float /*life*/, float /*scale*/) {}
    // A tree died over a hole of `killerPId` (the battle pays its OnKillTree).
    virtual void OnTreeDead(int /*killerPId*/, DTreeUnit& /*tree*/) {}
    // The digger's first battle start: bind and show its HUD.
    virtual void AttachHud(DigPlayer& /*digger*/) {}

private:
    static inline DigWorld* _current = nullptr;
};

// The terrain answers block owners: its DBlock objects carry both the collision mesh and the
// trigger box. The battle derives from this for sounds, effects, HUDs and tree credits.
class MapDigWorld : public DigWorld {
public:
    std::optional<int> HoleOwnerOf(const engine::GameObject& object) const override;
};

// Installs a world for a scope (battle scene, test) and restores the previous one.
class ScopedDigWorld {
public:
    explicit ScopedDigWorld(DigWorld& world) : _previous(DigWorld::Current()) {
        DigWorld::SetCurrent(&world);
    }
    ~ScopedDigWorld() { DigWorld::SetCurrent(_previous); }
    ScopedDigWorld(const ScopedDigWorld&) = delete;
    ScopedDigWorld& operator=(const ScopedDigWorld&) = delete;

private:
    DigWorld* _previous;
};

// The parameters a digger sets on its skin's animation controller: the triggers "WillFall",
// "Falling" and "Revive", the bools "IsInHole" and "IsDigging".
class DigAnimator {
public:
    virtual ~DigAnimator() = default;
    virtual void SetTrigger(std::string_view name) = 0;
    virtual void SetBool(std::string_view name, bool value) = 0;
};

// The engine animator on a skin model, as the digger drives it; nothing once the model is gone.
class SkinAnimator : public DigAnimator {
public:
    explicit SkinAnimator(engine::anim::Animator& animator);
    void SetTrigger(std::string_view name) override;
    void SetBool(std::string_view name, bool value) override;

private:
    engine::Handle<engine::anim::Animator> _animator;
};

}  // namespace game
