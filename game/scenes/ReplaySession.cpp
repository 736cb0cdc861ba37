// Replays: per recorded battle a private store for the progress it started from, a fresh
// engine whose loop clock is put back where the recording built the battle, the battle scene
// built on the recorded seed, then the recorded frames one by one.
#include "game/scenes/ReplaySession.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/battle/match/BattleLogic.h"
#include "game/battle/match/BattleScene.h"
#include "game/battle/match/BattleSummary.h"
#include "game/core/SaveSys.h"
#include "game/progress/GameSys.h"
#include "game/scenes/SceneFlow.h"
#include "game/scenes/SceneNames.h"

namespace game {

namespace {

namespace fs = std::filesystem;

// A folder of its own for one replayed battle's progress, removed with everything in it.
class PrivateFolder {
public:
    PrivateFolder() {
        std::string pattern = (fs::temp_directory_path() / "valdrix_replay_XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            _path = pattern;
        }
    }
    ~PrivateFolder() {
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const fs::path& Path() const { return _path; }

private:
    fs::path _path;
};

// Recorded frame times were clamped when they were taken; the replay takes them as they are.
constexpr double kNoFrameClamp = 3600.0;

std::string Mismatch(const BattleReplay& b, const std::string& what) {
    return "battle " + std::to_string(b.Battle) + " " + what;
}

// Plays one battle in the current engine, its progress already in place.
void PlayFrames(engine::Engine& engine, const BattleReplay& b, std::size_t& current,
                ReplayedBattle& out) {
    engine.RestoreLoopClock(b.Clock);
    engine::SceneManager::Load(kBattleScene);
    engine.RunFrame();  // the clock stands still: the scene is built where it was recorded
    BattleLogic* battle = BattleLogic::Instance();
    if (battle == nullptr || battle->IsRefused()) {
        out.Mismatch = Mismatch(b, "could not be built again (see the log)");
        return;
    }
    std::size_t endedIn = 0;
    double simStart = 0.0;
    const auto wallStart = std::chrono::steady_clock::now();
    out.Report.Battle = b.Battle;
    out.Report.Seed = b.RunSeed;
    const int token = 0;
    battle->BattleEndEvent.Add(
        &token,
        [&](DigPlayer*, const std::vector<DigPlayer*>&) {
            out.Ended = true;
            endedIn = current;
            FinishBattleReport(*battle, simStart, wallStart, out.Report);
        },
        battle->Id());
    for (current = 0; current < b.Frames.size() && !out.Ended; ++current) {
        engine.GetTime().TimeScale = b.Frames[current].TimeScale;
        engine.GetVirtualClock()->AdvanceNanos(b.Frames[current].Nanos);
        if (current == 0) {
            // Where the recording run started counting the battle's game time.
            engine.RunFrame();
            simStart = engine.GetTime().Time;
            out.Report.HardLevelBefore = GameSys::Instance()->CurHardLvId();
            continue;
        }
        engine.RunFrame();
    }
    if (!out.Ended) {
        out.Mismatch = Mismatch(
            b, "did not end within its " + std::to_string(b.Frames.size()) + " recorded frames");
    } else if (endedIn + 1 != b.Frames.size()) {
        out.Mismatch = Mismatch(b, "ended in frame " + std::to_string(endedIn + 1) + " of its " +
                                       std::to_string(b.Frames.size()) + " recorded frames");
    } else if (out.Report.StateHash != b.StateHash) {
        out.Mismatch = Mismatch(
            b, "ended on state_hash " + out.Report.StateHash + ", recorded " + b.StateHash);
    } else {
        out.Matches = true;
    }
}

bool PlayOne(const BattleReplay& b, ReplayedBattle& out, std::string& error) {
    out.Battle = b.Battle;
    PrivateFolder folder;
    if (folder.Path().empty()) {
        error = "cannot make a private folder for the replayed progress";
        return false;
    }
    engine::PrefStore prefs(folder.Path() / engine::PrefStore::kFileName);
    SaveSys saves(prefs);

    std::size_t current = 0;
    BattleSceneOptions battle;
    battle.BattleSeconds = b.BattleSeconds;
    battle.MasterAutopilot = b.MasterAutopilot;
    battle.Seed = b.Seed;
    battle.Steering = [&b, &current] {
        const ReplayFrame& f = b.Frames[std::min(current, b.Frames.size() - 1)];
        return JoystickAxes{f.Horizontal, f.Vertical};
    };

    engine::EngineOptions options;
    options.Seed = b.Seed;
    options.MaxFrameSeconds = kNoFrameClamp;
    {
        engine::Engine engine(std::move(options));
        engine::PhysicsSystem physics(engine);
        GameSys::Destroy();
        GameSys::Init({.Saves = &saves});
        GameSys& gameSys = *GameSys::Instance();
        gameSys.MoveCurHardLvIdTo(b.HardLevel);
        gameSys.SetMasterName(b.MasterName);
        if (gameSys.CurHardLvId() != b.HardLevel) {
            out.Mismatch = Mismatch(b, "started at hard level " + std::to_string(b.HardLevel) +
                                           ", which this game's battle table does not have");
        } else if (!gameSys.SkinSys().TrySetTempId(b.SkinId)) {
            out.Mismatch = Mismatch(b, "wore skin " + std::to_string(b.SkinId) +
                                           ", which this game's catalogue does not have");
        } else if (!gameSys.MapSys().TrySetTempId(b.MapId)) {
            out.Mismatch = Mismatch(b, "played map " + std::to_string(b.MapId) +
                                           ", which this game's catalogue does not have");
        } else {
            gameSys.UseNamesForBattle(b.RobotNames);
            RegisterSceneFlow(battle);
            PlayFrames(engine, b, current, out);
        }
        // Scenes go before progress: they hold the collections progress owns.
        for (engine::GameObject* root : engine.RootObjects()) {
            engine.Destroy(root);
        }
        engine.SweepDestroyed();
    }
    GameSys::Destroy();
    return true;
}

}  // namespace

bool PlayReplay(const std::vector<BattleReplay>& battles,
                const std::function<void(const ReplayedBattle&)>& onBattle, std::string& error) {
    for (const BattleReplay& b : battles) {
        ReplayedBattle out;
        if (!PlayOne(b, out, error)) {
            return false;
        }
        onBattle(out);
    }
    return true;
}

}  // namespace game
