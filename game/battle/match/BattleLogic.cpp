// Battle controller: start sequence, credits, revivals, steering hand-off and the end.
#include "game/battle/match/BattleLogic.h"

#include <glm/geometric.hpp>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/routine/CoroutineScheduler.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/time/Time.h"
#include "game/battle/view/CameraRoot.h"
#include "game/battle/view/EffectService.h"
#include "game/battle/view/HudService.h"
#include "game/battle/view/InputService.h"
#include "game/battle/world/DBlock.h"
#include "game/battle/world/DTreeUnit.h"
#include "game/battle/world/DigPlayer.h"
#include "game/battle/world/MapRoot.h"
#include "game/config/CfgMgr.h"
#include "game/core/GOPool.h"
#include "game/progress/GameSys.h"
#include "game/ui/AudioService.h"
#include "game/ui/SoundNames.h"

namespace game {

// Drives one battle from scene wake-up to teardown. Awake creates the clock and the ranking, Start
// checks the master and launches StartRoutine, and that coroutine adds the robots before it starts
// the clock and then the ranking. During play, falls, felled trees and bottom hits come in as
// callbacks carrying a PId, which is matched against _stats, the master and RobotList to find the
// digger to credit. The clock's end event leads to BattleEnd, which has to read the master's place
// before the ranking drops its rows.
float BattleLogic::PlayableSeconds(float seconds) {
    // A battle shorter than a tick would end inside BeginTime, before the ranking starts; one
    // without end would never report.
    return seconds > 0.0f && std::isfinite(seconds) ? seconds : kDefaultBattleSeconds;
}

// Falls back to level 0 without a GameSys; StartRoutine uses the result to look up the battle's
// entry in the config.
int BattleLogic::CurHardLvId() const {
    const GameSys* gameSys = GameSys::Instance();
    return gameSys != nullptr ? gameSys->CurHardLvId() : 0;
}

CameraRoot* BattleLogic::Camera() const {
    return CameraRoot::Instance();
}

// The BattleTimer() and BattleRankingSys() accessors dereference their pointers unchecked, so they
// may be used only between this call and OnDestroy.
void BattleLogic::Awake() {
    _instance = this;
    DigWorld::SetCurrent(this);
    engine::Engine::Get().SetFrameSeconds(1.0 / 60.0);
    _allPlayerList.clear();
    _battleTimer = std::make_unique<game::BattleTimer>();
    // The controller is the clock's first end listener: the battle ends before any view
    // reacts to the clock.
    _battleTimer->EndTimeEvent.Add(this, &BattleLogic::OnEndBattleTime);
    _ranking = std::make_unique<game::BattleRankingSys>(Id());
    GOPool::Init();
}

void BattleLogic::Start() {
    _battleDuration = PlayableSeconds(BattleDurationSeconds);
    // PlayableSeconds returns a good length unchanged, so a difference means it was replaced: 90
    // stays 90 and logs nothing, while 0 becomes 120 and is logged. NaN is caught too, because it
    // compares unequal to everything.
    if (_battleDuration != BattleDurationSeconds) {
        engine::Log().error("battle length {} s is not a positive number; using {} s",
                            BattleDurationSeconds, kDefaultBattleSeconds);
    }

    DigPlayer* master = Master.Get();
    if (master == nullptr) {
        engine::Log().error("battle scene has no master digger; the battle cannot start");
        _refused = true;
        return;
    }
    // Robots are numbered 0 up to the largest roster of the battle table, and -1 means no
    // owner: a master id in that range would collect another digger's credits.
    const CfgMgr* cfg = CfgMgr::Instance();
    const int maxRobots = cfg != nullptr ? cfg->BattleCfg.MaxRobotCnt() : 0;
    // With a largest roster of 7, a master PId of 6 is refused and 7 is accepted. Without a config
    // the limit is 0, so only negative ids are refused.
    if (master->PId < maxRobots) {
        engine::Log().error(
            "battle scene refused: the master's PId {} collides with robot ids 0..{} or the "
            "no-owner id -1; author a PId of {} or more",
            master->PId, maxRobots - 1, maxRobots);
        _refused = true;
        return;
    }

    // The map has to exist before the master is placed: RandomGroundPosition scales by the width
    // of the current MapRoot, and a missing one gives width 0 and puts everybody at the origin.
    GenerateMap();
    master->OnDeadHandler = [this](DigPlayer& pp) { OnMasterDead(pp); };
    master->OnFallHoleHandler = [this](int pId, int owner, int lv) {
        OnRobotFallHole(pId, owner, lv);
    };
    master->ExpChangedEvent.Add(this, &BattleLogic::CountBottomHits);
    // Pushed before any robot's tally, which keeps the master first in the report. TallyOf finds
    // nothing for a digger until its entry is here.
    _stats.Diggers.push_back({master->PId, false, 0});
    const glm::vec3 pos = RandomGroundPosition();
    master->Revive(pos);
    RobotList.clear();
    // The master joins the list before the coroutine is started, because StartRoutine names,
    // starts and ranks exactly the diggers it finds in this list.
    _allPlayerList.push_back(master);
    engine::StartCoroutine(*this, StartRoutine());
    if (AudioService* audio = AudioService::Instance()) {
        audio->PlayBgMusic(sounds::kBattleMusic);
    }
}

void BattleLogic::PlaySound(engine::GameObject& emitter, const std::string& clip) {
    if (AudioService* audio = AudioService::Instance()) {
        audio->PlayAudioOn(emitter, clip);
    }
}

// A temporary map id takes precedence over the current one until BattleEnd resets it. Without a
// GameSys the id is 0.
int BattleLogic::MapId() const {
    GameSys* gameSys = GameSys::Instance();
    if (gameSys == nullptr) {
        return 0;
    }
    const MapSys& maps = gameSys->MapSys();
    return maps.IsTempMapIdExist() ? maps.TempMapId() : maps.CurMapId();
}

int BattleLogic::MasterSkinId() const {
    GameSys* gameSys = GameSys::Instance();
    if (gameSys == nullptr) {
        return 0;
    }
    const SkinSys& skins = gameSys->SkinSys();
    return skins.IsTempSkinIdExist() ? skins.TempSkinId() : skins.CurSkinId();
}

// Without a GameSys nothing is generated and _map stays empty.
void BattleLogic::GenerateMap() {
    if (GameSys* gameSys = GameSys::Instance()) {
        _map = gameSys->MapSys().GenerateMap(MapId(), nullptr);
    }
}

float BattleLogic::MapWidth() const {
    const MapRoot* map = MapRoot::Instance();
    return map != nullptr ? map->MapWidth : 0.0f;
}

// Picks a point at height 0 on the square field; with a width of 40, x and z each fall between 0
// and 40. Drawing x before z matters for repeatable battles, since swapping the draws would move
// the diggers for the same random stream.
glm::vec3 BattleLogic::RandomGroundPosition() {
    const float width = MapWidth();
    const float x = RangeFloat(0.0f, width);
    const float z = RangeFloat(0.0f, width);
    return {x, 0.0f, z};
}

void BattleLogic::SetMasterSkin() {
    if (DigPlayer* master = Master.Get(); master != nullptr && GameSys::Instance() != nullptr) {
        SetPlayerSkin(*master, MasterSkinId());
    }
}

// An id the catalogue does not know, or a missing GameSys, still reaches SetSkin, with a null
// entry and a null model.
void BattleLogic::SetPlayerSkin(DigPlayer& player, int skinId) {
    // The digger wears what the collection's catalogue says; it does not reach progress itself.
    const SkinEntry* entry = nullptr;
    GameSys* gameSys = GameSys::Instance();
    if (gameSys == nullptr || !gameSys->SkinSys().TryGetSkinEntry(skinId, entry)) {
        entry = nullptr;
    }
    engine::GameObject* model = nullptr;
    if (entry != nullptr) {
        // The holder object is created once as a child of the digger and reused by later skin
        // changes, so repeated calls do not pile up children.
        if (!player.SkinModel) {
            player.SkinModel = engine::GameObject::Create("Skin", &player.GetGameObject());
        }
        model = gameSys->SkinSys().ReplaceSkinGo(player.SkinModel.Get(), skinId,
                                                 entry->InBattleAnim, entry->ScaleInBattle);
    }
    player.SetSkin(skinId, entry, model);
}

// Runs across many frames: a one-second wait, then a frame per robot slot, then the common start.
// A missing config entry does not stop the battle; it begins with the master alone.
engine::Coroutine BattleLogic::StartRoutine() {
    SetMasterSkin();
    co_await engine::WaitForSeconds{1.0f};

    const CfgMgr* cfg = CfgMgr::Instance();
    const BattleCfgEntry* entry = cfg != nullptr ? cfg->BattleCfg.GetEntry(CurHardLvId()) : nullptr;
    if (entry == nullptr) {
        engine::Log().error("战斗配置没有对应难度的配置");
        co_await engine::NextFrame{};
    } else {
        const engine::Template* robotTemplate =
            engine::Engine::Get().Templates().Find(RobotTemplate);
        GameSys* gameSys = GameSys::Instance();
        const int count = static_cast<int>(entry->RobotCfgIdList.size());
        for (int i = 0; i < count; ++i) {
            engine::GameObject* go =
                robotTemplate != nullptr ? engine::Instantiate(*robotTemplate) : nullptr;
            DigPlayer* robot = go != nullptr ? go->GetComponentInChildren<DigPlayer>() : nullptr;
            // The skipped slot's number stays unused, because PId is taken from i. A robot's PId
            // therefore always equals its index in RobotCfgIdList, even when RobotList is shorter.
            if (robot == nullptr) {
                engine::Log().error("robot template '{}' makes no digger; robot {} is skipped",
                                    RobotTemplate, i);
                co_await engine::NextFrame{};
                continue;
            }
            robot->IsRobot = true;
            robot->Revive(RandomGroundPosition());
            RobotList.push_back(robot);
            robot->OnFallHoleHandler = [this](int pId, int owner, int lv) {
                OnRobotFallHole(pId, owner, lv);
            };
            robot->OnDeadHandler = [this](DigPlayer& pp) { OnRobotDead(pp); };
            SetPlayerSkin(*robot, gameSys != nullptr ? gameSys->SkinSys().RandomSkinId() : 0);
            _allPlayerList.push_back(robot);
            robot->PId = i;
            robot->ExpChangedEvent.Add(this, &BattleLogic::CountBottomHits);
            // Has to come after PId is assigned, as the tally copies the id and TallyOf later
            // searches by it.
            _stats.Diggers.push_back({robot->PId, true, entry->RobotCfgIdList[i]});
            // A brain the digger already has is kept and only initialised again below.
            if (!robot->AICtr) {
                robot->AICtr = std::make_unique<AIBrain>();
            }
            robot->AICtr->World = this;
            // cfg needs no null check here: entry was obtained through it, so it cannot be null in
            // this branch.
            robot->AICtr->InitAI(cfg->RobotCfg.GetEntry(entry->RobotCfgIdList[i]));
            co_await engine::NextFrame{};
        }
    }

    // Name everyone and begin.
    GameSys* gameSys = GameSys::Instance();
    // Static, so the reference below has a lasting empty list to bind to when there is no GameSys.
    static const std::vector<std::string> kNoNames;
    const std::vector<std::string>& names =
        gameSys != nullptr ? gameSys->GetCurBattleNames() : kNoNames;
    // Only robots advance k, so the master does not use up a name. With three robots and two
    // names, the robots get names[0], names[1] and an empty string.
    std::size_t k = 0;
    std::vector<std::string> given;
    for (DigPlayer* digger : _allPlayerList) {
        if (!digger->IsRobot) {
            given.push_back(gameSys != nullptr ? gameSys->MasterName() : std::string());
        } else if (k < names.size()) {
            given.push_back(names[k++]);
        } else {
            given.push_back("");
        }
    }
    // given was filled in the order of _allPlayerList, so the same index fits both. This loop runs
    // before the entrants are gathered, because they read each digger's name and experience at
    // that moment.
    for (std::size_t i = 0; i < _allPlayerList.size(); ++i) {
        _allPlayerList[i]->OnBattleStart(1, given[i]);
    }
    StartMasterAutopilot();
    _battleTimer->BeginTime(_battleDuration);
    std::vector<RankEntrant> entrants;
    for (DigPlayer* digger : _allPlayerList) {
        // The digger's component id travels with the event pointer so that the ranking can tell,
        // when it unsubscribes, whether the event's owner still exists.
        entrants.push_back({digger->PId, digger->Name(), digger->CurExp(), digger->IsRobot,
                            &digger->ExpChangedEvent, digger->Id()});
    }
    _ranking->BeginRank(entrants);
    // Set before the event is raised, so listeners that ask HasBegun() already get true.
    _begun = true;
    BattleBeginEvent.Raise();
}

// A profile of 0 or less leaves the master to the player. Otherwise the master gets a brain like a
// robot's, and once BrainActive is set Update stops reading the input service for it.
void BattleLogic::StartMasterAutopilot() {
    DigPlayer* master = Master.Get();
    if (MasterAutopilotProfile <= 0 || master == nullptr) {
        return;
    }
    const CfgMgr* cfg = CfgMgr::Instance();
    if (!master->AICtr) {
        master->AICtr = std::make_unique<AIBrain>();
    }
    if (DiggerTally* tally = TallyOf(master->PId)) {
        tally->Profile = MasterAutopilotProfile;
    }
    master->AICtr->World = this;
    master->AICtr->InitAI(cfg != nullptr ? cfg->RobotCfg.GetEntry(MasterAutopilotProfile)
                                         : nullptr);
    master->AICtr->Player = &master->AsAIBody();
    master->AICtr->BrainActive = true;
    master->AICtr->TransitionToState("Dig");
}

void BattleLogic::FixedUpdate() {
    ++_stats.PhysicsSteps;
}

// Steers the master in one of two ways: an active brain only gets its state matched to the hole,
// otherwise the player's input sets the move direction.
void BattleLogic::Update() {
    ++_stats.Frames;
    DigPlayer* master = Master.Get();
    if (master == nullptr) {
        return;
    }
    if (master->AICtr && master->AICtr->BrainActive) {
        // The autopilot follows the master's falls the way a robot's brain is told of them.
        AIState* state = master->AICtr->CurrentState();
        const bool inHoleState = state != nullptr && state->StateName() == "InHole";
        // Transitions happen only when the flag and the state disagree, so a state is not entered
        // again on every frame.
        if (master->IsInHole && !inHoleState) {
            master->AICtr->TransitionToState("InHole");
        } else if (!master->IsInHole && inHoleState) {
            master->AICtr->TransitionToState("Dig");
        }
        return;
    }
    const InputService* input = InputService::Instance();
    const glm::vec3 wanted = input != nullptr ? input->CurInput() : glm::vec3(0.0f);
    // Any non-zero input is passed on as it is, in a hole or on the surface. Without input a
    // master in a hole stops.
    if (wanted != glm::vec3(0.0f)) {
        master->CurOpMoveDir = wanted;
    } else if (master->IsInHole) {
        master->CurOpMoveDir = glm::vec3(0.0f);
    } else {
        const glm::vec3 forward = master->GetTransform().Forward();
        const float length = glm::length(forward);
        // Guards the division against a forward vector of almost no length; in that case the
        // previous move direction stays. A forward of (0, 0, 2) becomes (0, 0, 1).
        if (length > 1e-6f) {
            master->CurOpMoveDir = forward / length;  // keep going straight on the surface
        }
    }
}

// Called for falls of the master and of robots alike. If robot 2 falls into robot 4's hole, Falls
// and robot 4's FallsCaused both rise and robot 4 is told the level. A fall into one's own hole
// counts in Falls only, and so does one with owner -1, which matches no digger.
void BattleLogic::OnRobotFallHole(int pId, int holeOwnerPId, int playLvId) {
    ++_stats.Falls;
    if (pId == holeOwnerPId) {
        return;
    }
    if (DiggerTally* owner = TallyOf(holeOwnerPId)) {
        ++owner->FallsCaused;
    }
    DigPlayer* master = Master.Get();
    if (master != nullptr && holeOwnerPId == master->PId) {
        master->OnOtherFallInMeHole(playLvId);
        if (EffectService* fx = EffectService::Instance()) {
            // The report carries only an id, so the fallen digger is looked up for the position of
            // the effect. This effect plays only for holes of the master.
            for (const DigPlayer* fallen : _allPlayerList) {
                if (fallen->PId == pId) {
                    fx->PlayRivalFell(pId, fallen->GetTransform().Position());
                }
            }
        }
        return;
    }
    for (DigPlayer* robot : RobotList) {
        if (robot->PId == holeOwnerPId) {
            robot->OnOtherFallInMeHole(playLvId);
        }
    }
}

void BattleLogic::PlayDigFX(glm::vec3 position, float life, float scale) {
    if (EffectService* fx = EffectService::Instance()) {
        fx->PlayDigFX(position, life, scale);
    }
}

// A tree whose killer id matches no digger still counts in TreesFallen, but nobody is credited.
void BattleLogic::OnTreeDead(int killerId, const DTreeUnit& tree) {
    ++_stats.TreesFallen;
    DigPlayer* master = Master.Get();
    if (master != nullptr && killerId == master->PId) {
        master->OnKillTree(tree.LvId);
        return;
    }
    for (DigPlayer* robot : RobotList) {
        if (robot->PId == killerId) {
            robot->OnKillTree(tree.LvId);
        }
    }
}

// The digger is revived inside the death callback itself, at a newly drawn spot and without a
// delay; OnRobotDead does the same.
void BattleLogic::OnMasterDead(DigPlayer& pp) {
    pp.Revive(RandomGroundPosition());
}

void BattleLogic::OnRobotDead(DigPlayer& pp) {
    pp.Revive(RandomGroundPosition());
}

void BattleLogic::CountBottomHits(int id, int value, int /*offset*/) {
    // The experience event doubles as the bottom-hit signal: a value of -1 marks a hit, and other
    // values are ignored here. The total rises even if the id has no tally.
    if (value == -1) {
        ++_stats.BottomHits;
        if (DiggerTally* tally = TallyOf(id)) {
            ++tally->BottomHits;
        }
    }
}

// The pointer leads into a vector, so use it at once: a later push_back to Diggers may move the
// entries. Callers must handle null for an unknown id.
DiggerTally* BattleLogic::TallyOf(int pId) {
    for (DiggerTally& tally : _stats.Diggers) {
        if (tally.PId == pId) {
            return &tally;
        }
    }
    return nullptr;
}

// Leaves out the asking digger and the dead ones, and keeps battle order. The distance includes
// height, and a digger exactly at the radius is included.
std::vector<DigPlayer*> BattleLogic::GetPlayersByRadius(int mePId, const glm::vec3& mePos,
                                                        float radius) {
    std::vector<DigPlayer*> found;
    for (DigPlayer* digger : _allPlayerList) {
        if (digger->PId == mePId || digger->IsDead) {
            continue;
        }
        if (glm::distance(digger->GetTransform().Position(), mePos) <= radius) {
            found.push_back(digger);
        }
    }
    return found;
}

void BattleLogic::OnEndBattleTime() {
    BattleEnd();
}

void BattleLogic::BattleEnd() {
    // Makes the end happen once: a second call would otherwise change the difficulty level again
    // and raise BattleEndEvent twice.
    if (_ended) {
        return;
    }
    _ended = true;
    engine::Log().info("游戏结束");
    GameSys* gameSys = GameSys::Instance();
    if (gameSys != nullptr) {
        // The temporary skin and map apply to this battle only; after the reset, MapId and
        // MasterSkinId return the current ones again.
        gameSys->SkinSys().ResetTempSkinId();
        gameSys->MapSys().ResetTempMapId();
        // Saved at once inside: a battle's result survives a crash right after it.
        gameSys->ChangeCurHardLvId(_ranking->GetMasterRanking());
    }
    DigPlayer* master = Master.Get();
    if (master != nullptr) {
        master->OnBattleStop();
    }
    for (DigPlayer* robot : RobotList) {
        robot->OnBattleStop();
    }
    BattleEndEvent.Raise(master, RobotList);
    // Has to stay last: it empties the rows, after which GetMasterRanking returns 0 instead of the
    // master's place. Listeners of BattleEndEvent can still read the final order.
    _ranking->EndRank();
}

void BattleLogic::OnDestroy() {
    if (_battleTimer) {
        // The listener is removed while the clock still exists, so the clock's teardown cannot
        // call back into this controller through it.
        _battleTimer->EndTimeEvent.Remove(this, &BattleLogic::OnEndBattleTime);
        _battleTimer->Destroy();
        _battleTimer.reset();
    }
    if (_ranking) {
        _ranking->DestroyPlayerRankingInfos();
        _ranking.reset();
    }
    if (GOPool* pool = GOPool::Instance()) {
        pool->Destroy();
    }
    // Cleared only if it still points here; if another controller has already woken up and
    // registered itself, its registration survives. The DigWorld check below follows the same
    // rule.
    if (_instance == this) {
        _instance = nullptr;
    }
    if (DigWorld::Current() == this) {
        DigWorld::SetCurrent(nullptr);
    }
}

// Does nothing when there is no HUD service or it hands out no HUD, so a battle can run without a
// view.
void BattleLogic::AttachHud(DigPlayer& digger) {
    HudService* service = HudService::Instance();
    DPlayerHud* hud = service != nullptr ? service->GetPlayerHud() : nullptr;
    if (hud == nullptr) {
        return;
    }
    hud->SetDigPlayer(&digger);
    hud->BindedPlayerTf = digger.HeadTrans;
    hud->SetName(digger.Name(), &digger == Master.Get());
    hud->SyncHudPos(100.0f);
    // Shown last, once the HUD is bound, named and placed, so it does not appear with stale
    // contents.
    hud->GetGameObject().SetActive(true);
}

// An empty result means the object carries no DBlock at all; for a block its own answer is passed
// on unchanged.
std::optional<int> BattleLogic::HoleOwnerOf(const engine::GameObject& object) const {
    if (const DBlock* block = object.GetComponent<DBlock>()) {
        return block->CurHoleOwnerPId();
    }
    return std::nullopt;
}

// --- AIWorld -------------------------------------------------------------------------------

std::vector<AIBody*> BattleLogic::PlayersByRadius(int mePId, const glm::vec3& mePos, float radius) {
    std::vector<AIBody*> bodies;
    for (DigPlayer* digger : GetPlayersByRadius(mePId, mePos, radius)) {
        bodies.push_back(&digger->AsAIBody());
    }
    return bodies;
}

bool BattleLogic::IsHole(float x, float z) {
    MapRoot* map = MapRoot::Instance();
    // Without a map every position counts as a hole.
    return map == nullptr || map->CheckPosIsHole(x, z);
}

// A width of 40 gives (20, 0, 20); without a map the middle is the origin.
glm::vec3 BattleLogic::MapMiddle() const {
    // The field the diggers are placed on spans [0, MapWidth] on both axes.
    const float half = MapWidth() * 0.5f;
    return {half, 0.0f, half};
}

bool BattleLogic::IsOnScreen(const glm::vec3& pos) {
    const CameraRoot* camera = Camera();
    // With no camera, nothing counts as on screen.
    return camera != nullptr && camera->View().IsOnScreen(pos);
}

float BattleLogic::TimeScale() const {
    return engine::Time::TimeScale();
}

// Robot brains and RandomGroundPosition share the engine's one generator, so adding or reordering
// a draw anywhere shifts the values all later callers get.
float BattleLogic::RangeFloat(float a, float b) {
    return engine::Engine::Get().Rng().Range(a, b);
}

int BattleLogic::RangeInt(int a, int b) {
    return engine::Engine::Get().Rng().Range(a, b);
}

}  // namespace game
