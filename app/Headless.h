// The headless program: command-line options for running battles without a window (and for
// recording and replaying them), checks of the data folder, and the per-battle output lines.
#pragma once

#include <CLI/CLI.hpp>

#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct HeadlessOptions {
    bool Headless = false;
    int Battles = 1;
    std::uint64_t Seed = 1;
    std::optional<int> HardLevel;
    std::optional<float> BattleSeconds;
    bool Json = false;
    std::string DumpTerrain;
    std::string Record;                    // write a replay of every battle here
    std::string Replay;                    // play this replay back instead of new battles
    std::optional<glm::ivec2> WindowSize;  // --size: the simulated window's pixels

    // Battles run headless: new ones or a replay's.
    bool Wanted() const { return Headless || !Replay.empty(); }
};

// Registers --headless, --replay and their companions on `cli`; --seed and --battle-seconds
// apply to windowed runs too, the other options refuse to parse without --headless (--json
// takes either).
void AddHeadlessOptions(CLI::App& cli, HeadlessOptions& options);

// Runs the battles with the preference store in the program's data folder. Exit codes: 0 done,
// 1 the data folder, the dump file or the replay file cannot be written (nothing partial is
// left). With a replay to play: 0 every battle ended as recorded, 1 one did not, 2 the file is
// not a readable replay of this version (one line says why).
int RunHeadless(const HeadlessOptions& options);

}  // namespace app
