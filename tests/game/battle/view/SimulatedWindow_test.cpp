// The same battle whatever the window: one battle played headless with no drawing, then drawn
// each frame into null windows of two different sizes and shapes through the whole view and
// interface path, ends with the same state hash every time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/NullRenderer.h"
#include "game/scenes/HeadlessSession.h"

namespace game {
namespace {

struct Played {
    std::string Hash;
    int Frames = 0;
    std::size_t LastItems = 0;
};

Played PlayBattle(const std::filesystem::path& dir, std::optional<glm::ivec2> windowSize) {
    engine::render::NullRenderer renderer;
    engine::render::SetCurrentRenderer(&renderer);
    Played run;
    HeadlessConfig config;
    config.Battles = 1;
    config.Seed = 11;
    config.DataDir = dir;
    config.HardLevel = 3;
    config.BattleSeconds = 6.0f;
    config.WindowSize = windowSize;  // none: nothing is drawn at all
    const HeadlessResult result =
        RunHeadlessBattles(config, [&](const BattleReport& r) { run.Hash = r.StateHash; });
    EXPECT_TRUE(result.Ok) << result.Error;
    run.Frames = renderer.FramesRendered();
    const auto& passes = renderer.LastFrame().Passes;
    run.LastItems = passes.empty() ? 0 : passes.back().Items.size();
    engine::render::SetCurrentRenderer(nullptr);
    return run;
}

TEST(SimulatedWindow, ABattleEndsTheSameAtAnyWindowSizeAndWithoutOne) {
    engine::SetConsoleLogLevel(spdlog::level::warn);
    const auto base = std::filesystem::temp_directory_path() /
                      ("valdrix_simulated_window_" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    const Played headless = PlayBattle(base / "a", std::nullopt);
    const Played wide = PlayBattle(base / "b", glm::ivec2(1280, 720));
    const Played tall = PlayBattle(base / "c", glm::ivec2(600, 1000));
    std::filesystem::remove_all(base);
    ASSERT_FALSE(headless.Hash.empty());
    EXPECT_EQ(headless.Frames, 0);
    EXPECT_GT(wide.Frames, 300);
    EXPECT_GT(wide.LastItems, 0u);  // the view really drew
    EXPECT_EQ(wide.Hash, headless.Hash);
    EXPECT_EQ(tall.Hash, headless.Hash);
}

}  // namespace
}  // namespace game
