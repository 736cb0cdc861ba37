// Headless battles run in process: the outcome does not depend on how many threads share the
// work beside the physics step.
#include "game/scenes/HeadlessSession.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace game {
namespace {

std::string HashWithLanes(int lanes) {
    namespace fs = std::filesystem;
    std::string folder = (fs::temp_directory_path() / "valdrix_lanes_XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        ADD_FAILURE() << "no temporary folder";
        return {};
    }
    HeadlessConfig config;
    config.Seed = 9;
    config.DataDir = folder;
    config.HardLevel = 20;  // the most diggers, so carves spread over many blocks
    config.BattleSeconds = 8.0f;
    config.StepLanes = lanes;
    std::string hash;
    const HeadlessResult result =
        RunHeadlessBattles(config, [&](const BattleReport& report) { hash = report.StateHash; });
    std::error_code ec;
    fs::remove_all(folder, ec);
    EXPECT_TRUE(result.Ok) << result.Error;
    return hash;
}

TEST(HeadlessSession, OutcomeIsTheSameOnOneTwoOrThreeLanes) {
    const std::string one = HashWithLanes(1);
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(HashWithLanes(2), one);
    EXPECT_EQ(HashWithLanes(3), one);
}

}  // namespace
}  // namespace game
