// One digger of a battle (the master or a robot): its physics-step rules, movement, experience
// and levels, the fall sequence into a hole and back, death volumes and revival. Carving along
// its path is delegated to a DigPath.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"
#include "game/battle/robots/AIBrain.h"
#include "game/battle/world/DigPlayerWorld.h"
#include "game/config/SkinCfg.h"

namespace engine {
class Rigidbody;
class Collider;
}  // namespace engine

namespace game {

class BattleCfgSet;
class DigPlayer;

// Carving along a digger's path (its dig shape and track marks).
class DigPath {
public:
    virtual ~DigPath() = default;
    // After each surface move with a non-zero direction.
    virtual void Update(DigPlayer& digger) = 0;
    // The next move starts afresh (a disc, no previous point).
    virtual void Restart() = 0;
};

class DigPlayer : public engine::Component {
public:
    static constexpr float SurfaceY = -0.1f;
    // Feet this close to the ground's top are clear of every block's trigger box (a box counts
    // only an overlap deeper than a hair): the next box entered starts a new fall.
    static constexpr float GroundTopY = -0.002f;
    static constexpr const char* DeadTriggerName = "DeadTrigger";
    static constexpr const char* BottomName = "地底层";

    DigPlayer();
    ~DigPlayer() override;

    // --- authored -------------------------------------------------------------------
    int PId = 0;
    engine::Handle<engine::Rigidbody> PhysicsBodyCom;
    engine::Handle<engine::Collider> PhyCC;
    std::shared_ptr<DigAnimator> SkinAC;
    // The skin model on the digger (a slot object until a skin is put on).
    engine::Handle<engine::GameObject> SkinModel;
    engine::Handle<engine::GameObject> DigPointTf;
    engine::Handle<engine::GameObject> DigFXPointTf;
    engine::Handle<engine::GameObject> HeadTrans;
    bool IsRobot = true;
    std::unique_ptr<AIBrain> AICtr;  // absent on the master
    std::unique_ptr<DigPath> Path;   // none: the digger carves nothing
    int DigDepthLv = 1;
    int DigSegmentCnt = 12;
    float DigMinDistance = 0.2f;
    // Tables to read levels from; none: the battle scene's CfgMgr.
    const BattleCfgSet* Tables = nullptr;

    // --- state ----------------------------------------------------------------------
    int CurLvId = 1;
    bool IsDead = false;
    bool IsInHole = false;
    bool IsWillFall = false;
    bool IsWork = false;
    glm::vec3 CurOpMoveDir{0.0f};

    // (pId, curValue, offset), raised by every change of CurExp.
    engine::Event<int, int, int> ExpChangedEvent;
    std::function<void(DigPlayer&)> OnDeadHandler;
    std::function<void(int pId, int holeOwnerPId, int playerLvId)> OnFallHoleHandler;
    std::function<void(int lvId)> OnLvChangedHandler;

    int CurExp() const { return _curExp; }
    void SetCurExp(int value);
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // --- level values (from the level table) -------------------------------------------
    float MoveSpeed() const { return _moveSpeed; }
    float TurnSpeed() const { return _turnSpeed; }
    float InHoleMoveSpeed() const { return _inHoleMoveSpeed; }
    float InHoleTurnSpeed() const { return _inHoleTurnSpeed; }
    float DigRadius() const { return _digRadius; }
    float TrackRadius() const { return _trackRadius; }
    float TrackRadiusOffset() const { return _trackRadiusOffset; }
    int LeftTrackProbability() const { return _leftTrackProbability; }
    int RightTrackProbability() const { return _rightTrackProbability; }
    float TrackLifeTime() const { return _trackLifeTime; }
    float DigHoleLifeTime() const { return _digHoleLifeTime; }
    float ScaleFactor() const { return _scaleFactor; }
    const std::optional<SkinEntry>& CurSkin() const { return _skinEntry; }

    // --- battle ---------------------------------------------------------------------
    void OnBattleStart(int lvId, const std::string& name);
    void OnBattleStop();
    void SyncExpToLvId();
    void SyncActorAttr(int lvId, bool isUpLv);
    void UpdateMoveDir(glm::vec3 dir) { CurOpMoveDir = dir; }
    bool CheckIsOnSurface() const;
    void OnOtherFallInMeHole(int otherLvId);
    void OnKillTree(int treeLvId);
    void DoCheatExp(int getExp);
    void OnWillFallInHole();
    void OnMeFallInHole(int holeLvId);
    void OnBackToSurfaceDig();
    void Revive(glm::vec3 newPos);
    // Wears the skin `skinId` whose catalogue row the battle looked up, shown by `model` (the
    // object that replaced SkinModel; its animator becomes SkinAC). No row (an unknown id)
    // keeps the skin in use (logged).
    void SetSkin(int skinId, const SkinEntry* entry, engine::GameObject* model = nullptr);

    // The brain's view of this digger.
    AIBody& AsAIBody();

    void FixedUpdate() override;
    void OnTriggerEnter(const engine::CollisionInfo& info) override;
    void OnCollisionEnter(const engine::CollisionInfo& info) override;
    void OnDestroy() override;

private:
    class BrainBody;
    const BattleCfgSet* Cfg() const;
    engine::Rigidbody* Body() const;
    void TurnToward(glm::vec3 dir, float maxDegrees);
    void MoveBy(glm::vec3 dir, float speed);
    void EndWillFallPause();
    // Tells the skin animator whether the digger is carving its way on the surface.
    void SetDigging(bool digging);

    int _curExp = 0;
    std::string _name;
    bool _hasHud = false;
    bool _stopped = false;  // OnBattleStop since the last OnBattleStart
    bool _digging = false;  // as last told to the skin animator
    float _moveSpeed = 0, _turnSpeed = 0, _inHoleMoveSpeed = 0, _inHoleTurnSpeed = 0;
    float _digRadius = 0, _trackRadius = 0, _trackRadiusOffset = 0;
    int _leftTrackProbability = 0, _rightTrackProbability = 0;
    float _trackLifeTime = 0, _digHoleLifeTime = 0;
    float _scaleFactor = 1.0f;
    std::optional<SkinEntry> _skinEntry;
    engine::TweenId _fallTween;
    // Blocks whose trigger boxes already credited the current fall: emptied when the digger
    // stands on the ground's top again, comes back from a hole or is revived.
    std::vector<engine::GameObjectId> _creditedBlocks;
    std::unique_ptr<BrainBody> _aiBody;
};

}  // namespace game
