// The headless program: command-line options for running battles without a window, checks of
// the data folder, and the per-battle output lines.
#pragma once

#include <CLI/CLI.hpp>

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
};

// Registers --headless and its companions on `cli`; options other than --headless refuse to
// parse without it.
void AddHeadlessOptions(CLI::App& cli, HeadlessOptions& options);

// Runs the battles with the preference store in the program's data folder. Exit codes: 0 done,
// 1 the data folder or the dump file cannot be written (nothing partial is left).
int RunHeadless(const HeadlessOptions& options);

}  // namespace app
