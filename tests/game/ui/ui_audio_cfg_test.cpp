// Button sound records: lookup ignoring case, and a loader that reads its own section of the
// shared button configuration and leaves the rest (the press curves) to their reader.
#include "game/ui/UIAudioCfg.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace game {
namespace {

// Two records differ only in case, so getting "anniu" rather than "other" for every spelling shows
// that list order decides between duplicates.
TEST(UIAudioCfg, FindsTheFirstRecordOfANameIgnoringCase) {
    UIAudioCfg cfg;
    cfg.AudioDatas = {{"Click", "anniu"}, {"click", "other"}, {"Tick", "daojishi"}};
    struct Case {
        const char* Name;
        bool Found;
        const char* Res;
    };
    // The name is matched whole apart from case: the trailing space in "Click " is not trimmed, so
    // it finds nothing.
    const Case cases[] = {
        {"click", true, "anniu"}, {"CLICK", true, "anniu"}, {"Tick", true, "daojishi"},
        {"Clack", false, ""},     {"", false, ""},          {"Click ", false, ""}};
    for (const Case& c : cases) {
        // Starting from a non-empty value shows that a miss also writes the output, leaving it
        // empty instead of keeping "stale".
        std::string res = "stale";
        EXPECT_EQ(cfg.GetAudio(c.Name, res), c.Found) << c.Name;
        EXPECT_EQ(res, c.Res) << c.Name;
    }
}

TEST(UIAudioCfg, ReadsItsSectionSkipsBrokenRecordsAndLeavesOtherSectionsAlone) {
    engine::LogCapture log;
    UIAudioCfg cfg;
    const auto config = nlohmann::json::parse(R"({
        "CurveDatas": [{"Name": "Normal", "Curve": [[0, 1], [0.1, 0.9], [0.2, 1]]}],
        "AudioDatas": [{"Name": "Click", "ResName": "anniu"}, {"Name": 3, "ResName": "x"},
                       "loose", {"Name": "Tick"}, {"Name": "End", "ResName": "youxijieshu"}]
    })");
    // Broken records do not fail the load; it still returns true with the good ones, "Click" and
    // "End", kept in order.
    EXPECT_TRUE(cfg.Load(config, "test"));
    ASSERT_EQ(cfg.AudioDatas.size(), 2u);
    EXPECT_EQ(cfg.AudioDatas[1].ResName, "youxijieshu");
    // Three records are dropped with a log line each: the numeric Name, the bare string and the
    // one without a ResName.
    int skipped = 0;
    for (const auto& line : log.Lines()) {
        skipped += line.Text.find("skipped") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(skipped, 3);
    EXPECT_FALSE(log.Contains("CurveDatas"));

    // The same object still holds two records from the load above, so an empty list afterwards
    // shows that a failed load clears them. The inputs are a root that is no object, a section
    // that is no array, and no section at all.
    for (const char* broken : {R"([1, 2])", R"({"AudioDatas": {}})", R"({})"}) {
        EXPECT_FALSE(cfg.Load(nlohmann::json::parse(broken), "test")) << broken;
        EXPECT_TRUE(cfg.AudioDatas.empty());
    }
    EXPECT_FALSE(cfg.Load("Fixed/NoSuchCfg"));
}

TEST(UIAudioCfg, TheShippedButtonConfigurationGivesTheClickSound) {
    engine::Engine engine;
    auto* cfg = engine::GameObject::Create(UIAudioCfg::kResource)->AddComponent<UIAudioCfg>();
    ASSERT_TRUE(cfg->Load());
    std::string res;
    EXPECT_TRUE(cfg->GetAudio("click", res));
    EXPECT_EQ(res, "anniu");
}

}  // namespace
}  // namespace game
