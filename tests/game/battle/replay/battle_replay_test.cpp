// Replay text: battles read back exactly as written, other versions are refused by name, and no
// cut or altered byte passes for a good replay.
#include "game/battle/replay/BattleReplay.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/crypto/Digest.h"

namespace game {
namespace {

// Builds replays in memory, turns them into text and checks that the reader returns the same
// battles or refuses the text with a one-line error. SmallBattle fills a battle with values that
// are hard to carry through text, for the round trip and for the cut and altered copies. Header
// and Sealed compose a replay by hand with a correct digest, so that a wrong value gets past the
// seal and reaches the check meant for it. ExpectRefused holds what a refusal must look like.
BattleReplay SmallBattle(int number) {
    BattleReplay b;
    b.Battle = number;
    // The largest 64-bit value does not survive a detour through a double or a signed integer.
    b.RunSeed = std::numeric_limits<std::uint64_t>::max();
    b.Seed = 0x0123456789abcdefull + static_cast<std::uint64_t>(number);
    b.HardLevel = -3;
    b.SkinId = 2;
    b.MapId = 4;
    b.BattleSeconds = 7.25f;
    // Battle 1 has the autopilot off and battle 2 has it on, so the round trip covers both values.
    b.MasterAutopilot = number % 2 == 0;
    b.MasterName = "Tumblewick";
    // Text outside ASCII, an empty name and embedded quotes, which need escaping, must each come
    // back unchanged.
    b.RobotNames = {"温柔的企鹅", "", "Digby \"x\""};
    b.Clock.Time = 12.345678901234567;
    b.Clock.UnscaledTime = 13.0000000001;
    // Just under a 20 ms fixed step; an accumulator beyond the step is refused, as the 20000001
    // case further down shows.
    b.Clock.FixedAccumNanos = 19'999'999;
    b.Clock.TimeScale = 0.5f;
    b.Clock.MaxFixedStepsPerFrame = 7;
    // Axes that are not short decimals: they must come back as the very same floats.
    // The time scale: the clock's, frozen for a frame, then back.
    b.Frames = {{16'666'667, 0.3f, -1.0f, 0.5f},
                {0, 1.0f / 3.0f, 0.0f, 0.0f},
                {250'000'000, -0.0f, 1e-7f, 0.5f}};
    b.StateHash = "0123456789abcdef";
    return b;
}

// Puts a fresh digest and a closing line after the given header and frames. The frames are not
// checked against the count in the header, so a test can make the two disagree.
std::string Sealed(std::string header, const std::vector<std::string>& frames) {
    std::string block = header + "\n";
    for (const auto& f : frames) {
        block += f + "\n";
    }
    // The digest covers the header and frame lines with their newlines. The closing line stays
    // outside it and announces one battle.
    return block + "{\"sha256\":\"" + engine::Sha256::HexOf(block) + "\"}\n" +
           "{\"end\":\"valdrix-replay\",\"battles\":1}\n";
}

// A header as the writer makes it, with one field replaced by `field` ("key":value).
std::string Header(const std::string& field = "") {
    std::string h =
        R"({"format":"valdrix-replay","version":1,"battle":1,"run_seed":1,"seed":2,)"
        R"("hard_level":1,"skin":1,"map":1,"battle_seconds":5.0,"master_autopilot":false,)"
        R"("master_name":"m","robot_names":["a"],"clock":{"time":0.0,"unscaled_time":0.0,)"
        R"("fixed_accum_ns":0,"fixed_dt":0.019999999552965164,"time_scale":1.0,)"
        R"("max_fixed_steps":5},"frames":1,"state_hash":"00000000000000ff"})";
    if (!field.empty()) {
        // The key keeps its quotes, so "seed" does not match inside "run_seed". It must be a key
        // the header has.
        const std::string key = field.substr(0, field.find(':'));
        const std::size_t at = h.find(key);
        // The old value ends at the first comma or brace after its colon, so "seed":2 becomes
        // "seed":-2 and the rest stays. This suits plain values and the one-name list, but not a
        // value with commas of its own.
        const std::size_t end = h.find_first_of(",}", h.find(':', at));
        h.replace(at, end - at, field);
    }
    return h;
}

// A refusal returns no battles at all, not even ones read before the fault, and its error is a
// single line that contains the given fragment.
void ExpectRefused(const ReplayReadResult& r, const std::string& mentions, const std::string& why) {
    EXPECT_FALSE(r.Ok()) << why;
    EXPECT_TRUE(r.Battles.empty()) << why;
    EXPECT_EQ(r.Error.find('\n'), std::string::npos) << why << ": " << r.Error;
    EXPECT_NE(r.Error.find(mentions), std::string::npos) << why << ": " << r.Error;
}

TEST(BattleReplay, BattlesReadBackExactly) {
    const std::vector<BattleReplay> battles = {SmallBattle(1), SmallBattle(2)};
    const std::string text = WriteReplay(battles);
    const ReplayReadResult read = ReadReplay(text);
    ASSERT_TRUE(read.Ok()) << read.Error;
    EXPECT_EQ(read.Battles, battles);
    // Writing again must give the same text, which can also reveal a difference that comparing
    // floats hides, such as -0.0 against 0.0.
    EXPECT_EQ(WriteReplay(read.Battles), text);
    EXPECT_TRUE(ReadReplay(Sealed(Header(), {"[1,0,0]"})).Ok());  // the hand-made header is good
}

TEST(BattleReplay, AnotherFormatVersionIsRefusedByName) {
    std::string text = WriteReplay({SmallBattle(1)});
    // Both strings are 11 characters long, so nothing else moves. The edit also spoils the digest,
    // so a message about the version shows that it is checked before the seal.
    text.replace(text.find("\"version\":1"), 11, "\"version\":2");
    ExpectRefused(ReadReplay(text), "format version 2 is not the version 1", "version 2");
    // Checked before anything else: a later format may lay out everything differently.
    ExpectRefused(ReadReplay("{\"format\":\"valdrix-replay\",\"version\":7}\n<binary>"),
                  "version 7", "version 7, other layout");
}

TEST(BattleReplay, EveryCutOfTheTextIsRefused) {
    // Between the two battles too: the closing line counts them.
    const std::string text = WriteReplay({SmallBattle(1), SmallBattle(2)});
    // Lengths run from the empty text to one byte short of the whole, so even losing just the last
    // byte must be refused.
    for (std::size_t length = 0; length < text.size(); ++length) {
        const ReplayReadResult r = ReadReplay(text.substr(0, length));
        ASSERT_FALSE(r.Ok()) << "cut at " << length;
        EXPECT_TRUE(r.Battles.empty());
        EXPECT_EQ(r.Error.find('\n'), std::string::npos) << r.Error;
    }
}

TEST(BattleReplay, EveryAlteredByteIsRefused) {
    const std::string text = WriteReplay({SmallBattle(1)});
    for (std::size_t i = 0; i < text.size(); ++i) {
        for (const char replacement : {'0', '7', 'x', '"', '\n', '\0'}) {
            // Putting the same character back would leave a good replay, which must not be
            // expected to fail.
            if (text[i] == replacement) {
                continue;
            }
            std::string altered = text;
            // The NUL replacement stays an ordinary byte inside the string and does not shorten
            // it.
            altered[i] = replacement;
            const ReplayReadResult r = ReadReplay(altered);
            ASSERT_FALSE(r.Ok()) << "byte " << i << " made '" << replacement << "'";
            EXPECT_EQ(r.Error.find('\n'), std::string::npos) << r.Error;
        }
    }
}

TEST(BattleReplay, SealedButUnsoundContentIsRefused) {
    // A hand-edited file with a fresh seal still has to make sense.
    const struct {
        // The sealed entries carry a correct digest, so the refusal has to come from the check on
        // the value itself. Several sit just past a limit: 4294967296 is 2^32, too large for a
        // 32-bit level, and 60000000001 is one nanosecond over a minute. In the last entry the
        // header announces one frame, so the second frame line stands where the seal is expected.
        std::string Text;
        std::string Mentions;
    } cases[] = {
        {"", "empty"},
        {"{\"end\":\"valdrix-replay\",\"battles\":0}\n", "not a valdrix replay"},
        {"garbage\n", "not a valdrix replay"},
        {"{\"format\":\"other\",\"version\":1}\n", "not a valdrix replay"},
        {Sealed(Header("\"battle_seconds\":0"), {"[1,0,0]"}), "battle_seconds"},
        {Sealed(Header("\"battle_seconds\":\"long\""), {"[1,0,0]"}), "battle_seconds"},
        {Sealed(Header("\"fixed_dt\":0.0"), {"[1,0,0]"}), "fixed_dt"},
        {Sealed(Header("\"fixed_accum_ns\":20000001"), {"[1,0,0]"}), "fixed_accum_ns"},
        {Sealed(Header("\"time_scale\":-1"), {"[1,0,0]"}), "time_scale"},
        {Sealed(Header("\"seed\":-2"), {"[1,0,0]"}), "seed"},
        {Sealed(Header("\"hard_level\":4294967296"), {"[1,0,0]"}), "hard_level"},
        {Sealed(Header("\"robot_names\":[1]"), {"[1,0,0]"}), "robot_names"},
        {Sealed(Header("\"state_hash\":\"XYZ\""), {"[1,0,0]"}), "state_hash"},
        {Sealed(Header("\"frames\":0"), {}), "frames"},
        {Sealed(Header("\"frames\":18446744073709551615"), {"[1,0,0]"}), "frames"},
        {Sealed(Header(), {"[1,2,0]"}), "not a frame"},
        {Sealed(Header(), {"[-1,0,0]"}), "not a frame"},
        {Sealed(Header(), {"[60000000001,0,0]"}), "not a frame"},
        {Sealed(Header(), {"[1.5,0,0]"}), "not a frame"},
        {Sealed(Header(), {"[1,0,0,-1]"}), "not a frame"},
        {Sealed(Header(), {"[1,0,0,1,2]"}), "not a frame"},
        {Sealed(Header(), {"[1,0]"}), "not a frame"},
        {Sealed(Header(), {"[1,0,0]", "[1,0,0]"}), "seal"},  // one frame more than announced
    };
    for (const auto& c : cases) {
        ExpectRefused(ReadReplay(c.Text), c.Mentions, c.Text.substr(0, 60));
    }
    std::string miscounted = WriteReplay({SmallBattle(1)});
    // The search runs from the end to reach the closing line. The seal does not cover that line,
    // so only comparing its count with the battles read can catch this.
    miscounted.replace(miscounted.rfind("\"battles\":1"), 11, "\"battles\":2");
    ExpectRefused(ReadReplay(miscounted), "closing line", "closing line counts two");
    ExpectRefused(ReadReplay(WriteReplay({SmallBattle(1)}) + "[1,0,0]\n"), "follows the closing",
                  "a line after the end");
}

}  // namespace
}  // namespace game
