// Headless battles run in process: the outcome does not depend on how many threads share the
// work beside the physics step, and a chosen start level leaves the stored progress as a
// battle would.
#include "game/scenes/HeadlessSession.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "engine/prefs/PrefStore.h"
#include "game/core/SaveSys.h"
#include "game/progress/GameSysData.h"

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

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "valdrix_start_XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            _path = pattern;
        }
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

// One short battle in `folder`; answers the hard level it started from.
int StartLevelOfOneBattle(const std::filesystem::path& folder, std::optional<int> hardLevel) {
    HeadlessConfig config;
    config.Seed = 3;
    config.DataDir = folder;
    config.HardLevel = hardLevel;
    config.BattleSeconds = 1.0f;
    int before = 0;
    const HeadlessResult result = RunHeadlessBattles(
        config, [&](const BattleReport& report) { before = report.HardLevelBefore; });
    EXPECT_TRUE(result.Ok) << result.Error;
    return before;
}

std::string Stored(const std::filesystem::path& folder, const std::string& key) {
    engine::PrefStore store(folder / engine::PrefStore::kFileName);
    return store.GetString(key);
}

TEST(HeadlessSession, AChosenStartLevelKeepsTheStoredKeyOrderAndTheName) {
    // A fresh player: the records are listed in the order the game itself saves them.
    ScratchFolder plain, chosen;
    StartLevelOfOneBattle(plain.Path(), std::nullopt);
    EXPECT_EQ(StartLevelOfOneBattle(chosen.Path(), 5), 5);
    EXPECT_EQ(Stored(chosen.Path(), SaveSys::Key), Stored(plain.Path(), SaveSys::Key));

    // A player with a name: it survives the chosen start, and a level beyond the table is
    // kept inside it as a battle's change would be.
    ScratchFolder named;
    {
        engine::PrefStore store(named.Path() / engine::PrefStore::kFileName);
        SaveSys saves(store);
        saves.Save(GameSysData::StorageKey, GameSysStorage{.CurHardLvId = 2, .MasterName = "Ada"});
        ASSERT_TRUE(saves.Save());
    }
    EXPECT_EQ(StartLevelOfOneBattle(named.Path(), 999), 20);
    const auto record =
        SaveSys::JsonToObj<GameSysStorage>(Stored(named.Path(), GameSysData::StorageKey));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->MasterName, "Ada");
}

}  // namespace
}  // namespace game
