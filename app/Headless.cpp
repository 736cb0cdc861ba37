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
#include "game/scenes/HeadlessSession.h"

namespace app {

namespace fs = std::filesystem;

void AddHeadlessOptions(CLI::App& cli, HeadlessOptions& options) {
    auto* headless = cli.add_flag("--headless", options.Headless,
                                  "Run battles without window or sound, faster than real time");
    cli.add_option("--battles", options.Battles, "Number of battles to run (headless)")
        ->check(CLI::Range(1, 1000000))
        ->needs(headless);
    cli.add_option("--seed", options.Seed, "Seed of every random draw (headless)")
        ->check(
            [](const std::string& text) -> std::string {
                // Digits only: a negative seed would silently wrap around.
                if (!text.empty() && text.size() <= 20 &&
                    text.find_first_not_of("0123456789") == std::string::npos) {
                    return {};
                }
                return "--seed must be a whole number from 0 to 18446744073709551615, got '" +
                       text + "'";
            },
            "UINT64")
        ->needs(headless);
    cli.add_option("--hard-level", options.HardLevel,
                   "Start from this hard level instead of the stored one (headless)")
        ->needs(headless);
    cli.add_option("--battle-seconds", options.BattleSeconds,
                   "Battle length in seconds instead of the authored one (headless)")
        ->check(
            [](const std::string& text) -> std::string {
                try {
                    std::size_t used = 0;
                    const float value = std::stof(text, &used);
                    if (used == text.size() && std::isfinite(value) && value > 0.0f) {
                        return {};
                    }
                } catch (const std::exception&) {
                }
                return "--battle-seconds must be a number greater than 0, got '" + text + "'";
            },
            "POSITIVE")
        ->needs(headless);
    cli.add_flag("--json", options.Json, "Print one JSON object per battle (headless)")
        ->needs(headless);
    cli.add_option("--dump-terrain", options.DumpTerrain,
                   "Write the terrain at the end of the last battle to FILE (headless)")
        ->needs(headless);
}

namespace {

// Makes sure `dir` exists and takes files. Folders it had to create are listed in `created`
// (outermost first) so a failed run can take them away again.
bool PrepareDataDir(const fs::path& dir, std::vector<fs::path>& created, std::string& error) {
    std::error_code ec;
    std::vector<fs::path> missing;
    for (fs::path p = fs::absolute(dir, ec); !p.empty(); p = p.parent_path()) {
        if (fs::exists(p, ec)) {
            break;
        }
        missing.push_back(p);
        if (p == p.parent_path()) {
            break;
        }
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!fs::create_directory(*it, ec) && ec) {
            error = "cannot create data folder " + it->string() + ": " + ec.message();
            return false;
        }
        created.push_back(*it);
    }
    if (!fs::is_directory(dir, ec)) {
        error = "data folder " + dir.string() + " is not a folder";
        return false;
    }
    const fs::path probe = dir / ".valdrix-write-probe";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        out << "probe";
        out.flush();
        if (!out) {
            error = "data folder " + dir.string() + " is not writable";
            out.close();
            fs::remove(probe, ec);
            return false;
        }
    }
    fs::remove(probe, ec);
    return true;
}

void RemoveCreated(const std::vector<fs::path>& created) {
    std::error_code ec;
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
        fs::remove_all(*it, ec);
    }
}

// Writes `text` to `target` through a temporary file in the same folder and a rename, so the
// target is either the complete new text or untouched.
bool WriteWhole(const fs::path& target, const std::string& text, std::string& error) {
    std::error_code ec;
    const fs::path tmp = target.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            error = "cannot write " + target.string();
            out.close();
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        error = "cannot write " + target.string() + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

void PrintText(const game::BattleReport& r) {
    std::printf(
        "battle %d: place %d of %d, hard level %d -> %d, falls %lld, trees %lld, %lld frames, "
        "%.0f ms, hash %s\n",
        r.Battle, r.MasterPlace, r.Robots + 1, r.HardLevelBefore, r.HardLevelAfter,
        static_cast<long long>(r.Falls), static_cast<long long>(r.TreesFallen),
        static_cast<long long>(r.Frames), r.WallMs, r.StateHash.c_str());
}

}  // namespace

int RunHeadless(const HeadlessOptions& options) {
    // stdout carries the battle lines; only warnings and errors reach the console.
    engine::SetConsoleLogLevel(spdlog::level::warn);

    const fs::path dir = engine::AppDirs::DataDir();
    std::vector<fs::path> created;
    std::string error;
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
    config.DumpTerrain = !options.DumpTerrain.empty();

    const auto result = game::RunHeadlessBattles(config, [&](const game::BattleReport& report) {
        if (options.Json) {
            std::printf("%s\n", game::ToJson(report)
                                    .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                                    .c_str());
        } else {
            PrintText(report);
        }
        std::fflush(stdout);
    });
    if (!result.Ok) {
        std::fprintf(stderr, "valdrix: %s\n", result.Error.c_str());
        return 1;
    }
    if (config.DumpTerrain) {
        const std::string text =
            result.Terrain.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        if (!WriteWhole(options.DumpTerrain, text, error)) {
            std::fprintf(stderr, "valdrix: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace app
