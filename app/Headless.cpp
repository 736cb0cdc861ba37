// The headless program: option checks, the data folder probe, battle lines on stdout and the
// terrain dump written whole or not at all.
#include "app/Headless.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/AppDirs.h"
#include "engine/io/WholeFile.h"
#include "game/battle/replay/BattleReplay.h"
#include "game/scenes/HeadlessSession.h"
#include "game/scenes/ReplaySession.h"

namespace app {

namespace fs = std::filesystem;

void AddHeadlessOptions(CLI::App& cli, HeadlessOptions& options) {
    auto* headless = cli.add_flag("--headless", options.Headless,
                                  "Run battles without window or sound, faster than real time");
    cli.add_option("--battles", options.Battles, "Number of battles to run (headless)")
        ->check(CLI::Range(1, 1000000))
        ->needs(headless);
    // The value is shared: main copies it to the windowed options when --seed was given.
    cli.add_option("--seed", options.Seed, "Seed of every random draw")
        ->check(
            [](const std::string& text) -> std::string {
                // Digits only: a negative seed would silently wrap around.
                if (!text.empty() && text.size() <= 20 &&
                    text.find_first_not_of("0123456789") == std::string::npos) {
                    // An empty string tells CLI11 the text is valid; anything else becomes the
                    // error message. Twenty digits is the length of the largest 64-bit value.
                    return {};
                }
                return "--seed must be a whole number from 0 to 18446744073709551615, got '" +
                       text + "'";
            },
            "UINT64");
    cli.add_option("--hard-level", options.HardLevel,
                   "Start from this hard level instead of the stored one (headless)")
        ->needs(headless);
    auto* battleSeconds = cli.add_option(
        "--battle-seconds", options.BattleSeconds,
        "Battle length in seconds instead of the authored one (new battles, headless or not)");
    battleSeconds->check(
        [](const std::string& text) -> std::string {
            // stof throws for text with no number ("abc") and for values out of range ("1e99").
            // Both end up at the message below.
            try {
                std::size_t used = 0;
                const float value = std::stof(text, &used);
                // stof stops at the first character it can't use, so "30s" gives 30 with 2 of 3
                // characters used and is refused. It also accepts "inf" and "nan", which isfinite
                // turns away.
                if (used == text.size() && std::isfinite(value) && value > 0.0f) {
                    return {};
                }
            } catch (const std::exception&) {
            }
            return "--battle-seconds must be a number greater than 0, got '" + text + "'";
        },
        "POSITIVE");
    cli.add_flag("--json", options.Json, "Print one JSON object per battle (headless, replay)");
    cli.add_option("--dump-terrain", options.DumpTerrain,
                   "Write the terrain at the end of the last battle to FILE (headless)")
        ->needs(headless);
    cli.add_option("--record", options.Record, "Write a replay of every battle to FILE (headless)")
        ->needs(headless);
    cli.add_option("--replay", options.Replay,
                   "Play the battles recorded in FILE again headless and check they end as "
                   "recorded")
        ->excludes(headless);
    // A replay's battles last as long as they were recorded.
    battleSeconds->excludes("--replay");
    // needs() can't express "one of these two", so this runs once parsing is complete, when the
    // order of the arguments no longer matters. The error is a CLI::ParseError, which main reports
    // with exit code 2. `options` is held by reference and must outlive the parse.
    cli.final_callback([&options] {
        if (options.Json && !options.Wanted()) {
            throw CLI::ValidationError("--json", "needs --headless or --replay");
        }
    });
}

namespace {

// Creates `probe` and takes it away again: whether a file can be written there.
bool CanCreate(const fs::path& probe) {
    // Only creating and writing decide the answer; an error while removing the probe is ignored.
    // Pass a name whose content may go, since a file already there is truncated and then deleted.
    std::error_code ec;
    bool ok = false;
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        out << "probe";
        // Pushes the buffered bytes out, so a failed write, such as on a full disk, shows in the
        // stream state read next. The inner scope closes the file before it is removed.
        out.flush();
        ok = static_cast<bool>(out);
    }
    fs::remove(probe, ec);
    return ok;
}

// Makes sure `dir` exists and takes files. Folders it had to create are listed in `created`
// (outermost first) so a failed run can take them away again.
bool PrepareDataDir(const fs::path& dir, std::vector<fs::path>& created, std::string& error) {
    // Walks up from `dir` to the nearest existing folder, then creates the missing ones downwards.
    // With only /home/u present, /home/u/x/y collects y then x, and the reverse loop creates x
    // before y.
    std::error_code ec;
    std::vector<fs::path> missing;
    for (fs::path p = fs::absolute(dir, ec); !p.empty(); p = p.parent_path()) {
        if (fs::exists(p, ec)) {
            break;
        }
        missing.push_back(p);
        // A root is its own parent, so the path never becomes empty there and the loop would not
        // end without this.
        if (p == p.parent_path()) {
            break;
        }
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // create_directory also returns false, with no error, when the folder is already there. A
        // path with a trailing slash gets here: "/a/b" is made first and "/a/b/" then names the
        // same folder. Only an error code is a failure.
        if (!fs::create_directory(*it, ec) && ec) {
            error = "cannot create data folder " + it->string() + ": " + ec.message();
            return false;
        }
        // Listed at once, so if a deeper folder fails the caller can still remove this one.
        created.push_back(*it);
    }
    // Catches a `dir` that exists as something else, such as a regular file: the walk above stops
    // at once and creates nothing.
    if (!fs::is_directory(dir, ec)) {
        error = "data folder " + dir.string() + " is not a folder";
        return false;
    }
    if (!CanCreate(dir / ".valdrix-write-probe")) {
        error = "data folder " + dir.string() + " is not writable";
        return false;
    }
    return true;
}

// Undoes PrepareDataDir, innermost folder first. It deletes whatever the folders hold, so
// RunHeadless calls it only on failures before the first battle. Errors are ignored, as the run is
// already failing for another reason.
void RemoveCreated(const std::vector<fs::path>& created) {
    std::error_code ec;
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        fs::remove_all(*it, ec);
    }
}

// The field is the robots plus the master, hence the + 1: third among 7 robots prints "place 3 of
// 8".
void PrintText(const game::BattleReport& r) {
    std::printf(
        "battle %d: place %d of %d, hard level %d -> %d, falls %lld, trees %lld, %lld frames, "
        "%.0f ms, hash %s\n",
        r.Battle, r.MasterPlace, r.Robots + 1, r.HardLevelBefore, r.HardLevelAfter,
        static_cast<long long>(r.Falls), static_cast<long long>(r.TreesFallen),
        static_cast<long long>(r.Frames), r.WallMs, r.StateHash.c_str());
}

// Flushes after each battle, so a program reading the output gets every line as its battle is
// reported. Ill-formed UTF-8 is replaced because dump() would otherwise throw.
void PrintReport(const game::BattleReport& r, bool json) {
    if (json) {
        std::printf(
            "%s\n",
            game::ToJson(r).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    } else {
        PrintText(r);
    }
    std::fflush(stdout);
}

// Reads at most `limit` bytes of `file`; false with a reason when it cannot be read or is larger.
bool ReadWhole(const fs::path& file, std::uintmax_t limit, std::string& text, std::string& error) {
    std::error_code ec;
    // Asked before opening, so an oversized file is refused without being loaded. This also fails
    // for a missing file.
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        error = "cannot read it: " + ec.message();
        return false;
    }
    // A file of exactly `limit` bytes is still accepted.
    if (size > limit) {
        error = "it is larger than any replay (" + std::to_string(size) + " bytes)";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (in) {
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The buffer iterators leave the stream's state alone at the end of the file, so a complete
    // read still tests good here and an empty file is no error. A failed open does not.
    if (!in || in.bad()) {
        error = "cannot read it";
        return false;
    }
    return true;
}

// A few hours of play at a high frame rate stays far below this.
constexpr std::uintmax_t kMaxReplayBytes = std::uintmax_t{1} << 30;

// Exits 2 when the file can't be read or parsed, and 1 when playback fails or a battle ends
// differently. All messages go to stderr, leaving stdout to the battle lines.
int RunReplay(const HeadlessOptions& options) {
    std::string text, error;
    if (!ReadWhole(options.Replay, kMaxReplayBytes, text, error)) {
        std::fprintf(stderr, "valdrix: replay %s: %s\n", options.Replay.c_str(), error.c_str());
        return 2;
    }
    const game::ReplayReadResult replay = game::ReadReplay(text);
    text.clear();
    if (!replay.Ok()) {
        std::fprintf(stderr, "valdrix: replay %s: %s\n", options.Replay.c_str(),
                     replay.Error.c_str());
        return 2;
    }
    int differing = 0;
    // The callback prints and counts but can't stop the playback, so one mismatch doesn't keep
    // later battles from being reported.
    const bool played = game::PlayReplay(
        replay.Battles,
        [&](const game::ReplayedBattle& battle) {
            // A battle that did not end has no report line, yet it can still be counted as
            // differing below.
            if (battle.Ended) {
                PrintReport(battle.Report, options.Json);
            }
            if (!battle.Matches) {
                ++differing;
                std::fprintf(stderr, "valdrix: replay %s: %s\n", options.Replay.c_str(),
                             battle.Mismatch.c_str());
            }
        },
        error);
    // Playback itself failed, which is separate from a battle that ran and did not match; `error`
    // holds the reason.
    if (!played) {
        std::fprintf(stderr, "valdrix: replay %s: %s\n", options.Replay.c_str(), error.c_str());
        return 1;
    }
    return differing == 0 ? 0 : 1;
}

}  // namespace

int RunHeadless(const HeadlessOptions& options) {
    // stdout carries the battle lines; only warnings and errors reach the console.
    engine::SetConsoleLogLevel(spdlog::level::warn);
    // A replay returns before the data folder is looked up, so this path neither creates nor
    // probes it.
    if (!options.Replay.empty()) {
        return RunReplay(options);
    }

    const fs::path dir = engine::AppDirs::DataDir();
    std::vector<fs::path> created;
    std::string error;
    // The folders made before the failure are listed in `created` even when this returns false, so
    // they can be taken away.
    if (!PrepareDataDir(dir, created, error)) {
        RemoveCreated(created);
        std::fprintf(stderr, "valdrix: %s\n", error.c_str());
        return 1;
    }

    game::HeadlessConfig config;
    config.Battles = options.Battles;
    config.Seed = options.Seed;
    config.DataDir = dir;
    config.HardLevel = options.HardLevel;
    config.BattleSeconds = options.BattleSeconds;
    // Asks the session for the terrain, which comes back in result.Terrain and is written only
    // after the battles succeed.
    config.DumpTerrain = !options.DumpTerrain.empty();
    config.WindowSize = options.WindowSize;

    config.RecordFile = options.Record;
    // Checked before any battle: the replay is rewritten through this file after each one.
    if (!options.Record.empty() && !CanCreate(options.Record + ".tmp")) {
        // No battle has run yet, so folders created a moment ago are removed again and the failed
        // run leaves none behind.
        RemoveCreated(created);
        std::fprintf(stderr, "valdrix: cannot write replay %s\n", options.Record.c_str());
        return 1;
    }

    const auto result = game::RunHeadlessBattles(
        config, [&](const game::BattleReport& report) { PrintReport(report, options.Json); });
    if (!result.Ok) {
        std::fprintf(stderr, "valdrix: %s\n", result.Error.c_str());
        return 1;
    }
    if (config.DumpTerrain) {
        const std::string text =
            result.Terrain.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        // The battle lines are already printed by now; a failed dump changes only the exit code.
        if (!engine::WriteFileWhole(options.DumpTerrain, text, error)) {
            std::fprintf(stderr, "valdrix: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace app
