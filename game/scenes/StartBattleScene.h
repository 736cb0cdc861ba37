// The start scene's component: keeps the digger on the stage in step with the skin collection
// and starts a battle through the loading scene.
#pragma once

#include <string>

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class Transform;
namespace anim {
class Animator;
}
}  // namespace engine

namespace game {

class SkinSys;
class MapSys;

// The idle pose of a digger model shown outside a battle (poses 0 to 3).
class UIPlayerAnim : public engine::Component {
public:
    static constexpr const char* IdleParamName = "IdleIndex";
    static constexpr int IdleCnt = 4;

    // Takes the model's animator (none: poses are only remembered) and a random pose.
    void Init(engine::anim::Animator* anim);
    // Clamps to 0..3, remembers it and sets the animator's float "IdleIndex".
    void SetIdle(int idleIndex);
    int SetIdleRandomly();
    int CurIdleIndex() const { return _curIdleIndex; }
    static int RandomIdleIndex();

private:
    engine::Handle<engine::anim::Animator> _anim;
    int _curIdleIndex = 0;
};

class StartBattleScene : public engine::Component {
public:
    void Start() override;
    void OnDestroy() override { Destroy(); }

    void Init(SkinSys* skinSys, MapSys* mapSys);
    void StartBattle();
    void OnClickStartBattleBtn() { StartBattle(); }
    void SetPlayerSkin(int skinId);
    void OnChangeCurSkin(int newId) { SetPlayerSkin(newId); }
    void OnChangeCurShowSkin(int newId) { SetPlayerSkin(newId); }
    void OnChangeCurUISkinAnimIdleIndex(int idleIndex);
    void OnChangeCurMap(int /*newId*/) {}
    void Destroy();

    // The object on show on the stage (replaced at every skin change).
    engine::GameObject* PlayerGO() const;
    engine::Handle<engine::GameObject> PlayerGOHandle;

private:
    SkinSys* _skinSys = nullptr;
    MapSys* _mapSys = nullptr;
};

}  // namespace game
