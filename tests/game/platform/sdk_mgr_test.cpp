// Analytics start-up and events: the user id fixed on the first frame and logged only masked,
// the channel and user id added to attribute events, the forms that send nothing, and the
// lines written to the analytics file.
#include "game/platform/SdkMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/GUtil.h"
#include "tests/game/ads/AdTestSupport.h"

namespace game {
namespace {

class SdkMgrTest : public ::testing::Test {
protected:
    // The saved state is forgotten before the engine exists and again only after it has been
    // destroyed, so anything written while the engine shuts down is cleared as well. Holding the
    // engine by pointer is what allows that order.
    void SetUp() override {
        adtest::ForgetAdState();
        _engine = std::make_unique<engine::Engine>();
    }
    void TearDown() override {
        _engine.reset();
        adtest::ForgetAdState();
    }
    std::unique_ptr<engine::Engine> _engine;
};

TEST_F(SdkMgrTest, UserIdIsFixedOnTheFirstFrameAndLoggedMaskedAtInformationLevel) {
    // With no stored id, the one read back after the first frame must have been made during this
    // run.
    engine::PrefStore::Default().DeleteKey(GABridge::UserIdKey);
    // Capturing starts before the manager is first touched, so lines logged while it is created
    // are searched for the full id too.
    engine::LogCapture log;
    SdkMgr& mgr = SdkMgr::Instance();
    EXPECT_EQ(mgr.userId, "1") << "events before the first frame carry the placeholder";
    mgr.GAEvent("Early", SdkMgr::Attributes{});
    _engine->Step();
    const std::string id = engine::PrefStore::Default().GetString(GABridge::UserIdKey);
    // This has to stop the test on failure: an empty id is found in every string, so the search
    // below would report each log line as a leak.
    ASSERT_EQ(id.size(), 23u);
    EXPECT_EQ(mgr.userId, id);
    mgr.GAEvent("Late", SdkMgr::Attributes{});

    // The level is checked only inside the matching branch, so without this flag a missing masked
    // line would go unnoticed.
    bool found = false;
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.Text.find(id), std::string::npos) << "full id logged: " << line.Text;
        if (line.Text == "测试唯一设备号;" + MaskedId(id)) {
            found = true;
            EXPECT_EQ(line.Level, spdlog::level::info);
        }
    }
    EXPECT_TRUE(found);

    const auto lines = adtest::AnalyticsLines();
    ASSERT_EQ(lines.size(), 2u);
    // The early event keeps the placeholder it was sent with; fixing the id later does not rewrite
    // it.
    EXPECT_EQ(lines[0]["attributes"]["User_Id"], "1");
    EXPECT_EQ(lines[1]["attributes"]["User_Id"], id);
    EXPECT_EQ(lines[1]["user_id"], id);
}

TEST_F(SdkMgrTest, EventFormsAndWhatEachWrites) {
    SdkMgr& mgr = SdkMgr::Instance();
    // This frame replaces the placeholder, so every line written below can be compared with one
    // and the same userId.
    _engine->Step();
    mgr.GAEvent("WithLabel", "level-3");
    mgr.GAEvent("WithAttributes", SdkMgr::Attributes{{"state", "ShowAdWnd"}});
    // An event without attributes still goes out with the channel and user id added, whereas an
    // explicitly absent map further down sends nothing.
    mgr.GAEvent("Bare");
    mgr.GAPage("SkinPage", 7);
    // These send nothing.
    mgr.GAEvent("NoMap", std::nullopt);
    mgr.GAEvent("", SdkMgr::Attributes{{"a", "b"}});
    mgr.GAEvent("", "label");
    mgr.GAPage("", 1);

    const auto lines = adtest::AnalyticsLines();
    // Eight calls leave four lines, which is how the silent forms are proved; the indexing below
    // also depends on this count.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["event"], "WithLabel");
    EXPECT_EQ(lines[0]["label"], "level-3");
    // The label form has no attributes object, so its channel and user id are found only in the
    // top-level members checked in the loop.
    EXPECT_FALSE(lines[0].contains("attributes"));
    // Comparing the whole object makes an extra attribute fail just as a missing one does.
    EXPECT_EQ(lines[1]["attributes"],
              (nlohmann::json{
                  {"state", "ShowAdWnd"}, {"Channel", SdkMgr::channel}, {"User_Id", mgr.userId}}));
    EXPECT_EQ(lines[2]["attributes"],
              (nlohmann::json{{"Channel", SdkMgr::channel}, {"User_Id", mgr.userId}}));
    EXPECT_EQ(lines[3]["event"], "SkinPage");
    EXPECT_EQ(lines[3]["label"], "7");
    for (const auto& line : lines) {
        EXPECT_EQ(line["channel"], SdkMgr::channel);
        EXPECT_EQ(line["user_id"], mgr.userId);
        EXPECT_TRUE(line["time"].is_string());
        // A lower bound is enough to rule out a zero or unset time, as the exact value depends on
        // when the test runs.
        EXPECT_GT(line["unix"].get<int64_t>(), 1'700'000'000);
    }
}

TEST_F(SdkMgrTest, ChannelComesFromTheBuildSettings) {
    SdkMgr::Instance();
    const auto config = GUtil::GetBuildConfig();
    // Both the record and its channel are optional, so both must be present before the dereference
    // below.
    ASSERT_TRUE(config && config->Channel);
    EXPECT_EQ(SdkMgr::channel, *config->Channel);
}

}  // namespace
}  // namespace game
