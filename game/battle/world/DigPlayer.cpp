// Digger: physics-step rules, experience and levels, the fall into a hole and back, death.
#include "game/battle/world/DigPlayer.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/config/CfgMgr.h"
#include "game/ui/SoundNames.h"

namespace game {

namespace {

// Yaw that looks along `dir` on the ground (+z forward, y up).
glm::quat LookRotation(glm::vec3 dir) {
    // The arguments are (x, z), so yaw 0 faces +z and a `dir` along +x gives 90 degrees. The
    // length of `dir` does not matter.
    const float yaw = std::atan2(dir.x, dir.z);
    return glm::angleAxis(yaw, glm::vec3(0, 1, 0));
}

// Plays `clip` on the digger's own emitter, where the battle has a world to hear it.
void PlayOn(engine::GameObject& emitter, const std::string& clip) {
    if (DigWorld* w = DigWorld::Current()) {
        w->PlaySound(emitter, clip);
    }
}

// Turns from `from` towards `to` by at most `maxDegrees`, taking the shorter arc.
glm::quat RotateTowards(glm::quat from, glm::quat to, float maxDegrees) {
    float d = glm::dot(from, to);
    // A quaternion and its negative are the same rotation. A negative dot means this pair would
    // interpolate the long way round, so the target's sign is flipped.
    if (d < 0) {
        to = -to;
        d = -d;
    }
    // The dot of two unit quaternions is the cosine of half the angle between them, hence the
    // doubling. The cap at 1 keeps a rounding excess from making acos return NaN.
    const float angle = glm::degrees(2.0f * std::acos(std::min(d, 1.0f)));
    // A target within reach is returned exactly, which also keeps a near-zero angle out of the
    // division below.
    if (angle <= maxDegrees || angle < 1e-4f) {
        return to;
    }
    if (maxDegrees <= 0) {
        return from;
    }
    // With 20 degrees to go and 5 allowed, the factor is 0.25, a quarter of the arc.
    return glm::normalize(glm::slerp(from, to, maxDegrees / angle));
}

// Experience is an int: sums and offsets saturate instead of overflowing.
int Saturate(long long v) {
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The sum is formed in 64 bits before clamping, so INT_MAX + 10 stays INT_MAX instead of wrapping
// to a negative value.
int SaturatingAdd(int a, int b) {
    return Saturate(static_cast<long long>(a) + b);
}

}  // namespace

// Adapter that lets a brain read and steer the digger through AIBody without knowing DigPlayer. It
// holds no state of its own, and the digger owns it, so the reference stays valid for its whole
// life.
class DigPlayer::BrainBody : public AIBody {
public:
    explicit BrainBody(DigPlayer& digger) : _d(digger) {}
    int PId() const override { return _d.PId; }
    int CurLvId() const override { return _d.CurLvId; }
    glm::vec3 Position() const override { return _d.GetTransform().Position(); }
    glm::vec3 Forward() const override { return _d.GetTransform().Forward(); }
    glm::vec3 MoveDir() const override { return _d.CurOpMoveDir; }
    void SetMoveDir(const glm::vec3& dir) override { _d.CurOpMoveDir = dir; }
    void DoCheatExp(int getExp) override { _d.DoCheatExp(getExp); }
    std::string ObjectName() const override { return _d.GetGameObject().Name(); }

private:
    DigPlayer& _d;
};

// The body only stores the reference here, so passing `*this` before construction has finished
// reads no members.
DigPlayer::DigPlayer() : _aiBody(std::make_unique<BrainBody>(*this)) {}
// Defined here because BrainBody is complete only in this file, and the unique_ptr needs the full
// type to delete it.
DigPlayer::~DigPlayer() = default;

AIBody& DigPlayer::AsAIBody() {
    return *_aiBody;
}

// An explicitly set table wins over the shared one. The result can be null, so callers check it
// before reading rows.
const BattleCfgSet* DigPlayer::Cfg() const {
    if (Tables != nullptr) {
        return Tables;
    }
    return CfgMgr::Instance();
}

// Stores before raising, so a listener that reads CurExp sees the new value. Going from 50 to -1
// raises an offset of -51, and setting an equal value raises nothing. The level is not touched:
// callers follow up with SyncExpToLvId.
void DigPlayer::SetCurExp(int value) {
    if (value == _curExp) {
        return;
    }
    const int old = _curExp;
    _curExp = value;
    ExpChangedEvent.Raise(PId, value, Saturate(static_cast<long long>(value) - old));
}

// Derives the level from experience alone, so it can go down as well as up. A row's Exp is the
// amount at which its level is left: with rows of 10, 30 and 60, experience 9 gives level 1, 10
// gives level 2, and 60 runs off the table and is brought back to level 3.
void DigPlayer::SyncExpToLvId() {
    const BattleCfgSet* cfg = Cfg();
    if (cfg == nullptr) {
        return;
    }
    const ActorAttrCfg& table = cfg->ActorAttrCfg;
    const int rows = static_cast<int>(table.EntryList.size());
    int lv = 1;
    const ActorAttrEntry* row = table.GetEntry(lv);
    while (row != nullptr && row->Exp <= _curExp && lv <= rows) {
        row = table.GetEntry(++lv);
    }
    // Experience past every row belongs to the last row's level, not to the level held.
    if (row == nullptr && lv > 1) {
        --lv;
    }
    if (lv != CurLvId) {
        // The chime rewards the player; rivals' level-ups all over the field would drown it.
        const bool up = lv > CurLvId;
        SyncActorAttr(lv, false);
        // SyncActorAttr leaves CurLvId alone when the level has no row, so the level is compared
        // again before the chime plays.
        if (up && !IsRobot && CurLvId == lv) {
            PlayOn(GetGameObject(), sounds::kLevelUp);
        }
    }
}

// Copies a level's row into the digger. A level without a row changes nothing, so the digger keeps
// its earlier values as a consistent set.
void DigPlayer::SyncActorAttr(int lvId, bool /*isUpLv*/) {
    const BattleCfgSet* cfg = Cfg();
    const ActorAttrEntry* row = cfg != nullptr ? cfg->ActorAttrCfg.GetEntry(lvId) : nullptr;
    if (row == nullptr) {
        return;
    }
    CurLvId = lvId;
    _moveSpeed = row->DigMoveSpeed;
    _turnSpeed = row->DigTurnSpeed;
    _inHoleMoveSpeed = row->InHoleMoveSpeed;
    _inHoleTurnSpeed = row->InHoleTurnSpeed;
    _digRadius = row->DigRadius;
    _trackRadius = row->TrackRadius;
    _trackRadiusOffset = row->TrackRadiusOffset;
    _leftTrackProbability = row->LeftTrackProbability;
    _rightTrackProbability = row->RightTrackProbability;
    // Track marks and holes take their life times from the same column.
    _trackLifeTime = row->DigHoleLifeTime;
    _digHoleLifeTime = row->DigHoleLifeTime;
    _scaleFactor = row->ScaleFactor;
    GetTransform().SetLocalScale(glm::vec3(_scaleFactor));
    // Raised last, so the handler sees the new level with its speeds, radii and scale already in
    // place.
    if (OnLvChangedHandler) {
        OnLvChangedHandler(CurLvId);
    }
}

engine::Rigidbody* DigPlayer::Body() const {
    return PhysicsBodyCom.Get();
}

bool DigPlayer::CheckIsOnSurface() const {
    return GetTransform().Position().y >= SurfaceY;
}

// Can run again for later battles: level and work flags are set on each start, while the name and
// HUD are taken only on the first.
void DigPlayer::OnBattleStart(int lvId, const std::string& name) {
    SyncActorAttr(lvId, false);
    _stopped = false;
    IsWork = true;
    if (!_hasHud) {
        _hasHud = true;
        _name = name;
        if (DigWorld* w = DigWorld::Current()) {
            w->AttachHud(*this);
        }
    }
    if (IsRobot && AICtr) {
        // The brain needs its body before the transition, since entering a state may already read
        // the digger.
        AICtr->Player = _aiBody.get();
        AICtr->BrainActive = true;
        AICtr->TransitionToState("Dig");
    }
}

void DigPlayer::OnBattleStop() {
    IsWork = false;
    // The fall pause clears IsWork too, so this separate flag is what tells a real stop from a
    // pause.
    _stopped = true;
    SetDigging(false);
}

// Feeds the hole's owner by the level of the digger that fell in. An owner who is falling or in a
// hole gets nothing.
void DigPlayer::OnOtherFallInMeHole(int otherLvId) {
    if (IsWillFall || IsInHole) {
        return;
    }
    const BattleCfgSet* cfg = Cfg();
    const HoleAttrEntry* row = cfg != nullptr ? cfg->HoleAttrCfg.GetEntry(otherLvId) : nullptr;
    if (row == nullptr) {
        return;
    }
    SetCurExp(SaturatingAdd(_curExp, row->FeedingExp));
    SyncExpToLvId();
}

void DigPlayer::OnKillTree(int treeLvId) {
    if (IsWillFall || IsInHole) {
        return;
    }
    const BattleCfgSet* cfg = Cfg();
    if (cfg == nullptr) {
        return;
    }
    SetCurExp(SaturatingAdd(_curExp, cfg->TreeAttrCfg.GetExp(treeLvId)));
    SyncExpToLvId();
}

// Unlike the rewards for holes and trees, this also applies while the digger is falling or in a
// hole.
void DigPlayer::DoCheatExp(int getExp) {
    SetCurExp(SaturatingAdd(_curExp, getExp));
    SyncExpToLvId();
}

// `maxDegrees` is spent per call, and FixedUpdate turns at most once per step, so the table's turn
// speeds are degrees per physics step: 5 at 50 steps a second is 250 degrees a second.
void DigPlayer::TurnToward(glm::vec3 dir, float maxDegrees) {
    const glm::vec3 flat(dir.x, 0.0f, dir.z);
    // A direction with no ground component has no heading, so the digger keeps the one it has.
    if (glm::dot(flat, flat) < 1e-12f) {
        return;
    }
    const glm::quat target = LookRotation(flat);
    if (engine::Rigidbody* rb = Body()) {
        rb->SetRotation(RotateTowards(rb->Rotation(), target, maxDegrees));
    } else {
        GetTransform().SetRotation(RotateTowards(GetTransform().Rotation(), target, maxDegrees));
    }
}

// `dir` is not normalised, so its length scales the speed: at speed 4 and a 0.02 s step, a unit
// direction moves 0.08 and a half-length one 0.04.
void DigPlayer::MoveBy(glm::vec3 dir, float speed) {
    const glm::vec3 delta = dir * engine::Time::FixedDeltaTime() * speed;
    if (engine::Rigidbody* rb = Body()) {
        rb->MovePosition(rb->Position() + delta);
    } else {
        GetTransform().Translate(delta);
    }
}

// One physics step. Nothing runs while the digger is dead, stopped or in the pause before a fall.
// Otherwise the brain chooses a direction, then changes between surface and hole are settled, and
// only a step without such a change moves the digger.
void DigPlayer::FixedUpdate() {
    if (IsDead || !IsWork) {
        return;
    }
    // A digger back on the ground's top has left every box it sank into: a graze of a hole's
    // rim does not use up the credit of a later fall through the same block.
    if (!IsWillFall && !IsInHole && GetTransform().Position().y >= GroundTopY) {
        _creditedBlocks.clear();
    }
    // The brain goes first so that the direction it sets is used in this same step.
    if (AICtr) {
        AICtr->Step = engine::Time::FixedDeltaTime();
        AICtr->DoUpdate();
    }
    // IsWillFall stays set after landing, so this also catches a digger climbing out of the hole
    // it fell into.
    if (IsWillFall && CheckIsOnSurface()) {
        OnBackToSurfaceDig();
        return;
    }
    if (!IsWillFall && !IsInHole && !CheckIsOnSurface()) {
        OnWillFallInHole();
        return;
    }
    const bool still = CurOpMoveDir == glm::vec3(0.0f);
    SetDigging(!IsInHole && !still);
    if (!IsInHole) {
        if (still) {
            return;
        }
        TurnToward(CurOpMoveDir, _turnSpeed);
        MoveBy(CurOpMoveDir, _moveSpeed);
        if (Path) {
            Path->Update(*this);
        }
        return;
    }
    // Reached on the surface only when the digger touched the bottom without a fall having been
    // announced, as IsWillFall was handled above.
    if (CheckIsOnSurface()) {
        OnBackToSurfaceDig();
        return;
    }
    if (still) {
        return;
    }
    // Without a rigid body, a digger in a hole moves but keeps its heading.
    if (Body() != nullptr) {
        TurnToward(CurOpMoveDir, _inHoleTurnSpeed);
    }
    MoveBy(CurOpMoveDir, _inHoleMoveSpeed);
}

// Starts the fall with a one-second pause in which the digger shrinks or grows to unit scale;
// EndWillFallPause then lets it drop. Clearing IsWork keeps FixedUpdate from moving it meanwhile.
void DigPlayer::OnWillFallInHole() {
    if (IsWillFall) {
        return;
    }
    IsWillFall = true;
    SetDigging(false);
    if (SkinAC) {
        SkinAC->SetTrigger("WillFall");
    }
    if (engine::Rigidbody* rb = Body()) {
        // Without gravity and kinematic, the body hangs where it is until the pause ends.
        rb->SetUseGravity(false);
        rb->SetIsKinematic(true);
    }
    IsWork = false;
    // The tween may outlast the digger, so the callback holds a handle that resolves to null
    // instead of a raw `this`.
    engine::Handle<DigPlayer> self(this);
    _fallTween = engine::Tweens::Current()
                     .Scale(GetTransform(), glm::vec3(1.0f), 1.0f)
                     .SetTarget(Id())
                     .OnComplete([self] {
                         if (DigPlayer* d = self.Get()) {
                             d->EndWillFallPause();
                         }
                     })
                     .Id();
}

void DigPlayer::EndWillFallPause() {
    // The tween has finished, so its id is dropped and later Kill calls do not refer to it.
    _fallTween = {};
    if (engine::Rigidbody* rb = Body()) {
        rb->SetUseGravity(true);
        rb->SetIsKinematic(false);
    }
    // A battle that stopped during the pause stays stopped.
    IsWork = !_stopped;
    if (SkinAC) {
        SkinAC->SetTrigger("Falling");
    }
    if (_skinEntry && !_skinEntry->DropInPitClip.empty()) {
        PlayOn(GetGameObject(), _skinEntry->DropInPitClip);
    }
    PlayOn(GetGameObject(), sounds::kFallWhistle);
}

// Runs on each contact with the bottom. The parameter is unused: the penalty is the same for every
// hole.
void DigPlayer::OnMeFallInHole(int /*holeLvId*/) {
    engine::Log().info("-----------掉到地底面---------------");
    if (engine::Rigidbody* rb = Body()) {
        rb->SetVelocity(glm::vec3(0.0f));
        rb->SetAngularVelocity(glm::vec3(0.0f));
    }
    // Contacts with the bottom repeat while the body settles; it lands once.
    if (!IsInHole) {
        PlayOn(GetGameObject(), sounds::kBottomThump);
    }
    IsInHole = true;
    if (SkinAC) {
        SkinAC->SetBool("IsInHole", true);
    }
    // Falling costs all experience. The value is below any non-negative threshold, so the level
    // sync returns to level 1. A repeated contact sets the same value and raises no second event.
    SetCurExp(-1);
    SyncExpToLvId();
    if (IsRobot && AICtr) {
        AICtr->TransitionToState("InHole");
    }
}

void DigPlayer::OnBackToSurfaceDig() {
    if (SkinAC) {
        SkinAC->SetBool("IsInHole", false);
    }
    IsInHole = false;
    IsWillFall = false;
    _creditedBlocks.clear();
    // Without a restart, the next carve would stretch from the last point before the fall to the
    // point of return.
    if (Path) {
        Path->Restart();
    }
    if (engine::Rigidbody* rb = Body()) {
        rb->SetVelocity(glm::vec3(0.0f));
        rb->SetAngularVelocity(glm::vec3(0.0f));
    }
    // The fall animation left the unit scale; the level's size comes back with the surface.
    engine::Tweens::Current().Kill(_fallTween);
    _fallTween = {};
    GetTransform().SetLocalScale(glm::vec3(_scaleFactor));
    if (IsRobot && AICtr) {
        AICtr->TransitionToState("Dig");
    }
}

// Leaves IsInHole and IsWillFall as they are. If the new place is on the surface, the next working
// FixedUpdate clears them through OnBackToSurfaceDig.
void DigPlayer::Revive(glm::vec3 newPos) {
    if (engine::Rigidbody* rb = Body()) {
        rb->SetPosition(newPos);
        // A body teleported with the speed of its fall off the field could pass through the
        // one-sided ground it lands on.
        rb->SetVelocity(glm::vec3(0.0f));
    } else {
        GetTransform().SetPosition(newPos);
    }
    // Boxes entered before the teleport say nothing about falls at the new place.
    _creditedBlocks.clear();
    IsDead = false;
    if (SkinAC) {
        SkinAC->SetTrigger("Revive");
    }
    PlayOn(GetGameObject(), sounds::kRevivePop);
}

void DigPlayer::SetSkin(int skinId, const SkinEntry* entry, engine::GameObject* model) {
    if (entry == nullptr) {
        engine::Log().info("digger {}: unknown skin {}; keeping the current one", PId, skinId);
        return;
    }
    // Kept as a copy, so the catalogue row need not outlive this call. Without a model only this
    // data changes, and the current animator stays.
    _skinEntry = *entry;
    if (model != nullptr) {
        SkinModel = model;
        auto* animator = model->GetComponent<engine::anim::Animator>();
        SkinAC = animator != nullptr ? std::make_shared<SkinAnimator>(*animator) : nullptr;
        // The new animator has not been told about digging, so the remembered value is reset and
        // the next SetDigging(true) gets through.
        _digging = false;
    }
}

// Called on every moving step, so only changes are passed on to the animator.
void DigPlayer::SetDigging(bool digging) {
    if (digging == _digging) {
        return;
    }
    _digging = digging;
    if (SkinAC) {
        SkinAC->SetBool("IsDigging", digging);
    }
}

void DigPlayer::OnTriggerEnter(const engine::CollisionInfo& info) {
    if (IsDead) {
        return;
    }
    engine::GameObject* other = engine::ResolveObject(info.Other);
    if (other == nullptr) {
        return;
    }
    if (other->Name() == DeadTriggerName) {
        // Set before the handler runs, so a handler that revives the digger at once is not
        // overruled afterwards.
        IsDead = true;
        if (Path) {
            Path->Restart();
        }
        if (OnDeadHandler) {
            OnDeadHandler(*this);
        }
        return;
    }
    DigWorld* w = DigWorld::Current();
    const std::optional<int> owner = w != nullptr ? w->HoleOwnerOf(*other) : std::nullopt;
    if (!owner || IsInHole) {
        return;
    }
    // Contacts jitter at box edges; each block's box counts once per fall.
    if (std::find(_creditedBlocks.begin(), _creditedBlocks.end(), other->Id()) !=
        _creditedBlocks.end()) {
        return;
    }
    // The digger's own blocks are remembered too, though only another owner's are reported: digger
    // 2 entering a block of digger 5 reports (2, 5, level).
    _creditedBlocks.push_back(other->Id());
    if (*owner != PId && OnFallHoleHandler) {
        OnFallHoleHandler(PId, *owner, CurLvId);
    }
}

void DigPlayer::OnCollisionEnter(const engine::CollisionInfo& info) {
    engine::GameObject* other = engine::ResolveObject(info.Other);
    if (other != nullptr && other->Name() == BottomName) {
        OnMeFallInHole(0);
    }
}

void DigPlayer::OnDestroy() {
    // At shutdown the engine may be gone before the digger, and then there is no tween service to
    // ask.
    if (engine::Engine::Current() != nullptr) {
        engine::Tweens::Current().Kill(_fallTween);
    }
    _fallTween = {};
}

}  // namespace game
