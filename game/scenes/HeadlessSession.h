// Runs whole battles with no window and no sound through the real scene flow, the master steered
// by the robot brain (or a given stick), and reports each battle as it ends. The headless program
// and the battle benchmark drive it; it owns the engine for the run.
#pragma once

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "game/battle/match/BattleReport.h"
#include "game/battle/view/InputService.h"

namespace engine {
class Window;
}

namespace game {

class TerrainWatcher;

struct HeadlessConfig {
    int Battles = 1;
    std::uint64_t Seed = 1;
    std::filesystem::path DataDir;        // preference store folder; must be writable
    std::optional<int> HardLevel;         // moves the loaded hard level here before battle 1
    std::optional<float> BattleSeconds;   // replaces the authored battle length
    bool DumpTerrain = false;             // capture the terrain at the end of the last battle
    std::int64_t MaxFramesPerBattle = 0;  // 0: derived from the battle length (safety stop)
    int StepLanes = 0;                    // threads beside the physics step; 0: by the cores
    // The player's steering, read once a frame; none: the master's robot brain steers.
    std::function<JoystickAxes()> Steering;
    // Each frame's clock time step in nanoseconds; none: the engine's frame time (1/60 s).
    std::function<std::int64_t()> FrameNanos;
    // Where a replay of every battle goes, rewritten whole after each; empty: none is kept.
    std::filesystem::path RecordFile;
    // Runs the view and the interface as if drawn into a window of this many pixels (null
    // renderer); none: no drawing work at all.
    std::optional<glm::ivec2> WindowSize;
    TerrainWatcher* Watcher = nullptr;  // sees every carve and refill of both layers
    // Draws into this window (at its size, with the current renderer) instead; it must outlive
    // the run. For benchmarks of the drawn frame.
    engine::Window* DrawInto = nullptr;
    // Called after every frame; answering false ends the run there (not an error, but the
    // battle reports nothing). For benchmarks that measure frames.
    std::function<bool()> AfterFrame;
};

struct HeadlessResult {
    bool Ok = false;
    std::string Error;               // one line, when not Ok
    nlohmann::ordered_json Terrain;  // filled when DumpTerrain was asked and a battle ended
};

// Calls `onReport` once per finished battle, in order. Answers not Ok (with a reason) when the
// engine or the store cannot start or a battle never ends.
HeadlessResult RunHeadlessBattles(const HeadlessConfig& config,
                                  const std::function<void(const BattleReport&)>& onReport);

}  // namespace game
