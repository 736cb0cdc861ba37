// One full battle at the hardest level, headless through the real scene flow, printed as
// name=value lines: simulated seconds, wall time, speed over real time, frames, peak memory.
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "game/scenes/HeadlessSession.h"

int main() {
    engine::SetConsoleLogLevel(spdlog::level::warn);
    std::string pattern =
        (std::filesystem::temp_directory_path() / "valdrix_bench_battle_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "bench_battle: cannot make a temporary data folder\n");
        return 1;
    }
    game::HeadlessConfig config;
    config.Battles = 1;
    config.Seed = 1;
    config.DataDir = pattern;
    config.HardLevel = 1 << 30;  // clamped to the battle table's hardest level
    game::BattleReport report;
    const auto result =
        game::RunHeadlessBattles(config, [&](const game::BattleReport& r) { report = r; });
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    if (!result.Ok) {
        std::fprintf(stderr, "bench_battle: %s\n", result.Error.c_str());
        return 1;
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is KiB
    std::printf("hard_level=%d\n", report.HardLevelBefore);
    std::printf("robots=%d\n", report.Robots);
    std::printf("sim_seconds=%.2f\n", report.SimSeconds);
    std::printf("wall_ms=%.1f\n", report.WallMs);
    std::printf("speed_x=%.1f\n",
                report.WallMs > 0 ? report.SimSeconds * 1000.0 / report.WallMs : 0.0);
    std::printf("frames=%lld\n", static_cast<long long>(report.Frames));
    std::printf("physics_steps=%lld\n", static_cast<long long>(report.PhysicsSteps));
    std::printf("carves=%lld\n", static_cast<long long>(report.Carves));
    std::printf("peak_rss_mib=%.1f\n", peakMiB);
    return 0;
}
