// Start scene: the stage digger follows the worn and the previewed skin; the start button loads
// the loading scene.
#include "game/scenes/StartBattleScene.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/progress/GameSys.h"
#include "game/scenes/SceneNames.h"
#include "game/ui/AudioService.h"
#include "game/ui/SoundNames.h"

namespace game {

// Keeps the stage model of the start scene in step with the skin system. Start fetches the systems
// from GameSys and hands them to Init, which subscribes to their events, requests the first model
// and starts the music. Skin changes and previews both end in SetPlayerSkin, which swaps the model
// behind PlayerGOHandle, while pose changes go to the UIPlayerAnim on whichever model is there.
// Destroy takes the subscriptions back.
void UIPlayerAnim::Init(engine::anim::Animator* anim) {
    _anim = anim;
    SetIdleRandomly();
}

void UIPlayerAnim::SetIdle(int idleIndex) {
    // With IdleCnt at 4, an index of 7 is stored as 3 and -1 as 0. The value is kept even when
    // there is no animator to receive it.
    _curIdleIndex = std::clamp(idleIndex, 0, IdleCnt - 1);
    if (engine::anim::Animator* anim = _anim.Get()) {
        anim->SetFloat(IdleParamName, static_cast<float>(_curIdleIndex));
    }
}

int UIPlayerAnim::SetIdleRandomly() {
    SetIdle(RandomIdleIndex());
    return _curIdleIndex;
}

int UIPlayerAnim::RandomIdleIndex() {
    return engine::Engine::Get().Rng().Range(0, IdleCnt);
}

void StartBattleScene::Start() {
    GameSys* gameSys = GameSys::Instance();
    // Without a GameSys nothing gets subscribed and both system pointers stay null, so Destroy has
    // nothing to undo.
    if (gameSys == nullptr) {
        return;
    }
    Init(&gameSys->SkinSys(), &gameSys->MapSys());
    gameSys->EnterStartScene();
}

void StartBattleScene::Init(SkinSys* skinSys, MapSys* mapSys) {
    _skinSys = skinSys;
    _mapSys = mapSys;
    _skinSys->ChangedCurSkinEvent.Add(this, &StartBattleScene::OnChangeCurSkin);
    _skinSys->ChangeCurShowSkinEvent.Add(this, &StartBattleScene::OnChangeCurShowSkin);
    _skinSys->ChangeCurUISkinAnimIdleIndexEvent.Add(
        this, &StartBattleScene::OnChangeCurUISkinAnimIdleIndex);
    _mapSys->ChangedCurMapEvent.Add(this, &StartBattleScene::OnChangeCurMap);
    // Has to come before the lookup below, since PlayerGO answers null until a model has been put
    // on the stage.
    SetPlayerSkin(_skinSys->CurSkinId());
    if (engine::GameObject* go = PlayerGO()) {
        go->AddComponent<UIPlayerAnim>()->Init(go->GetComponent<engine::anim::Animator>());
    }
    if (AudioService* audio = AudioService::Instance()) {
        audio->PlayBgMusic(sounds::kStartSceneMusic);
    }
}

engine::GameObject* StartBattleScene::PlayerGO() const {
    return PlayerGOHandle.Get();
}

void StartBattleScene::SetPlayerSkin(int skinId) {
    if (_skinSys == nullptr) {
        return;
    }
    const SkinEntry* entry = nullptr;
    if (!_skinSys->TryGetSkinEntry(skinId, entry) || entry == nullptr) {
        // An id the catalogue does not hold keeps the model on stage rather than a bare stand-in.
        engine::Log().warn("StartBattleScene: skin {} has no catalogue row; stage unchanged",
                           skinId);
        return;
    }
    engine::GameObject* old = PlayerGO();
    // With no model yet, an empty "Player" object under this one gives ReplaceSkinGo something to
    // replace.
    if (old == nullptr) {
        old = engine::GameObject::Create("Player", &GetGameObject());
    }
    if (engine::GameObject* next = _skinSys->ReplaceSkinGo(old, skinId, entry->InStartSceneAnim,
                                                           entry->ScaleInStartScene)) {
        PlayerGOHandle = next;
    }
}

void StartBattleScene::OnChangeCurUISkinAnimIdleIndex(int idleIndex) {
    engine::GameObject* go = PlayerGO();
    if (go == nullptr) {
        return;
    }
    auto* anim = go->GetComponent<UIPlayerAnim>();
    // A model that arrived through a skin change may not carry the pose component yet, so it is
    // added on demand. The random pose from its Init is overwritten at once by SetIdle below.
    if (anim == nullptr) {
        anim = go->AddComponent<UIPlayerAnim>();
        anim->Init(go->GetComponent<engine::anim::Animator>());
    }
    anim->SetIdle(idleIndex);
}

void StartBattleScene::StartBattle() {
    engine::SceneManager::Load(kLoadingScene);
}

void StartBattleScene::Destroy() {
    // Clearing each pointer after its removals makes a second call harmless, for example an
    // explicit Destroy followed by OnDestroy.
    if (_mapSys != nullptr) {
        _mapSys->ChangedCurMapEvent.Remove(this, &StartBattleScene::OnChangeCurMap);
        _mapSys = nullptr;
    }
    if (_skinSys != nullptr) {
        _skinSys->ChangedCurSkinEvent.Remove(this, &StartBattleScene::OnChangeCurSkin);
        _skinSys->ChangeCurShowSkinEvent.Remove(this, &StartBattleScene::OnChangeCurShowSkin);
        _skinSys->ChangeCurUISkinAnimIdleIndexEvent.Remove(
            this, &StartBattleScene::OnChangeCurUISkinAnimIdleIndex);
        _skinSys = nullptr;
    }
}

}  // namespace game
