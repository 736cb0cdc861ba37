// The windowed program: the game in an SDL window on the real clock, or a scripted run that
// steps a fixed frame time and exits after its last step. Options shared with headless runs
// (--seed, --data-dir, --size, --battle-seconds) mean the same in both.
#pragma once

#include <CLI/CLI.hpp>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct WindowedOptions {
    std::optional<glm::ivec2> Size;  // window size in screen points; headless: simulated pixels
    bool Fullscreen = false;
    std::string Script;
    std::optional<std::uint64_t> Seed;   // none: a fresh seed (a script: 1, so it replays)
    std::optional<float> BattleSeconds;  // none: the authored battle length
    glm::vec4 SafeAreaInsets{0.0f};      // points: left, top, right, bottom (--safe-area)
};

// Registers --size (shared), --fullscreen and --script (refused with the headless modes given).
void AddWindowedOptions(CLI::App& cli, WindowedOptions& options,
                        const std::vector<CLI::Option*>& headlessModes);

// Parses "L,T,R,B": four insets in points from 0 to 4096; none for anything else.
std::optional<glm::vec4> ParseSafeAreaInsets(const std::string& text);

// Parses "1280x720"; none for anything else (sizes from 64 to 16384 on each side).
std::optional<glm::ivec2> ParseWindowSize(const std::string& text);

// Plays in the window. `withoutDisplay` runs instead when there is no display at all (a plain
// launch; a scripted run fails). Exit codes: 0 done, 1 no display for a script, no OpenGL 3.3
// or a script step that failed, 2 a malformed script file.
int RunWindowed(const WindowedOptions& options, const std::function<int()>& withoutDisplay);

}  // namespace app
