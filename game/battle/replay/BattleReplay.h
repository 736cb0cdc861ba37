// The replay file: for each recorded battle what it starts from, every frame's time step and
// steering, and the state hash it ended on. Written and read as text, each battle's block
// sealed by a digest, so a damaged file is told apart from a battle that plays differently.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/time/Time.h"

namespace game {

inline constexpr const char* kReplayFormatName = "valdrix-replay";
inline constexpr int kReplayFormatVersion = 1;

// One frame as the battle took it.
struct ReplayFrame {
    std::int64_t Nanos = 0;   // the frame's clock time step (after the loop's clamp)
    float Horizontal = 0.0f;  // the stick as the input service read it, each in [-1, 1]
    float Vertical = 0.0f;
    float TimeScale = 1.0f;  // what the frame's time was scaled by

    bool operator==(const ReplayFrame&) const = default;
};

// One recorded battle: everything its outcome depends on besides the game's own content.
struct BattleReplay {
    int Battle = 1;             // the battle's number within the recording run (reported)
    std::uint64_t RunSeed = 0;  // the recording run's seed (reported)
    std::uint64_t Seed = 0;     // the battle's own random stream
    int HardLevel = 0;
    int SkinId = 0;              // the master's skin as worn (a trial skin included)
    int MapId = 0;               // the map as played (a trial map included)
    float BattleSeconds = 0.0f;  // the length the battle was given
    bool MasterAutopilot = false;
    std::string MasterName;
    std::vector<std::string> RobotNames;  // in spawn order
    engine::LoopClock Clock;              // where the loop stood when the battle was built
    std::vector<ReplayFrame> Frames;      // from the battle's first frame to the one it ended in
    std::string StateHash;                // what it ended on

    bool operator==(const BattleReplay&) const = default;
};

struct ReplayReadResult {
    std::vector<BattleReplay> Battles;
    std::string Error;  // one line when the text is not a readable replay of this version
    bool Ok() const { return Error.empty(); }
};

std::string WriteReplay(const std::vector<BattleReplay>& battles);
// Never throws; a text cut short, altered, of another version or not a replay at all answers
// an error and no battles.
ReplayReadResult ReadReplay(std::string_view text);

}  // namespace game
