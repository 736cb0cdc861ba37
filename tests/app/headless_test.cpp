// The headless program as a tournament script runs it: argument errors, an unwritable data
// folder, the per-battle JSON lines, progress kept across runs, determinism and the terrain
// dump.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/battle/replay/BattleReplay.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

// Runs the headless program as a separate process and checks its exit codes, messages, JSON lines
// and the files it leaves behind. A test makes a scratch folder, builds shell-quoted arguments and
// gets back the exit code, standard output and the standard error captured in that folder. Runs
// given the same data folder share saved progress, so tests that compare hashes give each run a
// new one. Replay tests first record a battle, then play the file back, untouched or edited.
struct Run {
    int ExitCode = -1;
    std::string Stdout;
    std::string Stderr;
    // Keeps the keys in printed order, which the field list test compares. Empty output gives an
    // empty vector; a line that is not JSON throws and fails the test.
    std::vector<nlohmann::ordered_json> Lines() const {
        std::vector<nlohmann::ordered_json> out;
        std::istringstream in(Stdout);
        for (std::string line; std::getline(in, line);) {
            out.push_back(nlohmann::ordered_json::parse(line));
        }
        return out;
    }
};

// Each test's own folder for saves, dumps and captured output.
class TempDir : public testsupport::ScratchDir {
public:
    TempDir() : ScratchDir("headless") {}
};

// The shell sends standard error to stderr.txt in `scratch`, which must already exist. The next
// run with the same folder overwrites that file, so its text is copied into the result before
// returning.
Run RunProgram(const std::string& args, const fs::path& scratch) {
    const fs::path err = scratch / "stderr.txt";
    testsupport::ProgramRun program = testsupport::RunValdrix(args, "2>'" + err.string() + "'");
    Run run;
    run.ExitCode = program.ExitCode;
    run.Stdout = std::move(program.Stdout);
    std::ifstream in(err);
    run.Stderr.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

// Single quotes keep spaces and other special characters in the path away from the shell; the path
// itself must hold no single quote.
std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

TEST(Headless, BadArgumentsGiveOneLineAndExitCodeTwo) {
    TempDir scratch;
    // The long seed has more digits than a 64-bit integer can hold. "nan" can parse as a number
    // but compares false with everything, so a plain "not above zero" test would let it through.
    const char* cases[] = {
        "--headless --battles 0",
        "--headless --battles many",
        "--headless --battle-seconds 0",
        "--headless --battle-seconds -5",
        "--headless --battle-seconds nan",
        "--headless --seed -1",
        "--headless --seed 99999999999999999999999",
        "--battles 3",  // battles without --headless
        "--headless --no-such-option",
        "--json",                        // neither battles nor a replay to print
        "--record r.replay",             // recording without --headless
        "--headless --replay r.replay",  // new battles or a replay, not both
        "--replay r.replay --battles 2",
        "--headless --size 0x0",
    };
    for (const char* args : cases) {
        const auto run = RunProgram(args, scratch.Path());
        EXPECT_EQ(run.ExitCode, 2) << args;
        // Nothing may reach standard output here, or a script reading JSON lines from it would
        // trip over the message.
        EXPECT_TRUE(run.Stdout.empty()) << args;
        EXPECT_EQ(std::count(run.Stderr.begin(), run.Stderr.end(), '\n'), 1)
            << args << ": " << run.Stderr;
    }
}

TEST(Headless, UnwritableDataFolderExitsOneAndLeavesNothing) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes through folder permissions";
    }
    TempDir scratch;
    const fs::path locked = scratch.Path() / "locked";
    fs::create_directory(locked);
    // Read and execute let the program look into the folder, while the missing write permission
    // stops it from creating "a" inside.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const auto run = RunProgram(
        "--headless --battles 1 --json --data-dir " + Quoted(locked / "a" / "b"), scratch.Path());
    // These checks are EXPECT rather than ASSERT so that a failure still reaches the line that
    // restores the permissions.
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Stderr.find("cannot create data folder"), std::string::npos) << run.Stderr;
    EXPECT_TRUE(run.Stdout.empty());
    // Write access is needed to delete anything a failed run may have left inside when the scratch
    // folder is cleaned up.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(locked));
}

TEST(Headless, DataFolderOnAFileSystemNobodyWritesExitsOne) {
    // /proc refuses new folders even to root, so this runs where permissions cannot.
    TempDir scratch;
    const auto run =
        RunProgram("--headless --battles 1 --json --data-dir /proc/valdrix-test/a", scratch.Path());
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Stderr.find("cannot create data folder"), std::string::npos) << run.Stderr;
    EXPECT_TRUE(run.Stdout.empty());
    EXPECT_FALSE(fs::exists("/proc/valdrix-test"));
}

TEST(Headless, DataFolderThatIsAFileExitsOne) {
    TempDir scratch;
    const fs::path file = scratch.Path() / "file";
    std::ofstream(file) << "x";
    const auto run =
        RunProgram("--headless --battles 1 --data-dir " + Quoted(file), scratch.Path());
    // A plain file in the folder's place has its own message, distinct from a folder that cannot
    // be created.
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Stderr.find("is not a folder"), std::string::npos) << run.Stderr;
}

TEST(Headless, BattlesPrintTheDocumentedFieldsAndProgressCarriesOver) {
    TempDir data;
    // Both runs below use this one save folder, which is how the hard level can pass from the
    // first process to the second.
    const std::string common =
        "--headless --json --battle-seconds 8 --data-dir " + Quoted(data.Path() / "save");
    const auto first = RunProgram(common + " --battles 2 --seed 11", data.Path());
    ASSERT_EQ(first.ExitCode, 0) << first.Stderr;
    const auto lines = first.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // Compared as a sequence, so a field that is added, dropped or moved in the output fails the
    // test until this list is changed with it.
    const std::vector<std::string> fields = {"battle",           "seed",       "hard_level_before",
                                             "hard_level_after", "robots",     "master_place",
                                             "ranking",          "falls",      "bottom_hits",
                                             "trees_fallen",     "carves",     "block_rebuilds",
                                             "physics_steps",    "frames",     "sim_seconds",
                                             "wall_ms",          "state_hash", "diggers"};
    for (const auto& line : lines) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : line.items()) {
            keys.push_back(key);
        }
        EXPECT_EQ(keys, fields);
        // The ranking holds the robots and the master: 5 robots would mean 6 rows.
        EXPECT_EQ(line["ranking"].size(), line["robots"].get<std::size_t>() + 1);
        for (const auto& row : line["ranking"]) {
            EXPECT_TRUE(row.contains("pid") && row.contains("name") && row.contains("exp") &&
                        row.contains("level"));
        }
        EXPECT_GE(line["master_place"].get<int>(), 1);
        // One row per digger in battle order, the master first; places match the ranking.
        const auto& diggers = line["diggers"];
        // Stops here on a mismatch, because the loop below uses places from one list as positions
        // in the other.
        ASSERT_EQ(diggers.size(), line["ranking"].size());
        EXPECT_FALSE(diggers[0]["robot"].get<bool>());
        EXPECT_EQ(diggers[0]["place"], line["master_place"]);
        std::vector<int> places;
        long long bottomHits = 0;
        for (std::size_t i = 0; i < diggers.size(); ++i) {
            const auto& d = diggers[i];
            const int place = d["place"].get<int>();
            places.push_back(place);
            // Places count from 1 and the ranking from 0, so place 1 reads ranking[0]; a place of
            // 0 would index before the start.
            ASSERT_GE(place, 1);
            EXPECT_EQ(line["ranking"][place - 1]["pid"], d["pid"]);
            EXPECT_EQ(line["ranking"][place - 1]["exp"], d["exp"]);
            EXPECT_GE(d["profile"].get<int>(), 1);  // robots and the autopilot have profiles
            EXPECT_GE(d["falls_caused"].get<int>(), 0);
            bottomHits += d["bottom_hits"].get<long long>();
            if (i > 0) {
                EXPECT_TRUE(d["robot"].get<bool>());
                // Robot ids count from 0 and leave the master out: the digger at index 1 has pid
                // 0, the one at index 2 has pid 1.
                EXPECT_EQ(d["pid"], static_cast<int>(i - 1));
            }
        }
        // Sorted places must run 1, 2, 3 and so on without gaps or ties; two diggers sharing first
        // place would give 1, 1 and fail at the second entry.
        std::sort(places.begin(), places.end());
        for (std::size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i], static_cast<int>(i) + 1);
        }
        // The diggers' own counts must add up to the battle's total, so a hit credited to nobody
        // or to two diggers shows here.
        EXPECT_EQ(bottomHits, line["bottom_hits"].get<long long>());
        // With 8 seconds of battle and about 1 of dressing, anything from 7.5 to 10.5 passes.
        EXPECT_NEAR(line["sim_seconds"].get<double>(), 8.0 + 1.0, 1.5);  // dressing + battle
        EXPECT_GT(line["physics_steps"].get<int>(), 0);
        EXPECT_EQ(line["state_hash"].get<std::string>().size(), 16u);
    }
    EXPECT_EQ(lines[0]["battle"], 1);
    EXPECT_EQ(lines[1]["battle"], 2);
    // Within one process the second battle starts at the level the first one ended on; the run
    // below checks the same step across a restart.
    EXPECT_EQ(lines[1]["hard_level_before"], lines[0]["hard_level_after"]);

    const auto second = RunProgram(common + " --battles 1 --seed 12", data.Path());
    ASSERT_EQ(second.ExitCode, 0) << second.Stderr;
    ASSERT_EQ(second.Lines().size(), 1u);
    EXPECT_EQ(second.Lines()[0]["hard_level_before"], lines[1]["hard_level_after"]);
}

// The state hash of one short battle at hard level 3, with a fresh store in `folder`.
std::string HashOf(const TempDir& data, int seed, const std::string& folder,
                   const std::string& extra = "") {
    // Seed, length and hard level are all fixed, so saved progress or a default cannot change the
    // battle between two calls.
    const auto run = RunProgram("--headless --json --battles 1 --battle-seconds 6 --seed " +
                                    std::to_string(seed) + " --hard-level 3 --data-dir " +
                                    Quoted(data.Path() / folder) + " " + extra,
                                data.Path());
    // ASSERT needs a function returning void, so a failed run is noted here and the function goes
    // on.
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    const auto lines = run.Lines();
    return lines.empty() ? std::string() : lines[0]["state_hash"].get<std::string>();
}

TEST(Headless, SameSeedSameHashOtherSeedOtherHash) {
    TempDir data;
    // Separate folders keep the second run from starting on progress saved by the first.
    const std::string a = HashOf(data, 5, "a");
    const std::string b = HashOf(data, 5, "b");
    const std::string c = HashOf(data, 6, "c");
    // Two runs that printed no line would both give an empty string and pass the equality check
    // below.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(Headless, ASimulatedWindowOfAnySizeOrShapeLeavesTheBattleAlone) {
    // --size draws every frame into a window of that size on the null renderer.
    TempDir data;
    // The reference run has no --size; the later ones repeat its seed in new folders, which leaves
    // the window as the only difference.
    const std::string plain = HashOf(data, 5, "plain");
    EXPECT_FALSE(plain.empty());
    EXPECT_EQ(HashOf(data, 5, "wide", "--size 1280x720"), plain);
    EXPECT_EQ(HashOf(data, 5, "tall", "--size 640x1136"), plain);
}

TEST(Headless, DumpTerrainAgreesWithTheHoleGrid) {
    TempDir data;
    const fs::path dump = data.Path() / "terrain.json";
    const auto run =
        RunProgram("--headless --battles 1 --battle-seconds 6 --seed 4 --data-dir " +
                       Quoted(data.Path() / "save") + " --dump-terrain " + Quoted(dump),
                   data.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    // A finished dump must leave no temporary file beside it.
    EXPECT_FALSE(fs::exists(dump.string() + ".tmp"));
    std::ifstream in(dump);
    const auto j = nlohmann::json::parse(in);
    const int xCnt = j["x_cnt"], zCnt = j["z_cnt"];
    // The grid is stored as rows by z, then columns by x: the block at x 3, z 7 is
    // hole_grid[7][3].
    ASSERT_EQ(j["hole_grid"].size(), static_cast<std::size_t>(zCnt));
    // The authored maps let the soil layer (mid) write the hole grid.
    ASSERT_EQ(j["layers"]["mid"].size(), static_cast<std::size_t>(xCnt * zCnt));
    ASSERT_EQ(j["layers"]["top"].size(), static_cast<std::size_t>(xCnt * zCnt));
    int carved = 0;
    for (const auto& block : j["layers"]["mid"]) {
        const int cell = j["hole_grid"][block["z"].get<int>()][block["x"].get<int>()];
        // A grid cell of 0 is a hole, so it must go with a carved block and any other value with
        // one still standing.
        EXPECT_EQ(cell == 0, block["carved"].get<bool>()) << block["x"] << "," << block["z"];
        carved += block["carved"].get<bool>() ? 1 : 0;
        if (!block["carved"].get<bool>()) {
            // An owner of -1 means that nobody carved the block; carved blocks name a digger from
            // 0 up.
            EXPECT_EQ(block["owner"], -1);
        } else {
            EXPECT_GE(block["owner"].get<int>(), 0);
        }
    }
    EXPECT_GT(carved, 0);  // six seconds of digging leave holes
}

TEST(Headless, UnwritableDumpFileExitsOne) {
    TempDir data;
    // The dump's parent folder does not exist, and the program has to report that instead of
    // creating it.
    const auto run = RunProgram("--headless --battles 1 --battle-seconds 3 --data-dir " +
                                    Quoted(data.Path() / "save") + " --dump-terrain " +
                                    Quoted(data.Path() / "missing" / "t.json"),
                                data.Path());
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Stderr.find("cannot write"), std::string::npos) << run.Stderr;
    EXPECT_FALSE(fs::exists(data.Path() / "missing"));
}

std::string ReadAll(const fs::path& file) {
    // Binary mode keeps the replay's bytes exactly as written, so an edit in a test is the only
    // change to the file.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of the statement, so the text is on file before the next
// run opens it. Truncating clears what a longer earlier text would leave behind.
void WriteAll(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// wall_ms is real elapsed time and differs between two runs of the same battle. The lines are
// taken by value, so the caller's copy keeps the field.
std::vector<nlohmann::ordered_json> WithoutWallTime(std::vector<nlohmann::ordered_json> lines) {
    for (auto& line : lines) {
        line.erase("wall_ms");
    }
    return lines;
}

// A 3-second battle recorded into `data`; answers the replay's path (empty when it failed).
fs::path RecordOneShortBattle(const TempDir& data) {
    // The replay sits beside the save folder, not in it.
    const fs::path replay = data.Path() / "battles.replay";
    const auto run = RunProgram("--headless --battles 1 --battle-seconds 3 --data-dir " +
                                    Quoted(data.Path() / "save") + " --record " + Quoted(replay),
                                data.Path());
    EXPECT_EQ(run.ExitCode, 0) << run.Stderr;
    return run.ExitCode == 0 ? replay : fs::path();
}

TEST(Headless, RecordedBattlesReplayToTheSameLines) {
    TempDir data;
    const fs::path replay = data.Path() / "battles.replay";
    const auto recorded = RunProgram(
        "--headless --json --battles 2 --battle-seconds 5 --seed 3 "
        "--data-dir " +
            Quoted(data.Path() / "save") + " --record " + Quoted(replay),
        data.Path());
    ASSERT_EQ(recorded.ExitCode, 0) << recorded.Stderr;
    EXPECT_FALSE(fs::exists(replay.string() + ".tmp"));
    ASSERT_EQ(recorded.Lines().size(), 2u);

    // The replay is played with no data folder, seed or battle length given, so what the battles
    // need has to come from the file.
    const auto replayed = RunProgram("--replay " + Quoted(replay) + " --json", data.Path());
    EXPECT_EQ(replayed.ExitCode, 0) << replayed.Stderr;
    EXPECT_TRUE(replayed.Stderr.empty()) << replayed.Stderr;
    EXPECT_EQ(WithoutWallTime(replayed.Lines()), WithoutWallTime(recorded.Lines()));

    // Without --json the same replay prints readable text, one of whose lines names the second
    // battle.
    const auto text = RunProgram("--replay " + Quoted(replay), data.Path());
    EXPECT_EQ(text.ExitCode, 0) << text.Stderr;
    EXPECT_NE(text.Stdout.find("battle 2: place"), std::string::npos) << text.Stdout;
}

TEST(Headless, ReplayThatEndsOtherwiseThanRecordedExitsOne) {
    TempDir data;
    const fs::path replay = RecordOneShortBattle(data);
    ASSERT_FALSE(replay.empty());
    // Sealed again after the edit: the file is sound, the battle no longer ends this way.
    auto read = game::ReadReplay(ReadAll(replay));
    ASSERT_TRUE(read.Ok()) << read.Error;
    // Only the recorded hash changes; the battle's inputs stay, so it plays as before and ends on
    // a different hash from the one on file.
    read.Battles[0].StateHash = "0000000000000000";
    WriteAll(replay, game::WriteReplay(read.Battles));

    const auto run = RunProgram("--replay " + Quoted(replay) + " --json", data.Path());
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Lines().size(), 1u);  // the battle as it played is still reported
    EXPECT_NE(run.Stderr.find("recorded 0000000000000000"), std::string::npos) << run.Stderr;
}

TEST(Headless, ReplayThatCannotBeReadGivesOneLineAndExitsTwo) {
    TempDir data;
    const fs::path replay = RecordOneShortBattle(data);
    ASSERT_FALSE(replay.empty());
    const std::string good = ReadAll(replay);
    std::string flipped = good;
    // Picks a character that differs from the one there, so the file always changes while its
    // length stays the same.
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == '0' ? '1' : '0';
    std::string otherVersion = good;
    // The replaced text is 11 characters long and so is its substitute. The file is not sealed
    // again, so the expected "version 9" message needs the version to be judged before the damage.
    otherVersion.replace(otherVersion.find("\"version\":1"), 11, "\"version\":9");
    const struct {
        std::string Text;  // none: no file at all
        std::string Mentions;
    } cases[] = {
        {good.substr(0, good.size() / 2), "cut short"},
        {flipped, "damaged"},
        {otherVersion, "version 9"},
        {"", "empty"},
        {"\x89PNG\r\n", "not a valdrix replay"},
    };
    const fs::path bad = data.Path() / "bad.replay";
    // The cases share one path, each overwriting the last. The row with no text writes a file of
    // zero bytes; a path with no file is tried separately after the loop.
    for (const auto& c : cases) {
        WriteAll(bad, c.Text);
        const auto run = RunProgram("--replay " + Quoted(bad) + " --json", data.Path());
        EXPECT_EQ(run.ExitCode, 2) << c.Mentions;
        // A replay that cannot be read must be refused before a battle line is printed.
        EXPECT_TRUE(run.Stdout.empty()) << c.Mentions;
        EXPECT_EQ(std::count(run.Stderr.begin(), run.Stderr.end(), '\n'), 1) << run.Stderr;
        EXPECT_NE(run.Stderr.find(c.Mentions), std::string::npos) << run.Stderr;
    }
    // Checks the exit code and the single line, but not the wording.
    const auto missing = RunProgram("--replay " + Quoted(data.Path() / "none"), data.Path());
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_EQ(std::count(missing.Stderr.begin(), missing.Stderr.end(), '\n'), 1) << missing.Stderr;
}

TEST(Headless, UnwritableReplayFileExitsOneBeforeAnyBattle) {
    TempDir data;
    const auto run = RunProgram("--headless --battles 1 --battle-seconds 3 --json --data-dir " +
                                    Quoted(data.Path() / "save") + " --record " +
                                    Quoted(data.Path() / "missing" / "r.replay"),
                                data.Path());
    EXPECT_EQ(run.ExitCode, 1);
    // Empty output shows that the replay path is tried before the first battle is reported, so no
    // battle is played for a recording that cannot be kept.
    EXPECT_TRUE(run.Stdout.empty());
    EXPECT_NE(run.Stderr.find("cannot write replay"), std::string::npos) << run.Stderr;
    EXPECT_FALSE(fs::exists(data.Path() / "missing"));
    EXPECT_FALSE(fs::exists(data.Path() / "save"));  // the data folder it made is gone again
}

}  // namespace
