// Version text parsing from a version resource in a temporary assets folder, and the
// authored version of the desktop build.
#include "game/core/VersionInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/core/RuntimePlatform.h"
#include "support/TempAssetsRoot.h"

namespace {

namespace fs = std::filesystem;
using game::VersionInfo;

// Tests how a small text resource is turned into a version string, a build number and a single
// comparable number. The fixture points resource loading at a temporary folder, and tests write
// resource files there before asking for values. VersionInfo keeps what it has read in static
// state, so Reset() is needed before changed text becomes visible. The last test switches to the
// project's own assets and checks the version stored there.
class VersionInfoTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_assets.Made());
        _root = _assets.Path();
        VersionInfo::Reset();
    }
    void TearDown() override {
        _assets.Restore();
        // The iOS test changes this process-wide setting, so it is put back for the tests that
        // follow.
        game::SetRuntimePlatform(game::RuntimePlatform::LinuxPlayer);
        VersionInfo::Reset();
    }
    void Write(const std::string& name, const std::string& text) {
        // Binary mode writes \r\n exactly as given, which the line-ending cases depend on.
        std::ofstream(_root / (name + ".txt"), std::ios::binary) << text;
    }

    testsupport::TempAssetsRoot _assets{"version"};
    fs::path _root;
};

TEST_F(VersionInfoTest, ParsesVersionBuildAndNumber) {
    struct Case {
        const char* Text;
        const char* Version;
        const char* Build;
        int Number;
    };
    // The number is first * 100 + second * 10 + third, so 1.2.3 gives 123. Parts above 9 carry
    // over: 1.10.0 gives 100 + 100 + 0 = 200, the same as 2.0.0. Without exactly three parts the
    // number is 0, though the text is kept.
    const Case cases[] = {
        {"1.2.3\n45", "1.2.3", "45", 123},
        {"1.2.3\r\n45\r\n", "1.2.3", "45", 123},
        {" 1.2.3 \r\n 45 \nignored\n", "1.2.3", "45", 123},
        {"1.10.0\n7", "1.10.0", "7", 200},
        {"2.0.0\n7", "2.0.0", "7", 200},
        {"1.2\n7", "1.2", "7", 0},  // two parts
        {"1.2.3.4\n7", "1.2.3.4", "7", 0},
        {"1.2.3\n", "1.2.3", "", 123},  // the empty second piece still counts
        {"1.2.3", "0.0.0", "0", 0},     // a single line
        {"", "0.0.0", "0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Write("Version_Android", c.Text);
        VersionInfo::Reset();
        EXPECT_EQ(VersionInfo::GetAppVersion(), c.Version);
        EXPECT_EQ(VersionInfo::GetBuildNumber(), c.Build);
        EXPECT_EQ(VersionInfo::GetAppVersionNum(), c.Number);
        EXPECT_EQ(VersionInfo::GetAppFullVerisonInfo(),
                  std::string("App:") + c.Version + "Build:" + c.Build);
    }
}

TEST_F(VersionInfoTest, UnreadableNumbersGiveZeroWithAnError) {
    // A letter, a sign, an empty part and a part too big for an int all fail. In the last text
    // each part fits, but 21474837 * 100 = 2147483700 exceeds the int limit of 2147483647.
    for (const char* text :
         {"1.x.3\n1", "1.-2.3\n1", "1..3\n1", "99999999999.0.0\n1", "21474837.0.0\n1"}) {
        SCOPED_TRACE(text);
        Write("Version_Android", text);
        VersionInfo::Reset();
        engine::LogCapture capture;
        EXPECT_EQ(VersionInfo::GetAppVersionNum(), 0);
        EXPECT_TRUE(capture.Contains("is not three decimal numbers"));
    }
}

TEST_F(VersionInfoTest, MissingResourceAndItsLateArrival) {
    // A missing resource gives empty strings, unlike a resource with a single line, which gives
    // "0.0.0" and "0".
    EXPECT_EQ(VersionInfo::GetAppVersion(), "");
    EXPECT_EQ(VersionInfo::GetAppVersionNum(), 0);
    EXPECT_EQ(VersionInfo::GetBuildNumber(), "");
    Write("Version_Android", "3.1.4\n9");
    // The build number keeps asking for the resource; the version was settled on first read.
    EXPECT_EQ(VersionInfo::GetBuildNumber(), "9");
    // The successful read for the build number also replaced the empty version from before.
    EXPECT_EQ(VersionInfo::GetAppVersion(), "3.1.4");
    Write("Version_Android", "5.5.5\n1");
    EXPECT_EQ(VersionInfo::GetAppVersion(), "3.1.4");  // read at most once
}

TEST_F(VersionInfoTest, IosReadsItsOwnResource) {
    Write("Version_Android", "1.0.0\n1");
    Write("Version_Ios", "2.0.0\n2");
    game::SetRuntimePlatform(game::RuntimePlatform::IPhonePlayer);
    // Both resources exist with different numbers, so 200 can only come from the iOS one; the
    // Android text would give 100.
    EXPECT_EQ(VersionInfo::GetAppVersionNum(), 200);
    EXPECT_EQ(VersionInfo::GetAppCode(), "valdrix");
}

TEST_F(VersionInfoTest, AuthoredVersionIsThreeNumbers) {
    // Replaces the temporary folder set up by the fixture; TearDown restores the root.
    engine::Resources::SetRoot(VALDRIX_SOURCE_DIR "/assets");
    engine::LogCapture capture;
    EXPECT_GT(VersionInfo::GetAppVersionNum(), 0);
    EXPECT_FALSE(VersionInfo::GetBuildNumber().empty());
    // An empty log shows that the stored text was found and parsed without an error.
    EXPECT_TRUE(capture.Lines().empty());
}

}  // namespace
