// The minors' window on the local wall clock, with the zone offset in force at each instant.
#include "game/platform/PlayTime.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

namespace game::playtime {
namespace {

class PlayTimeTest : public ::testing::Test {
protected:
    // POSIX zone rules need no zone files: New York's, with summer time.
    void SetUp() override {
        ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        ::tzset();
    }
    void TearDown() override {
        ::unsetenv("TZ");
        ::tzset();
    }
};

TEST_F(PlayTimeTest, LocalTimeUsesTheOffsetInForceAtThatInstant) {
    using namespace std::chrono;
    // 2026-07-04 00:00:00 UTC is 20:00 EDT (UTC-4) on Friday the 3rd.
    const LocalDateTime summer = ToLocal(1783123200LL * 1000);
    EXPECT_EQ(summer, local_days{2026y / 7 / 3} + 20h);
    // 2026-12-05 01:30:00 UTC is 20:30 EST (UTC-5) on Friday the 4th.
    const LocalDateTime winter = ToLocal(1796434200LL * 1000);
    EXPECT_EQ(winter, local_days{2026y / 12 / 4} + 20h + 30min);
    EXPECT_EQ(ToUnixSec(winter), 1796434200);
}

TEST_F(PlayTimeTest, WindowAndDeadline) {
    using namespace std::chrono;
    const struct {
        LocalDateTime At;
        bool MayPlay;
    } cases[] = {
        {local_days{2026y / 12 / 4} + 20h, true},                 // Friday 20:00:00
        {local_days{2026y / 12 / 5} + 20h + 59min + 59s, true},   // Saturday 20:59:59
        {local_days{2026y / 12 / 6} + 20h + 30min, true},         // Sunday
        {local_days{2026y / 12 / 5} + 21h, false},                // Saturday 21:00:00
        {local_days{2026y / 12 / 5} + 19h + 59min + 59s, false},  // Saturday 19:59:59
        {local_days{2026y / 12 / 7} + 20h + 15min, false},        // Monday
        {local_days{2026y / 12 / 9} + 20h + 15min, false},        // Wednesday
    };
    for (const auto& c : cases) {
        const Verdict verdict = Judge(c.At);
        EXPECT_EQ(verdict.MayPlay, c.MayPlay) << c.At.time_since_epoch().count();
        if (c.MayPlay) {
            // 21:00:00 of the same local day, in UTC seconds (EST: 02:00 UTC the next day).
            EXPECT_EQ(verdict.DeadlineUnixSec, ToUnixSec(floor<days>(c.At) + 21h));
        }
    }
    EXPECT_EQ(Judge(local_days{2026y / 12 / 4} + 20h).DeadlineUnixSec, 1796436000);
}

}  // namespace
}  // namespace game::playtime
