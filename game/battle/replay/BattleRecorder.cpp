// Battle recorder: the start taken down at build time, one frame per stick reading, the end
// and the file rewritten whole after every battle.
#include "game/battle/replay/BattleRecorder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/WholeFile.h"
#include "game/battle/match/BattleLogic.h"
#include "game/battle/match/BattleSummary.h"
#include "game/progress/GameSys.h"

namespace game {

namespace {

// The stick's range, and a reading that is no number at all as the stick at rest.
float StickAxis(float value) {
    return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

}  // namespace

// One battle being recorded.
struct BattleRecorder::Take {
    BattleReplay Replay;
    std::int64_t LastFrame = 0;  // the engine's count of the last frame taken down
    bool Done = false;
    std::string Broken;  // why the frames cannot replay the battle
};

std::shared_ptr<BattleRecorder> BattleRecorder::Create(std::filesystem::path file,
                                                       std::uint64_t runSeed) {
    return std::shared_ptr<BattleRecorder>(new BattleRecorder(std::move(file), runSeed));
}

std::function<void(BattleLogic&, InputService&)> BattleRecorder::Hook() {
    return [self = shared_from_this()](BattleLogic& battle, InputService& input) {
        self->Attach(battle, input);
    };
}

void BattleRecorder::Attach(BattleLogic& battle, InputService& input) {
    ++_attached;
    if (!_armed) {
        return;
    }
    auto take = std::make_shared<Take>();
    BattleReplay& r = take->Replay;
    engine::Engine& engine = engine::Engine::Get();
    r.Battle = _attached;
    r.RunSeed = _runSeed;
    r.Seed = battle.Seed;
    r.HardLevel = battle.CurHardLvId();
    r.SkinId = battle.MasterSkinId();
    r.MapId = battle.MapId();
    r.BattleSeconds = BattleLogic::PlayableSeconds(battle.BattleDurationSeconds);
    r.MasterAutopilot = battle.MasterAutopilotProfile > 0;
    if (const GameSys* gameSys = GameSys::Instance()) {
        r.MasterName = gameSys->MasterName();
        r.RobotNames = gameSys->GetCurBattleNames();
    }
    r.Clock = engine.SaveLoopClock();
    take->LastFrame = engine.GetTime().FrameCount;

    input.Joystick = [take, source = std::move(input.Joystick)] {
        return Steer(*take, source ? source() : JoystickAxes{});
    };
    battle.BattleEndEvent.Add(
        take.get(),
        [self = shared_from_this(), take, &battle](DigPlayer*, const std::vector<DigPlayer*>&) {
            self->Finish(*take, battle);
        },
        battle.Id());
}

JoystickAxes BattleRecorder::Steer(Take& take, JoystickAxes axes) {
    // What the battle is given is what is kept, so an odd reading replays as it was taken.
    axes.Horizontal = StickAxis(axes.Horizontal);
    axes.Vertical = StickAxis(axes.Vertical);
    if (take.Done || !take.Broken.empty()) {
        return axes;
    }
    const engine::TimeState& time = engine::Engine::Get().GetTime();
    std::vector<ReplayFrame>& frames = take.Replay.Frames;
    if (time.FrameCount == take.LastFrame && !frames.empty()) {
        // Read twice in one frame: the battle steers by the later reading.
        frames.back().Horizontal = axes.Horizontal;
        frames.back().Vertical = axes.Vertical;
    } else if (time.FrameCount == take.LastFrame + 1) {
        frames.push_back(
            {time.UnscaledDeltaNanos, axes.Horizontal, axes.Vertical, time.FrameTimeScale});
        take.LastFrame = time.FrameCount;
    } else {
        take.Broken = "frame " + std::to_string(take.LastFrame + 1) + " had no stick reading";
    }
    return axes;
}

void BattleRecorder::Finish(Take& take, const BattleLogic& battle) {
    if (take.Done) {
        return;
    }
    take.Done = true;
    const engine::TimeState& time = engine::Engine::Get().GetTime();
    if (take.Broken.empty() && time.FrameCount == take.LastFrame + 1) {
        // The battle ended before this frame's reading, which can no longer steer it.
        take.Replay.Frames.push_back({time.UnscaledDeltaNanos, 0.0f, 0.0f, time.FrameTimeScale});
    } else if (take.Broken.empty() && time.FrameCount != take.LastFrame) {
        take.Broken = "its last frames had no stick reading";
    }
    if (!take.Broken.empty()) {
        _error =
            "battle " + std::to_string(take.Replay.Battle) + " was not recorded: " + take.Broken;
        engine::Log().error("replay {}: {}", _file.string(), _error);
        return;
    }
    take.Replay.StateHash = BattleStateHash(battle);
    _battles.push_back(std::move(take.Replay));
    std::string error;
    if (!engine::WriteFileWhole(_file, WriteReplay(_battles), error)) {
        _error = error;
        engine::Log().error("replay: {}", error);
    }
}

}  // namespace game
