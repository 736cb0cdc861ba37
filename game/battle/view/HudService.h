// The screen-space HUD of each digger: its name (the player's in yellow) with a level badge,
// following the digger's head on screen, every experience change floating up as a signed
// number, and a level-up tip. `HudService` makes the HUDs under one screen root.
#pragma once

#include <glm/vec2.hpp>

#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/render/SceneComponents.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
namespace engine::ui {
class Text;
}

namespace game {

class DigPlayer;
class DPlayerHud;

// A floating experience label: the gain and the loss variants, one shown at a time.
class DPlayerHudExp : public engine::Component {
public:
    engine::Handle<engine::GameObject> _addHpGo;
    engine::Handle<engine::GameObject> _reduceHpGo;
    engine::Handle<engine::ui::Text> _addHpText;
    engine::Handle<engine::ui::Text> _reduceHpText;

    void HideAll();
    // "+5" on the gain label, "-12" on the loss label; re-activating restarts its animation.
    void ShowExpChanged(int changedValue);

    static const engine::Template& Template();
};

class DPlayerHud : public engine::Component {
public:
    // How long a floating label stays before it goes back to the pool (unscaled seconds).
    static constexpr float kLabelSeconds = 5.0f;

    engine::Handle<engine::ui::Text> NameText;
    engine::Handle<engine::ui::Text> LevelText;  // the badge beside the name
    engine::Handle<engine::GameObject> LevelBadge;
    engine::Handle<engine::GameObject> UpLvTipRTf;
    engine::Handle<engine::GameObject> BindedPlayerTf;
    const engine::Template* _dPlayerHudExpTemplate = &DPlayerHudExp::Template();

    void SetDigPlayer(DigPlayer* digPlayer);
    DigPlayer* BoundPlayer() const;
    // Moves the HUD toward its anchor's place on screen (moveSpeed 100 snaps it). An anchor
    // behind the camera hides the HUD until it comes back in front.
    void SyncHudPos(float moveSpeed);
    void OnExpChanged(int pId, int curValue, int offset);
    void ShowUpLvEffect();
    void SetName(const std::string& name, bool isMaster);
    int LabelsShown() const { return _labelsShown; }

    // One drawn frame: follows the anchor, keeps the level badge and the level-up tip.
    void Tick();
    void OnDestroy() override;

    static const engine::Template& Template();

private:
    engine::Handle<DigPlayer> _digPlayer;
    bool _subscribed = false;
    bool _behindCamera = false;
    int _shownLevel = 0;
    int _labelsShown = 0;
    float _tipTimer = -1.0f;
};

// HUDs move only for frames that are drawn, after the cameras are placed, so a run without a
// window spends nothing on them.
class HudService : public engine::render::SceneDrawer {
public:
    static HudService* Instance() { return _instance.Get(); }

    engine::Handle<engine::GameObject> HudRootRTf;
    engine::Handle<engine::GameObject> NumberRootRTf;
    const engine::Template* PlayerHudTemplate = &DPlayerHud::Template();

    // A new HUD under the root, inactive; the caller binds and places it.
    DPlayerHud* GetPlayerHud();

    void Awake() override;
    void OnDestroy() override;
    void Prepare(const engine::render::FrameView& frame,
                 const std::vector<engine::render::PassView>& passes) override;

    // The HUD canvas (drawn under the battle screens) with its roots and the service.
    static HudService* Build();

private:
    static engine::Handle<HudService> _instance;
};

}  // namespace game
