// Sanity of the shipped content under assets/Cfgs, and the start-up check that refuses
// broken content (in-process and through the real program).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/config/ActorAttrCfg.h"
#include "game/config/BattleCfg.h"
#include "game/config/CfgCheck.h"
#include "game/config/CfgLoader.h"
#include "game/config/CommonCfg.h"
#include "game/config/HardLvAdjustCfg.h"
#include "game/config/HoleAttrCfg.h"
#include "game/config/MapCfg.h"
#include "game/config/NickNameList.h"
#include "game/config/RobotCfg.h"
#include "game/config/SkinCfg.h"
#include "game/config/TreeAttrCfg.h"
#include "support/RunProgram.h"
#include "tests/game/config/CfgTestAssets.h"

namespace game {
namespace {

// Points the process-wide resource root at the real assets for the length of one test and then
// puts the earlier root back, so tests that run later in the same process are not affected.
class AuthoredContent : public ::testing::Test {
protected:
    void SetUp() override {
        _previous = engine::Resources::Root();
        engine::Resources::SetRoot(std::filesystem::path(VALDRIX_SOURCE_DIR) / "assets");
    }
    void TearDown() override { engine::Resources::SetRoot(_previous); }

    template <class T>
    T Load() {
        // The check is non-fatal because a fatal gtest assertion cannot be used in a function that
        // returns a value. After a failed load the test therefore goes on with whatever table came
        // back, and its own size checks have to stop it.
        T table;
        EXPECT_TRUE(LoadCfg(table)) << T::Path;
        return table;
    }

private:
    std::filesystem::path _previous;
};

TEST_F(AuthoredContent, PassesTheStartUpCheckWithoutWarnings) {
    // The capture has to exist before the check runs in order to see its lines.
    engine::LogCapture log;
    EXPECT_TRUE(CheckRequiredContent());
    for (const auto& line : log.Lines()) {
        // Severities are ordered, so info and below pass, while a warning or an error fails the
        // test and prints its text.
        EXPECT_LT(line.Level, spdlog::level::warn) << line.Text;
    }
}

TEST_F(AuthoredContent, LevelsGrowInEveryDimension) {
    auto levels = Load<ActorAttrCfg>();
    // Fatal, because front() below needs at least one row.
    ASSERT_GE(levels.EntryList.size(), 12u);
    for (size_t i = 0; i < levels.EntryList.size(); ++i) {
        const auto& e = levels.EntryList[i];
        // Ties the level to the row position: row 0 must be level 1, row 1 level 2, and so on,
        // which rules out gaps, duplicates and shuffled rows.
        EXPECT_EQ(e.LvId, static_cast<int32_t>(i + 1)) << "levels are numbered 1, 2, ...";
        EXPECT_GT(e.DigRadius, 0.0f);
        EXPECT_GT(e.DigHoleLifeTime, 0.0f);
        EXPECT_GT(e.DigTurnSpeed, 0.0f);
        EXPECT_GT(e.InHoleMoveSpeed, 0.0f);
        EXPECT_LE(e.TrackRadius, e.DigRadius);
        // Probabilities are whole percentages, with 0 and 100 both allowed.
        for (int32_t p : {e.LeftTrackProbability, e.RightTrackProbability}) {
            EXPECT_GE(p, 0);
            EXPECT_LE(p, 100);
        }
        // The first row has no predecessor, so the growth checks start with the second one.
        if (i == 0) {
            continue;
        }
        const auto& prev = levels.EntryList[i - 1];
        EXPECT_GT(e.Exp, prev.Exp) << "level " << e.LvId;
        EXPECT_GT(e.ScaleFactor, prev.ScaleFactor) << "level " << e.LvId;
        EXPECT_GT(e.DigMoveSpeed, prev.DigMoveSpeed) << "level " << e.LvId;
        EXPECT_GT(e.DigRadius, prev.DigRadius) << "level " << e.LvId;
    }
    // A whole 40-unit map is crossed in a reasonable time at every level.
    EXPECT_GT(levels.EntryList.front().DigMoveSpeed * 120.0f, 40.0f * 5);
}

TEST_F(AuthoredContent, HolesAndTreesPayForEveryLevel) {
    auto levels = Load<ActorAttrCfg>();
    auto holes = Load<HoleAttrCfg>();
    for (const auto& level : levels.EntryList) {
        const HoleAttrEntry* hole = holes.GetEntry(level.LvId);
        // Fatal, since the entry is dereferenced right after.
        ASSERT_NE(hole, nullptr) << "level " << level.LvId;
        EXPECT_GT(hole->FeedingExp, 0);
        if (level.LvId > 1) {
            // The reward may stay equal from one level to the next but must not drop. The lookup
            // of the level below relies on the levels being consecutive: its entry was then
            // already found non-null in the round before.
            EXPECT_GE(hole->FeedingExp, holes.GetEntry(level.LvId - 1)->FeedingExp);
        }
    }
    auto trees = Load<TreeAttrCfg>();
    trees.Init();
    ASSERT_FALSE(trees.Entries().empty());
    for (const auto& tree : trees.Entries()) {
        EXPECT_GT(trees.GetExp(tree.LvId), 0);
    }
}

// Mean free experience a robot earns per second off screen while digging.
double FreeExpPerSecond(const RobotCfgEntry& e) {
    // Both ranges are replaced by their midpoints. Dividing by 2.0 keeps the fraction, so counts
    // of 1 and 4 average 2.5 rather than 2. With counts 1 to 5 and intervals 1 to 3 the result is
    // 3 / 2 = 1.5.
    const double gift = (e.CheatExpMinCnt + e.CheatExpMaxCnt) / 2.0;
    return gift / ((e.CheatMinInterval + e.CheatMaxInterval) / 2.0);
}

TEST_F(AuthoredContent, RobotProfilesOneToTenGrowSharper) {
    auto robots = Load<RobotCfg>();
    ASSERT_EQ(robots.EntryList.size(), 10u);
    for (int32_t id = 1; id <= 10; ++id) {
        // Profiles are looked up by id, not by row, so their order in the table does not matter.
        // Ten rows and ten ids found together mean there is no spare or repeated profile.
        const RobotCfgEntry* e = robots.GetEntry(id);
        ASSERT_NE(e, nullptr) << id;
        EXPECT_GT(e->ChaseFrequency, 0.0f);
        // The minimum may equal the maximum, which gives a fixed interval; the same holds for the
        // gift count below.
        EXPECT_LE(e->CheatMinInterval, e->CheatMaxInterval) << id;
        EXPECT_LE(e->CheatExpMinCnt, e->CheatExpMaxCnt) << id;
        for (const auto& item : e->ChaseLvExtProbDic) {
            EXPECT_GE(item.V1, 0);
            EXPECT_LE(item.V1, 100);
        }
        if (id == 1) {
            continue;
        }
        const RobotCfgEntry* prev = robots.GetEntry(id - 1);
        // Despite its name the value works like a waiting time: the smaller it is, the more often
        // the robot decides, so it must shrink from one profile to the next.
        EXPECT_LT(e->ChaseFrequency, prev->ChaseFrequency) << "decides more often, " << id;
        EXPECT_GT(e->ChaseViewDistance, prev->ChaseViewDistance) << id;
        // Duration and start delay may stay level between neighbours, unlike the strictly changing
        // values around them.
        EXPECT_GE(e->ChaseDuration, prev->ChaseDuration) << id;
        EXPECT_LE(e->CheatBeginDelay, prev->CheatBeginDelay) << id;
        // front() and back() are undefined on an empty list, so this stops the test first.
        ASSERT_FALSE(e->ChaseLvExtProbDic.empty());
        EXPECT_GT(e->ChaseLvExtProbDic.front().V1, prev->ChaseLvExtProbDic.front().V1) << id;
        // A fall to the bottom costs everything gathered, so a sharper robot takes that risk
        // while it has little to lose and hardly once it has grown; a clumsy one the reverse.
        EXPECT_LE(e->ChaseLvExtProbDic.back().V1, prev->ChaseLvExtProbDic.back().V1) << id;
        EXPECT_GT(FreeExpPerSecond(*e), FreeExpPerSecond(*prev)) << id;
    }
    const RobotCfgEntry* sharpest = robots.GetEntry(10);
    // The steps above make the first probability rise and the last one not rise with the id. These
    // two checks add that the order within a profile really flips: profile 1 ends higher than it
    // starts, profile 10 ends lower.
    EXPECT_LT(sharpest->ChaseLvExtProbDic.back().V1, sharpest->ChaseLvExtProbDic.front().V1);
    const RobotCfgEntry* clumsiest = robots.GetEntry(1);
    EXPECT_GT(clumsiest->ChaseLvExtProbDic.back().V1, clumsiest->ChaseLvExtProbDic.front().V1);
}

TEST_F(AuthoredContent, BattleRostersGrowAndNameExistingProfiles) {
    auto battles = Load<BattleCfg>();
    auto robots = Load<RobotCfg>();
    // The hard-level bounds are computed by Init and read as 0 before it.
    battles.Init();
    ASSERT_GE(battles.EntryList.size(), 15u);
    EXPECT_EQ(battles.MinHardLvId(), 1) << "a new player starts at hard level 1";
    std::set<int32_t> ids;
    double previousMean = 0;
    size_t previousCount = 0;
    for (const auto& row : battles.EntryList) {
        // insert() reports false in second when the id is already in the set, so a repeated hard
        // level is caught at its second row.
        EXPECT_TRUE(ids.insert(row.HardLvId).second) << "duplicate hard level " << row.HardLvId;
        // An empty roster would make the mean below a division by zero.
        ASSERT_FALSE(row.RobotCfgIdList.empty()) << row.HardLvId;
        double sum = 0;
        for (int32_t id : row.RobotCfgIdList) {
            EXPECT_NE(robots.GetEntry(id), nullptr) << "hard level " << row.HardLvId;
            // The profile id itself serves as the measure of sharpness, which works because
            // profiles 1 to 10 are required to grow sharper. A roster of 1, 2 and 3 has a mean of
            // 2.
            sum += id;
        }
        const double mean = sum / row.RobotCfgIdList.size();
        // Roster size and mean may stay equal from row to row but must not fall, so the rows have
        // to be stored in order of rising difficulty.
        EXPECT_GE(row.RobotCfgIdList.size(), previousCount) << row.HardLvId;
        EXPECT_GE(mean, previousMean) << row.HardLvId;
        previousCount = row.RobotCfgIdList.size();
        previousMean = mean;
    }
    // With unique ids, the span equals the number of rows exactly when nothing is skipped. Levels
    // 1 to 15 give 15 - 1 + 1 = 15 for 15 rows; replacing 15 by 16 would give 16 and fail.
    EXPECT_EQ(battles.MaxHardLvId() - battles.MinHardLvId() + 1,
              static_cast<int32_t>(battles.EntryList.size()))
        << "hard levels have no gaps";
    EXPECT_LE(battles.EntryList.front().RobotCfgIdList.size(), 4u);
    EXPECT_GE(battles.EntryList.back().RobotCfgIdList.size(), 28u);
    EXPECT_LE(battles.EntryList.back().RobotCfgIdList.size(), 32u);
    // After the loop previousMean holds the mean of the last row, the top roster.
    EXPECT_LE(previousMean, 10.0);
    EXPECT_GE(previousMean, 8.0) << "the top roster is mostly sharp profiles";
    auto names = LoadNickNames();
    ASSERT_TRUE(names.has_value());
    // There must be enough names to give each robot of the largest roster its own.
    EXPECT_GE(names->size(), static_cast<size_t>(battles.MaxRobotCnt()));
}

TEST_F(AuthoredContent, PlacesMoveTheHardLevel) {
    auto adjust = Load<HardLvAdjustCfg>();
    auto battles = Load<BattleCfg>();
    adjust.Init();
    EXPECT_GT(adjust.GetHardLvAdjustOffset(1), 0) << "first place raises";
    // The player takes a place too, so the last place is one more than the robot count: 28 robots
    // make 29 places. MaxRobotCnt works from the rows alone, so battles needs no Init here.
    const int32_t lastPlace = battles.MaxRobotCnt() + 1;
    EXPECT_LT(adjust.GetHardLvAdjustOffset(lastPlace), 0) << "last place lowers";
    for (int32_t place = 2; place <= lastPlace; ++place) {
        EXPECT_LE(adjust.GetHardLvAdjustOffset(place), adjust.GetHardLvAdjustOffset(place - 1))
            << "a worse place never moves the level up more, place " << place;
    }
}

TEST_F(AuthoredContent, CommonDefaultsAndCataloguesAgree) {
    auto common = Load<CommonCfg>();
    // These are the same values the table falls back to when its fields are missing, so the
    // shipped file and the built-in defaults must be changed together.
    EXPECT_EQ(common.MasterInitName, "Tumblewick");
    EXPECT_EQ(common.MasterNameMaxLength, 10);
    EXPECT_EQ(common.DefaultUnlockedSkinId, 1);
    EXPECT_EQ(common.DefaultUnlockedMapId, 1);

    auto skins = Load<SkinCfg>();
    auto maps = Load<MapCfg>();
    // Init builds the id lookup and returns false on a repeated id. It has to come before the
    // IsValidId calls below, which find nothing until then.
    ASSERT_TRUE(skins.Init()) << "skin ids are unique";
    ASSERT_TRUE(maps.Init()) << "map ids are unique";
    EXPECT_GE(skins.Entries.size(), 8u);
    EXPECT_GE(maps.Entries.size(), 3u);
    EXPECT_TRUE(skins.IsValidId(common.DefaultUnlockedSkinId));
    EXPECT_TRUE(maps.IsValidId(common.DefaultUnlockedMapId));
    // Collects the distinct unlock kinds in use. As there are three kinds, a set of size 3 means
    // that none of them is missing from the catalogue.
    std::set<SkinUnlockType> skinKinds;
    for (const auto& skin : skins.Entries) {
        skinKinds.insert(skin.UnlockType);
        EXPECT_FALSE(skin.Name.empty()) << skin.Id;
        EXPECT_FALSE(skin.GO.empty()) << skin.Id;
        EXPECT_GT(skin.ScaleInBattle, 0.0f) << skin.Id;
    }
    std::set<MapUnlockType> mapKinds;
    for (const auto& map : maps.Entries) {
        mapKinds.insert(map.UnlockType);
        EXPECT_FALSE(map.Name.empty()) << map.Id;
        EXPECT_FALSE(map.MapRoot.empty()) << map.Id;
    }
    EXPECT_EQ(skinKinds.size(), 3u) << "skins mix None, Forever and Temp";
    EXPECT_EQ(mapKinds.size(), 3u) << "maps mix None, Forever and Temp";
}

TEST_F(AuthoredContent, NicknamesAreManyUniqueAndMixed) {
    auto names = LoadNickNames();
    ASSERT_TRUE(names.has_value());
    EXPECT_GE(names->size(), 200u);
    // The set drops repeats, so equal sizes mean that no nickname occurs twice.
    std::set<std::string> unique(names->begin(), names->end());
    EXPECT_EQ(unique.size(), names->size());
    size_t latin = 0;
    for (const auto& name : *names) {
        // In UTF-8 a first byte below 0x80 is a plain ASCII character; other scripts start with a
        // higher byte. The cast matters where char is signed: such a byte would be negative there
        // and would count as latin.
        latin += static_cast<unsigned char>(name.front()) < 0x80 ? 1 : 0;
    }
    EXPECT_GE(latin, 50u);
    EXPECT_GE(names->size() - latin, 50u);
}

// Each block has its own copy of the assets, and the end of the block restores the root and
// deletes the copy, so the damage of one block does not reach the next.
TEST(ContentCheck, RefusesBrokenContentAndWarnsOnBrokenInvariants) {
    {
        cfgtest::TempAssets assets;
        assets.Remove("Cfgs/HoleAttrCfg.json");
        // Two separate problems in one run: both must be logged, so the check may not stop at the
        // first one it meets.
        assets.Write("Cfgs/MapCfg.json", R"({"Entries": [{"Id": 1}, {"Id": 1}]})");
        engine::LogCapture log;
        EXPECT_FALSE(CheckRequiredContent());
        EXPECT_TRUE(log.Contains("Cfgs/HoleAttrCfg (" +
                                 (assets.Root() / "Cfgs/HoleAttrCfg.json").string() +
                                 "): required table is missing"));
        EXPECT_TRUE(log.Contains("duplicate map id 1"));
    }
    {
        cfgtest::TempAssets assets;
        assets.Remove("Cfgs/NickNames.txt");
        EXPECT_FALSE(CheckRequiredContent());
    }
    {
        cfgtest::TempAssets assets;
        // The table itself is well formed, but profile 77 does not exist among the shipped ids 1
        // to 10. A dangling reference like this is a warning, while a missing or unreadable table
        // is a refusal.
        assets.Write("Cfgs/BattleCfg.json",
                     R"({"EntryList": [{"HardLvId": 1, "RobotCfgIdList": [1, 77]}]})");
        assets.Write("Cfgs/CommonCfg.json", R"({"DefaultUnlockedSkinId": 99})");
        engine::LogCapture log;
        EXPECT_TRUE(CheckRequiredContent()) << "the game copes with these, so they only warn";
        EXPECT_TRUE(log.Contains("hard level 1 names robot profile 77"));
        EXPECT_TRUE(log.Contains("default skin 99 is not in Cfgs/SkinCfg"));
    }
}

// Runs the real program; answers its exit code and what it wrote to stdout and stderr.
int RunProgram(const std::string& args, std::string& output) {
    // Error output is merged into the normal output so that one search covers both. The text is
    // appended, so callers pass a string that is empty at the start.
    testsupport::ProgramRun run = testsupport::RunValdrix(args, "2>&1");
    output += run.Stdout;
    return run.ExitCode;
}

// One short headless battle (it ends by itself whether or not a display is around), saving
// next to the test's assets rather than in the user's data folder.
std::string ShortBattle(const std::filesystem::path& assets) {
    // The data folder lies inside the temporary assets, so it is deleted together with them.
    return "--headless --battle-seconds 2 --assets " + assets.string() + " --data-dir " +
           (assets / "data").string();
}

TEST(ContentCheck, ProgramExitsNonZeroBeforeAnySceneOnBrokenTable) {
    struct Case {
        const char* File;
        const char* Text;
        const char* Problem;
    };
    const Case cases[] = {
        {"Cfgs/SkinCfg.json", "{\"Entries\": [", "not valid JSON: parse error at line 1"},
        {"Cfgs/ActorAttrCfg.json", R"({"EntryList": [{"LvId": "one"}]})",
         "field EntryList[0].LvId: expected an integer"},
        {"Cfgs/BattleCfg.json", nullptr, "required table is missing"},
        {"Cfgs/BattleCfg.json",
         R"({"EntryList": [{"HardLvId": 1, "RobotCfgIdList": [1]},
                           {"HardLvId": 1, "RobotCfgIdList": [1, 1]}]})",
         "field EntryList[1].HardLvId: duplicate hard level 1 (also EntryList[0])"},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps exactly one table broken at a time.
        cfgtest::TempAssets assets;
        // A null text stands for a missing file, which is a different case from an empty one.
        if (c.Text == nullptr) {
            assets.Remove(c.File);
        } else {
            assets.Write(c.File, c.Text);
        }
        std::string output;
        // The program is a separate process and does not see the root set in this one, so the
        // folder travels on the command line.
        const int code = RunProgram(ShortBattle(assets.Root()), output);
        // Exactly 1 is expected, so a crash with some other non-zero code does not pass as an
        // orderly refusal.
        EXPECT_EQ(code, 1) << output;
        const std::string file = (assets.Root() / c.File).string();
        EXPECT_NE(output.find(file + "): " + c.Problem), std::string::npos) << output;
        EXPECT_EQ(output.find("battle 1:"), std::string::npos) << "nothing ran: " << output;
    }

    // The counterpart on undamaged assets: the same command must succeed and print the battle
    // line. Without it, the missing line in the cases above would prove nothing.
    cfgtest::TempAssets intact;
    std::string output;
    EXPECT_EQ(RunProgram(ShortBattle(intact.Root()), output), 0) << output;
    EXPECT_NE(output.find("battle 1:"), std::string::npos) << output;
}

}  // namespace
}  // namespace game
