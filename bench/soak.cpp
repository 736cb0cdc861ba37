// Many short battles in one process through the whole scene flow (start, loading, battle, end
// window and back), watching memory: what each battle leaves behind shows as growth per hundred
// battles. Prints name=value lines.
//   bench_soak [BATTLES [BATTLE_SECONDS]]   (defaults 200 and 3)
// Growth is the slope of a least-squares line through the sizes taken as each battle past the
// warm-up ends, so single battles with more or fewer robots do not decide it. Where the
// program's allocator (jemalloc) is linked, the bytes the game holds are counted too: they show
// a leak that the allocator's returning of pages would hide from the resident size.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "game/scenes/HeadlessSession.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// Resident set size now (not the peak), in MiB.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / kMiB;
}

// Bytes handed out by jemalloc and not freed, in MiB; negative without jemalloc (sanitizer
// builds keep their own allocator).
double HeldMiB() {
    using Mallctl = int (*)(const char*, void*, std::size_t*, void*, std::size_t);
    static const auto mallctl = reinterpret_cast<Mallctl>(::dlsym(RTLD_DEFAULT, "mallctl"));
    if (mallctl == nullptr) {
        return -1.0;
    }
    std::uint64_t epoch = 1;
    std::size_t size = sizeof epoch;
    mallctl("epoch", &epoch, &size, &epoch, size);  // refreshes the statistics
    std::size_t allocated = 0;
    size = sizeof allocated;
    if (mallctl("stats.allocated", &allocated, &size, nullptr, 0) != 0) {
        return -1.0;
    }
    return static_cast<double>(allocated) / kMiB;
}

// Least-squares slope of y over x.
double Slope(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = static_cast<double>(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double d = n * sxx - sx * sx;
    return d != 0.0 ? (n * sxy - sx * sy) / d : 0.0;
}

int Argument(int argc, char** argv, int index, int fallback) {
    if (argc <= index) {
        return fallback;
    }
    const int value = std::atoi(argv[index]);
    return value > 0 ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    engine::SetConsoleLogLevel(spdlog::level::warn);
    const int battles = Argument(argc, argv, 1, 200);
    const int seconds = Argument(argc, argv, 2, 3);
    // Early battles fill caches, pools and the allocator's arenas; growth is counted after.
    const int warmup = battles >= 40 ? battles / 10 : 1;

    std::string folder =
        (std::filesystem::temp_directory_path() / "valdrix_bench_soak_XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        std::fprintf(stderr, "bench_soak: cannot make a temporary data folder\n");
        return 1;
    }
    game::HeadlessConfig config;
    config.Battles = battles;
    config.Seed = 1;
    config.DataDir = folder;
    config.HardLevel = 1 << 30;  // the most diggers: clamped to the table's hardest level
    config.BattleSeconds = static_cast<float>(seconds);

    double afterWarmup = 0.0, peak = 0.0, heldAfterWarmup = 0.0;
    std::vector<double> counted, resident, held;
    int robots = 0;
    const auto result = game::RunHeadlessBattles(config, [&](const game::BattleReport& r) {
        const double rss = ResidentMiB();
        peak = rss > peak ? rss : peak;
        robots += r.Robots;
        if (r.Battle == warmup) {
            afterWarmup = rss;
            heldAfterWarmup = HeldMiB();
        }
        if (r.Battle >= warmup) {
            counted.push_back(r.Battle);
            resident.push_back(rss);
            held.push_back(HeldMiB());
        }
    });
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (!result.Ok) {
        std::fprintf(stderr, "bench_soak: %s\n", result.Error.c_str());
        return 1;
    }
    std::printf("battles=%d\n", battles);
    std::printf("battle_seconds=%d\n", seconds);
    std::printf("robots_per_battle=%.1f\n", static_cast<double>(robots) / battles);
    std::printf("rss_mib_after_warmup=%.2f\n", afterWarmup);
    std::printf("rss_mib_end=%.2f\n", resident.empty() ? 0.0 : resident.back());
    std::printf("rss_mib_peak=%.2f\n", peak);
    std::printf("rss_growth_mib_per_100=%.3f\n", Slope(counted, resident) * 100.0);
    if (heldAfterWarmup >= 0.0 && !held.empty()) {
        std::printf("heap_mib_after_warmup=%.2f\n", heldAfterWarmup);
        std::printf("heap_mib_end=%.2f\n", held.back());
        std::printf("heap_growth_mib_per_100=%.3f\n", Slope(counted, held) * 100.0);
    }
    return 0;
}
