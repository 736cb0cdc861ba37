// The controller of one battle: builds the map, places and dresses the diggers, spawns the
// robots one per frame, names everyone, runs the clock and the ranking, routes falls, trees and
// deaths to the right digger, hands the player's steering to the master and ends the battle.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/routine/Coroutine.h"
#include "engine/scene/Component.h"
#include "game/battle/match/BattleRankingSys.h"
#include "game/battle/match/BattleTimer.h"
#include "game/battle/robots/AIContext.h"
#include "game/battle/world/DigPlayerWorld.h"

namespace engine {
class GameObject;
}

namespace game {

class DigPlayer;
class DTreeUnit;
class CameraRoot;

// One digger's share of what happened, for the headless report.
struct DiggerTally {
    int PId = 0;
    bool IsRobot = true;
    int Profile = 0;               // robot profile (the master's autopilot profile; 0: none)
    std::int64_t BottomHits = 0;   // times it reached the bottom of a hole
    std::int64_t FallsCaused = 0;  // fall reports of other diggers credited to its holes
};

// What happened in a battle, for the headless report.
struct BattleStats {
    std::int64_t Falls = 0;       // fall reports of sinking diggers (credited or not)
    std::int64_t BottomHits = 0;  // diggers that reached the bottom of a hole
    std::int64_t TreesFallen = 0;
    std::int64_t PhysicsSteps = 0;
    std::int64_t Frames = 0;
    std::vector<DiggerTally> Diggers;  // battle order: the master first, then the robots
};

class BattleLogic : public engine::Component, public AIWorld, public DigWorld {
public:
    // The live controller; cleared when it is destroyed, so late tree or refill callbacks find
    // nothing instead of a dead object.
    static BattleLogic* Instance() { return _instance; }

    static constexpr float kDefaultBattleSeconds = 120.0f;
    // The length a battle given `seconds` runs: the default for anything but a positive,
    // finite number of seconds.
    static float PlayableSeconds(float seconds);

    // --- authored ---------------------------------------------------------------------
    std::uint64_t Seed = 0;  // the random stream the battle was started on
    engine::Handle<DigPlayer> Master;
    std::string RobotTemplate;  // template name, instantiated per robot
    float BattleDurationSeconds = kDefaultBattleSeconds;
    // The master drives itself with a robot brain of this profile (headless runs); 0: the
    // player steers.
    int MasterAutopilotProfile = 0;

    // --- state ------------------------------------------------------------------------
    std::vector<DigPlayer*> RobotList;  // spawn order; the diggers live as long as the scene
    engine::Event<> BattleBeginEvent;
    engine::Event<DigPlayer*, const std::vector<DigPlayer*>&> BattleEndEvent;

    game::BattleTimer& BattleTimer() { return *_battleTimer; }
    game::BattleRankingSys& BattleRankingSys() { return *_ranking; }
    const game::BattleRankingSys& BattleRankingSys() const { return *_ranking; }
    int CurHardLvId() const;
    float BattleDuration() const { return _battleDuration; }
    bool HasBegun() const { return _begun; }
    bool HasEnded() const { return _ended; }
    // The scene was refused at load (its master id collides with robot ids): no battle runs.
    bool IsRefused() const { return _refused; }
    const BattleStats& Stats() const { return _stats; }
    const std::vector<DigPlayer*>& AllPlayers() const { return _allPlayerList; }
    CameraRoot* Camera() const;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

    // The map and the master's skin this battle plays with: the trial ones when set.
    int MapId() const;
    int MasterSkinId() const;

    void GenerateMap();
    void SetMasterSkin();
    void SetPlayerSkin(DigPlayer& player, int skinId);
    void OnMasterDead(DigPlayer& pp);
    void OnRobotDead(DigPlayer& pp);
    void OnRobotFallHole(int pId, int holeOwnerPId, int playLvId);
    void OnTreeDead(int killerId, const DTreeUnit& tree);
    std::vector<DigPlayer*> GetPlayersByRadius(int mePId, const glm::vec3& mePos, float radius);
    void OnEndBattleTime();
    void BattleEnd();

    // --- AIWorld: what robot brains ask of the battle -----------------------------------
    std::vector<AIBody*> PlayersByRadius(int mePId, const glm::vec3& mePos, float radius) override;
    bool IsHole(float x, float z) override;
    glm::vec3 MapMiddle() const override;
    bool IsOnScreen(const glm::vec3& pos) override;
    float TimeScale() const override;
    float RangeFloat(float a, float b) override;
    int RangeInt(int a, int b) override;

    // --- DigWorld: what diggers and trees ask of the battle ------------------------------
    std::optional<int> HoleOwnerOf(const engine::GameObject& object) const override;
    // The digger's first battle start: a HUD from the HUD service, bound, named and placed.
    void AttachHud(DigPlayer& digger) override;
    void PlayDigFX(glm::vec3 position, float life, float scale) override;
    void OnTreeDead(int killerPId, DTreeUnit& tree) override {
        OnTreeDead(killerPId, static_cast<const DTreeUnit&>(tree));
    }
    void PlaySound(engine::GameObject& emitter, const std::string& clip) override;

private:
    engine::Coroutine StartRoutine();
    glm::vec3 RandomGroundPosition();
    float MapWidth() const;
    void StartMasterAutopilot();
    void CountBottomHits(int id, int value, int offset);
    DiggerTally* TallyOf(int pId);

    static inline BattleLogic* _instance = nullptr;

    std::vector<DigPlayer*> _allPlayerList;
    std::unique_ptr<game::BattleTimer> _battleTimer;
    std::unique_ptr<game::BattleRankingSys> _ranking;
    engine::Handle<engine::GameObject> _map;
    float _battleDuration = kDefaultBattleSeconds;
    bool _begun = false;
    bool _ended = false;
    bool _refused = false;
    BattleStats _stats;
};

}  // namespace game
