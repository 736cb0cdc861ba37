// Loading tables from JSON: defaults for missing fields, and one clear error line naming
// file and field for a missing table, broken JSON or a value of the wrong type.
#include "game/config/CfgLoader.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/config/ActorAttrCfg.h"
#include "game/config/BattleCfg.h"
#include "game/config/CommonCfg.h"
#include "game/config/RobotCfg.h"
#include "game/config/SkinCfg.h"
#include "tests/game/config/CfgTestAssets.h"

namespace game {
namespace {

TEST(CfgLoader, MissingFieldsKeepConstructorDefaults) {
    // Starts without the real assets, so the tables written here are the ones available to load.
    cfgtest::TempAssets assets(false);
    // The first row sets a single field and the second none, so both the partial and the fully
    // defaulted row are covered.
    assets.Write("Cfgs/RobotCfg.json", R"({"EntryList": [{"LvId": 4}, {}]})");
    RobotCfg cfg;
    ASSERT_TRUE(LoadCfg(cfg));
    ASSERT_EQ(cfg.EntryList.size(), 2u);
    const RobotCfgEntry& e = cfg.EntryList[0];
    EXPECT_EQ(e.LvId, 4);
    EXPECT_FLOAT_EQ(e.ChaseFrequency, 0.2f);
    EXPECT_FLOAT_EQ(e.ChaseViewDistance, 1.0f);
    EXPECT_FLOAT_EQ(e.ChaseTargetRadius, 1.0f);
    EXPECT_EQ(e.ChaseTargetRangCnt, 2);
    EXPECT_TRUE(e.ChaseLvExtProbDic.empty());
    EXPECT_FLOAT_EQ(e.ChaseDuration, 1.0f);
    EXPECT_FLOAT_EQ(e.CheatBeginDelay, 10.0f);
    EXPECT_FLOAT_EQ(e.CheatMinInterval, 1.0f);
    EXPECT_FLOAT_EQ(e.CheatMaxInterval, 3.0f);
    EXPECT_EQ(e.CheatExpMinCnt, 1);
    EXPECT_EQ(e.CheatExpMaxCnt, 5);
    EXPECT_EQ(cfg.EntryList[1].LvId, 1);

    assets.Write("Cfgs/CommonCfg.json", "{}");
    CommonCfg common;
    // Changed beforehand to show that loading resets the table first: a field absent from the file
    // returns to its default instead of keeping the old value.
    common.MasterInitName = "changed";
    ASSERT_TRUE(LoadCfg(common));
    EXPECT_EQ(common.MasterInitName, "Tumblewick");
    EXPECT_EQ(common.MasterNameMaxLength, 10);
    EXPECT_EQ(common.DefaultUnlockedSkinId, 1);
    EXPECT_EQ(common.DefaultUnlockedMapId, 1);
}

TEST(CfgLoader, ReadsNestedListsEnumsAndNumbers) {
    cfgtest::TempAssets assets(false);
    // The integer 3 for ChaseDuration is deliberate, as the reverse, a fraction in an integer
    // field, is an error.
    assets.Write("Cfgs/RobotCfg.json",
                 R"({"EntryList": [{"LvId": 2, "ChaseDuration": 3,
                     "ChaseLvExtProbDic": [{"Key": 1, "V1": 40}, {"Key": 3, "V1": 70}]}]})");
    RobotCfg robots;
    ASSERT_TRUE(LoadCfg(robots));
    ASSERT_EQ(robots.EntryList[0].ChaseLvExtProbDic.size(), 2u);
    EXPECT_EQ(robots.EntryList[0].ChaseLvExtProbDic[1].Key, 3);
    EXPECT_EQ(robots.EntryList[0].ChaseLvExtProbDic[1].V1, 70);
    EXPECT_FLOAT_EQ(robots.EntryList[0].ChaseDuration, 3.0f);  // an integer is a valid float

    // Unlock kinds may be authored by name or by value; a null list reads as empty.
    assets.Write("Cfgs/SkinCfg.json",
                 R"({"Entries": [{"Id": 1, "UnlockType": "Temp"}, {"Id": 2, "UnlockType": 0},
                                 {"Id": 3, "Name": "熊猫"}]})");
    SkinCfg skins;
    ASSERT_TRUE(LoadCfg(skins));
    // Three ways to arrive at a kind: by name, by number with 0 meaning None, and by leaving the
    // field out, which gives Forever.
    EXPECT_EQ(skins.Entries[0].UnlockType, SkinUnlockType::Temp);
    EXPECT_EQ(skins.Entries[1].UnlockType, SkinUnlockType::None);
    EXPECT_EQ(skins.Entries[2].UnlockType, SkinUnlockType::Forever);
    EXPECT_EQ(skins.Entries[2].Name, "熊猫");

    assets.Write("Cfgs/BattleCfg.json",
                 R"({"EntryList": [{"HardLvId": 1, "RobotCfgIdList": null}]})");
    BattleCfg battles;
    ASSERT_TRUE(LoadCfg(battles));
    // The null roster loads without an error and counts as zero robots.
    EXPECT_EQ(battles.GetRobotCnt(1), 0);
}

TEST(CfgLoader, UnknownFieldIsAWarningNotAFailure) {
    cfgtest::TempAssets assets(false);
    // The misspelt key is reported with its full path, and the field it was meant for keeps its
    // default of 0.2, so the warning is the sole sign that the authored 2 had no effect.
    assets.Write("Cfgs/ActorAttrCfg.json", R"({"EntryList": [{"LvId": 1, "DigRadus": 2}]})");
    engine::LogCapture log;
    ActorAttrCfg cfg;
    ASSERT_TRUE(LoadCfg(cfg));
    EXPECT_FLOAT_EQ(cfg.EntryList[0].DigRadius, 0.2f);
    EXPECT_TRUE(log.Contains("unknown field EntryList[0].DigRadus ignored"));
}

// One way of breaking the table and the message it must produce. Name also becomes the name of the
// test case, so it must be unique and consist of letters, digits or underscores.
struct BadTable {
    const char* Name;
    const char* Text;     // nullptr: the file is absent
    const char* Problem;  // expected in the one error line
};

class CfgLoaderErrors : public ::testing::TestWithParam<BadTable> {};

TEST_P(CfgLoaderErrors, OneErrorLineNamingFileAndProblemAndDefaultsBack) {
    const BadTable& c = GetParam();
    cfgtest::TempAssets assets(false);
    if (c.Text != nullptr) {
        assets.Write("Cfgs/ActorAttrCfg.json", c.Text);
    }
    engine::LogCapture log;
    ActorAttrCfg cfg;
    // Leftover rows that the failed load has to clear away. Without them, the check for an empty
    // list would pass even if the table were left untouched.
    cfg.EntryList.resize(3);
    std::string error;
    EXPECT_FALSE(LoadCfg(cfg, std::string(ActorAttrCfg::Path), &error));
    EXPECT_TRUE(cfg.EntryList.empty()) << "a failed table falls back to its defaults";
    EXPECT_EQ(cfg.TotaleCnt, 10);
    // The message must carry the full path on disk besides the table name, so that an author can
    // tell which copy of the assets was read.
    const std::string file = (assets.Root() / "Cfgs/ActorAttrCfg.json").string();
    EXPECT_NE(error.find("Cfgs/ActorAttrCfg (" + file + ")"), std::string::npos) << error;
    EXPECT_NE(error.find(c.Problem), std::string::npos) << error;
    auto lines = log.Lines();
    // Exactly one line, so a broken table neither goes unreported nor floods the log. The check is
    // fatal because lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Level, spdlog::level::err);
    // The text handed back to the caller and the logged line must be identical, so neither may be
    // reworded alone.
    EXPECT_EQ(lines[0].Text, error);
}

// The cases run from file-level faults through a wrong root to single fields. Row numbers in the
// paths count from 0. 4294967296 is 2^32, one more than 32 bits can hold, and would turn into 0 if
// it were simply cut off; 1e300 is far above the largest float, about 3.4e38. The lambda at the
// end names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, CfgLoaderErrors,
    ::testing::Values(
        BadTable{"Missing", nullptr, "required table is missing"},
        BadTable{"Empty", "", "not valid JSON: parse error at line 1, column 1"},
        BadTable{"Truncated", R"({"EntryList": [{"LvId": 1,)", "not valid JSON: parse error"},
        BadTable{"RootNotObject", "[1, 2]", "the table: expected a record, found array"},
        BadTable{"IntAsText", R"({"EntryList": [{"LvId": 1}, {"Exp": "ten"}]})",
                 "field EntryList[1].Exp: expected an integer, found string \"ten\""},
        BadTable{"IntAsFraction", R"({"TotaleCnt": 2.5})",
                 "field TotaleCnt: expected an integer, found number 2.5"},
        BadTable{"IntAsBool", R"({"EntryList": [{"LvId": true}]})",
                 "field EntryList[0].LvId: expected an integer, found boolean true"},
        BadTable{"IntTooLarge", R"({"EntryList": [{"Exp": 4294967296}]})",
                 "field EntryList[0].Exp: 4294967296 does not fit a 32-bit integer"},
        BadTable{"FloatAsText", R"({"EntryList": [{"DigRadius": "wide"}]})",
                 "field EntryList[0].DigRadius: expected a number"},
        BadTable{"FloatTooLarge", R"({"EntryList": [{"DigRadius": 1e300}]})",
                 "field EntryList[0].DigRadius: 1e+300 does not fit a 32-bit float"},
        BadTable{"ListAsObject", R"({"EntryList": {"LvId": 1}})",
                 "field EntryList: expected a list, found object"},
        BadTable{"RowNotRecord", R"({"EntryList": [{"LvId": 1}, 7]})",
                 "field EntryList[1]: expected a record, found number 7"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Gives the loaders of different table types one common signature, so that they fit into the same
// case array as plain function pointers. The table is discarded; the caller gets the result and
// the error text.
template <class T>
bool LoadInto(std::string& error) {
    T table;
    return LoadCfg(table, std::string(T::Path), &error);
}

TEST(CfgLoader, FieldErrorsInNestedListsAndEnumsNameTheirPath) {
    cfgtest::TempAssets assets(false);
    struct Case {
        const char* File;
        bool (*Load)(std::string&);
        const char* Text;
        const char* Problem;
    };
    // Covers paths that go through a list inside a row, so the message needs both indices, as in
    // EntryList[1].ChaseLvExtProbDic[0]. The expected texts may stop early because they are
    // searched for as a part of the message.
    const Case cases[] = {
        {"Cfgs/RobotCfg.json", LoadInto<RobotCfg>,
         R"({"EntryList": [{"LvId": 1}, {"ChaseLvExtProbDic": [{"Key": 1, "V1": "x"}]}]})",
         "field EntryList[1].ChaseLvExtProbDic[0].V1: expected an integer"},
        {"Cfgs/BattleCfg.json", LoadInto<BattleCfg>,
         R"({"EntryList": [{"HardLvId": 1, "RobotCfgIdList": [1, "2"]}]})",
         "field EntryList[0].RobotCfgIdList[1]: expected an integer"},
        {"Cfgs/SkinCfg.json", LoadInto<SkinCfg>,
         R"({"Entries": [{"Id": 1, "UnlockType": "Forevr"}]})",
         "field Entries[0].UnlockType: expected one of None, Forever, Temp, found string"},
        {"Cfgs/SkinCfg.json", LoadInto<SkinCfg>, R"({"Entries": [{"Id": 1, "Name": 5}]})",
         "field Entries[0].Name: expected a text, found number 5"},
        // A second row of a hard level: the roster and the battle would read different rows.
        {"Cfgs/BattleCfg.json", LoadInto<BattleCfg>,
         R"({"EntryList": [{"HardLvId": 1, "RobotCfgIdList": [1]},
                           {"HardLvId": 2, "RobotCfgIdList": [1, 2]},
                           {"HardLvId": 2, "RobotCfgIdList": [1, 2, 3]}]})",
         "field EntryList[2].HardLvId: duplicate hard level 2 (also EntryList[1])"},
    };
    for (const Case& c : cases) {
        // The cases share one folder. Writing truncates the file, so a later case on the same
        // table replaces the earlier text completely.
        assets.Write(c.File, c.Text);
        // Declared inside the loop so that a message from the previous case cannot satisfy the
        // search for this one.
        std::string error;
        EXPECT_FALSE(c.Load(error)) << c.Text;
        EXPECT_NE(error.find(c.Problem), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace game
