// Build settings and channel questions against settings files in a temporary assets folder,
// and the authored desktop settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/core/GUtil.h"
#include "support/TempAssetsRoot.h"

namespace {

namespace fs = std::filesystem;
using game::ChannelType;
using game::GUtil;

class GUtilChannelTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_assets.Made());
        _root = _assets.Path();
        // A channel query releases the cached settings after answering, so it is called here for
        // that effect and its result is ignored.
        GUtil::ChannelIsTapTap();  // empties the cache left by other tests
    }
    void TearDown() override {
        _assets.Restore();
        GUtil::ChannelIsTapTap();
    }
    void WriteConfig(const std::string& json) { std::ofstream(_root / "BuildConfig.json") << json; }

    // A fixture object is built for each test, so every test starts with its own folder, without a
    // settings file until WriteConfig is called.
    testsupport::TempAssetsRoot _assets{"channel"};
    fs::path _root;
};

TEST_F(GUtilChannelTest, ChannelIdentifiersAreMatchedExactly) {
    struct Case {
        const char* Channel;  // JSON text of "_Channel"
        ChannelType Type;
        const char* Name;
        bool TapTap;
        bool DouYin;
    };
    // Identifiers are compared with upper and lower case: "Taptap" is known, "taptap" is not. They
    // are also separate from the names shown, as "IOS" gives "iOS". The publisher question stands
    // apart from the type: "douyin2" answers true although its type is None.
    const Case cases[] = {
        {R"("Taptap")", ChannelType::TapTap, "TapTap", true, false},
        {R"("taptap")", ChannelType::None, "", false, false},
        {R"("IOS")", ChannelType::iOS, "iOS", false, false},
        {R"("KuaiBao")", ChannelType::HaoYouKuaibao, "好游快爆", false, false},
        {R"("MoMoYu")", ChannelType::MoMoYu, "摸摸鱼", false, false},
        {R"("KuKuPao")", ChannelType::KuKuPao, "酷酷跑", false, false},
        {R"("4399")", ChannelType::C4399, "4399", false, false},
        {R"("233")", ChannelType::C233, "233", false, false},
        {R"("Youhaoduo")", ChannelType::YouHaoDuo, "游好多", false, false},
        {R"("DYMiniGame")", ChannelType::DYMiniGame, "抖音小游戏", false, false},
        {R"("douyin2")", ChannelType::None, "", false, true},
        {R"(null)", ChannelType::None, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Channel);
        // Rewriting the file takes effect only because the queries at the end of the previous pass
        // released the cache; otherwise this pass would still see the old channel.
        WriteConfig(std::string(R"({"_Channel":)") + c.Channel + "}");
        EXPECT_EQ(GUtil::GetChannelType(), c.Type);
        EXPECT_EQ(GUtil::GetChannelName(), c.Name);
        EXPECT_EQ(GUtil::ChannelIsTapTap(), c.TapTap);
        EXPECT_EQ(GUtil::ChannelIsDouYinPublisher(), c.DouYin);
    }
    // Numbers cast to the enum that match no named channel must give an empty name.
    EXPECT_EQ(GUtil::GetChannelName(static_cast<ChannelType>(10)), "");
    EXPECT_EQ(GUtil::GetChannelName(static_cast<ChannelType>(-1)), "");
}

TEST_F(GUtilChannelTest, MissingMembersKeepTheRecordDefaults) {
    // The unknown member is ignored and does not spoil the record, while members left out, such as
    // the channel, keep their defaults.
    WriteConfig(R"({"IsAntiAdd":true,"Unknown":1})");
    auto config = GUtil::GetBuildConfig();
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->IsAntiAdd);
    EXPECT_EQ(config->Channel, "Taptap");
    EXPECT_EQ(config->TopOnAndroidAppid.size(), 14u);
    EXPECT_EQ(config->Appkey.size(), 32u);
}

TEST_F(GUtilChannelTest, CacheIsKeptUntilAChannelQueryReleasesIt) {
    WriteConfig(R"({"_Channel":"Taptap"})");
    auto first = GUtil::GetBuildConfig();
    WriteConfig(R"({"_Channel":"IOS"})");
    // Pointers are compared, so this is the same object as before, although the file says "IOS" by
    // now.
    EXPECT_EQ(GUtil::GetBuildConfig(), first);  // cached
    EXPECT_TRUE(GUtil::ChannelIsTapTap());      // answered from the cache, then released
    EXPECT_EQ(first->Channel, "Taptap");        // the caller's copy outlives the release
    // The cache is empty after the query, so this call reads the file again and finds the second
    // version.
    EXPECT_EQ(GUtil::GetBuildConfig()->Channel, "IOS");
}

TEST_F(GUtilChannelTest, MissingOrBrokenSettingsAnswerNothing) {
    EXPECT_EQ(GUtil::GetBuildConfig(), nullptr);
    EXPECT_FALSE(GUtil::ChannelIsTapTap());
    EXPECT_EQ(GUtil::GetChannelType(), ChannelType::None);
    EXPECT_EQ(GUtil::GetChannelName(), "");
    // In turn: text that breaks off, an array in place of an object, a string for a boolean and a
    // number for a string. One member of the wrong type rejects the whole record; it does not fall
    // back to that member's default.
    for (const char* bad : {R"({"_Channel":"Taptap",)", R"(["Taptap"])", R"({"IsAntiAdd":"yes"})",
                            R"({"_Channel":5})"}) {
        SCOPED_TRACE(bad);
        WriteConfig(bad);
        // A new capture for each pass, so that a message from the previous input cannot satisfy
        // the check.
        engine::LogCapture capture;
        EXPECT_EQ(GUtil::GetBuildConfig(), nullptr);
        EXPECT_FALSE(GUtil::ChannelIsTapTap());
        EXPECT_TRUE(capture.Contains((_root / "BuildConfig.json").string() +
                                     " is not a valid settings record"));
    }
}

TEST_F(GUtilChannelTest, AuthoredDesktopSettingsArePlaceholders) {
    // This test leaves the temporary folder and reads the settings from the source tree.
    engine::Resources::SetRoot(VALDRIX_SOURCE_DIR "/assets");
    engine::LogCapture capture;
    auto config = GUtil::GetBuildConfig();
    ASSERT_TRUE(config);
    // The desktop channel: neither the store's login nor the real-name check.
    EXPECT_EQ(config->Channel, "Desktop");
    EXPECT_EQ(GUtil::GetChannelType(), ChannelType::None);
    EXPECT_FALSE(config->IsAntiAdd);
    EXPECT_EQ(config->TopOnAndroidAppid.size(), 14u);
    // npos means that no character outside the hex digits was found. An empty string would pass as
    // well, so the length is checked separately.
    EXPECT_EQ(config->Appkey.find_first_not_of("0123456789abcdefABCDEF"), std::string::npos);
    EXPECT_EQ(config->Appkey.size(), 32u);
    EXPECT_TRUE(capture.Lines().empty());
}

}  // namespace
