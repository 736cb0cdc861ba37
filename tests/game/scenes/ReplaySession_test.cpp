// Replays in process: battles recorded with a wandering (now and then broken) stick, uneven
// frame times and a time scale that changes mid-frame play back to the state they ended on,
// and the check is not blind to the input.
#include "game/scenes/ReplaySession.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "engine/time/Time.h"
#include "game/battle/match/BattleLogic.h"
#include "game/scenes/HeadlessSession.h"

namespace game {
namespace {

namespace fs = std::filesystem;

class ReplaySessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string folder = (fs::temp_directory_path() / "valdrix_replay_test_XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        _folder = folder;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(_folder, ec);
    }

    // Two battles steered by a stick that wanders and rests, on frames of 1 to 45 ms (some
    // shorter than a physics step, some worth two): answers the reports, writes the replay.
    std::vector<BattleReport> Record() {
        HeadlessConfig config;
        config.Battles = 2;
        config.Seed = 21;
        config.DataDir = _folder / "save";
        config.HardLevel = 3;
        config.BattleSeconds = 4.0f;
        config.RecordFile = _folder / "battles.replay";
        auto rng = std::make_shared<std::mt19937>(5);
        config.FrameNanos = [rng] {
            return std::uniform_int_distribution<std::int64_t>(1'000'000, 45'000'000)(*rng);
        };
        auto stick = std::make_shared<JoystickAxes>();
        config.Steering = [rng, stick] {
            if (BattleLogic::Instance()->HasEnded()) {
                engine::Time::SetTimeScale(1.0f);  // the scenes between battles run on
                return JoystickAxes{};
            }
            std::uniform_real_distribution<float> axis(-1.0f, 1.0f);
            const int roll = std::uniform_int_distribution<int>(0, 29)(*rng);
            if (roll == 0) {
                *stick = {};  // lets go
            } else if (roll < 3) {
                *stick = {axis(*rng), axis(*rng)};
            } else if (roll == 3) {
                // A reading no stick gives: the battle gets, and the replay keeps, a sound one.
                return JoystickAxes{std::numeric_limits<float>::quiet_NaN(), 3.0f};
            } else if (roll == 4) {
                // Time slowed or frozen in the middle of a frame, as a clock guard would.
                const float scales[] = {0.0f, 0.5f, 1.0f, 1.0f};
                engine::Time::SetTimeScale(scales[std::uniform_int_distribution<int>(0, 3)(*rng)]);
            }
            return *stick;
        };
        std::vector<BattleReport> reports;
        const HeadlessResult result =
            RunHeadlessBattles(config, [&](const BattleReport& r) { reports.push_back(r); });
        EXPECT_TRUE(result.Ok) << result.Error;
        return reports;
    }

    ReplayReadResult ReadRecorded() const {
        std::ifstream in(_folder / "battles.replay", std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        return ReadReplay(text);
    }

    static std::vector<ReplayedBattle> Play(const std::vector<BattleReplay>& battles) {
        std::vector<ReplayedBattle> played;
        std::string error;
        EXPECT_TRUE(PlayReplay(
            battles, [&](const ReplayedBattle& b) { played.push_back(b); }, error))
            << error;
        return played;
    }

    static nlohmann::ordered_json WithoutWallTime(const BattleReport& report) {
        nlohmann::ordered_json j = ToJson(report);
        j.erase("wall_ms");
        return j;
    }

    fs::path _folder;
};

TEST_F(ReplaySessionTest, RandomSteeringAndFrameTimesReplayToTheRecordedHash) {
    const std::vector<BattleReport> recorded = Record();
    ASSERT_EQ(recorded.size(), 2u);
    const ReplayReadResult read = ReadRecorded();
    ASSERT_TRUE(read.Ok()) << read.Error;
    ASSERT_EQ(read.Battles.size(), 2u);

    // The recording holds what the test meant to exercise.
    std::set<std::int64_t> frameTimes;
    int steered = 0;
    int odd = 0;
    for (const ReplayFrame& f : read.Battles[0].Frames) {
        frameTimes.insert(f.Nanos);
        steered += f.Horizontal != 0.0f || f.Vertical != 0.0f ? 1 : 0;
        odd += f.Horizontal == 0.0f && f.Vertical == 1.0f ? 1 : 0;
    }
    EXPECT_GT(odd, 0);
    std::set<float> scales;
    for (const BattleReplay& b : read.Battles) {
        for (const ReplayFrame& f : b.Frames) {
            scales.insert(f.TimeScale);
        }
    }
    EXPECT_EQ(scales, (std::set<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_GT(frameTimes.size(), 50u);
    EXPECT_GT(steered, 50);
    EXPECT_FALSE(read.Battles[0].MasterAutopilot);
    EXPECT_NE(read.Battles[0].Seed, read.Battles[1].Seed);

    // The second battle starts from whatever the first left behind; each replays in a fresh
    // engine all the same.
    const std::vector<ReplayedBattle> played = Play(read.Battles);
    ASSERT_EQ(played.size(), 2u);
    for (std::size_t i = 0; i < played.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(played[i].Matches) << played[i].Mismatch;
        ASSERT_TRUE(played[i].Ended);
        EXPECT_EQ(played[i].Report.StateHash, recorded[i].StateHash);
        EXPECT_EQ(WithoutWallTime(played[i].Report), WithoutWallTime(recorded[i]));
    }
}

TEST_F(ReplaySessionTest, OtherSteeringOrFrameTimesEndElsewhere) {
    Record();
    const ReplayReadResult read = ReadRecorded();
    ASSERT_TRUE(read.Ok()) << read.Error;
    const BattleReplay& original = read.Battles[0];
    ASSERT_GT(original.Frames.size(), 200u);

    BattleReplay mirrored = original;  // the stick mirrored left to right after the dressing
    for (std::size_t i = 100; i < mirrored.Frames.size(); ++i) {
        mirrored.Frames[i].Horizontal = -mirrored.Frames[i].Horizontal;
    }
    BattleReplay slower = original;  // one frame a little longer, while time runs
    std::size_t running = 150;
    while (slower.Frames[running].TimeScale != 1.0f) {
        ++running;
    }
    slower.Frames[running].Nanos += 7'000'000;
    BattleReplay shorter = original;  // frames lost at the end
    shorter.Frames.resize(shorter.Frames.size() - 30);

    const std::vector<ReplayedBattle> played = Play({mirrored, slower, shorter});
    ASSERT_EQ(played.size(), 3u);
    for (const ReplayedBattle& b : played) {
        EXPECT_FALSE(b.Matches) << &b - played.data();
        EXPECT_NE(b.Mismatch.find("battle 1 "), std::string::npos) << b.Mismatch;
    }
    EXPECT_NE(played[0].Mismatch.find("state_hash"), std::string::npos) << played[0].Mismatch;
    EXPECT_NE(played[2].Mismatch.find("did not end within its"), std::string::npos)
        << played[2].Mismatch;
}

}  // namespace
}  // namespace game
