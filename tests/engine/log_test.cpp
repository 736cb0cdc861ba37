/*
 * Checks that a capture in scope records the engine's log lines as formatted text, in order, with
 * their levels.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"

TEST(Log, CaptureSeesExactLinesWhileAlive) {
    engine::LogCapture capture;
    engine::Log().info("地底层 {}", 1);
    engine::Log().error("broken");
    EXPECT_EQ(capture.Count("地底层 1"), 1);
    EXPECT_TRUE(capture.Contains("brok"));
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[1].Level, spdlog::level::err);
}
