// The analytics file: one JSON line per event, texts that are not UTF-8 kept readable, a file
// that cannot be written reported once and never fatal, and a full file handed aside.
#include "game/platform/AnalyticsLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/io/AppDirs.h"
#include "tests/game/ads/AdTestSupport.h"
#include "tests/support/ScratchDir.h"

namespace game {
namespace {

// Appends events through AnalyticsLog and reads the resulting file back to check its lines, its
// failure report and its roll-over. The fixture points the process-wide data folder at a scratch
// folder, so each test starts without an analytics file, and puts the earlier folder back
// afterwards. AnalyticsLog::File() follows that setting, so the tests can prepare the path before
// the first Append.
class AnalyticsLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        _previous = engine::AppDirs::DataDir();
        engine::AppDirs::SetDataDir(_scratch.Path() / "data");
    }
    void TearDown() override { engine::AppDirs::SetDataDir(_previous); }

    testsupport::ScratchDir _scratch{"analytics"};
    std::filesystem::path _previous;
};

TEST_F(AnalyticsLogTest, EachEventIsOneParsableLineInAFolderMadeOnDemand) {
    AnalyticsLog log;
    // The line break has to be escaped inside the JSON string; written raw it would split this
    // event over two lines.
    EXPECT_TRUE(log.Append({"A", "one\nline", std::nullopt, "Taptap", "u"}));
    // The byte 0xFF cannot occur in UTF-8, yet the event must still give a line that parses.
    EXPECT_TRUE(log.Append({"B", std::string("bad \xff byte"), std::nullopt, "Taptap", "u"}));
    // An event without an id is refused and leaves no line, hence the two lines counted below.
    EXPECT_FALSE(log.Append({"", "no id", std::nullopt, "Taptap", "u"}));
    const auto lines = adtest::AnalyticsLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["label"], "one\nline");
    EXPECT_FALSE(lines[1].is_discarded());
    EXPECT_EQ(lines[1]["event"], "B");
}

TEST_F(AnalyticsLogTest, UnwritableFileIsReportedOnceAndDropsOnlyThatEvent) {
    std::filesystem::create_directories(AnalyticsLog::File());  // a folder where the file goes
    engine::LogCapture captured;
    AnalyticsLog log;
    EXPECT_FALSE(log.Append({"A", "x", std::nullopt, "c", "u"}));
    // The second failure still returns false, but adds no second warning.
    EXPECT_FALSE(log.Append({"B", "x", std::nullopt, "c", "u"}));
    int warnings = 0;
    for (const auto& line : captured.Lines()) {
        warnings += line.Text.find("analytics: cannot write") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1);
}

TEST_F(AnalyticsLogTest, FullFileIsHandedAsideAndANewOneStarted) {
    std::filesystem::create_directories(AnalyticsLog::File().parent_path());
    {
        std::ofstream big(AnalyticsLog::File(), std::ios::binary);
        // Exactly the limit already counts as full. The enclosing block closes the stream, so all
        // bytes are on disk before Append looks at the size.
        big << std::string(AnalyticsLog::kMaxFileBytes, 'x');
    }
    AnalyticsLog log;
    EXPECT_TRUE(log.Append({"A", "x", std::nullopt, "c", "u"}));
    std::filesystem::path older = AnalyticsLog::File();
    older += ".1";
    // An unchanged size shows that the new event did not go into the old file before it was moved.
    EXPECT_EQ(std::filesystem::file_size(older), AnalyticsLog::kMaxFileBytes);
    EXPECT_EQ(adtest::AnalyticsLines().size(), 1u);
}

}  // namespace
}  // namespace game
