// Word filter figures: `build_ms` to load the shipped lists, `has_sensitive_ns` for one check of
// a 10-character name against it (median of repeated rounds), `filter_ns` for masking it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/words/WordFilter.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times the word filter in three stages: it builds the filter 30 times from the loaded lists, then
// checks and masks five sample names with the last one built. Each stage keeps one sample per
// round, and the printed figure is the middle sample, so a single slow round does not move it.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    engine::SetConsoleLogLevel(spdlog::level::warn);
    const auto list = engine::Resources::LoadText("DirtyWords");
    if (!list) {
        std::fprintf(stderr, "bench_words: DirtyWords not found under %s\n",
                     engine::Resources::Root().c_str());
        return 1;
    }

    const auto allowed = engine::Resources::LoadText("AllowedWords");
    std::vector<double> buildMs;
    std::unique_ptr<game::WordFilter> filter;
    for (int round = 0; round < 30; ++round) {
        const auto t0 = Clock::now();
        // From the second round on, the assignment also destroys the filter of the round before,
        // so the time includes freeing it. A missing AllowedWords is no error: an empty text is
        // passed in its place.
        filter = game::WordFilter::Create(*list, allowed ? *allowed : std::string());
        buildMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }

    // Ten characters each: Latin, Chinese, mixed, and one that is caught at its end.
    const std::vector<std::string> names = {
        "Alexandria",
        "\xE6\xAC\xA7\xE9\x98\xB3\xE5\xB0\x8F\xE6\x98\x8E\xE5\xBC\xA0\xE4\xBC\x9F"
        "\xE7\x8E\x8B\xE5\xA8\x9C\xE5\xA8\x9C\xE4\xBA\x94",
        "Li \xE5\xB0\x8F\xE6\x98\x8E Ann", "xXSniperXx", "greatfuck!"};
    const int callsPerRound = 20000;
    std::vector<double> hasNs;
    std::vector<double> filterNs;
    size_t hits = 0;
    for (int round = 0; round < 15; ++round) {
        auto t0 = Clock::now();
        for (int i = 0; i < callsPerRound; ++i) {
            // The index cycles through the five names, so 20,000 calls check each name 4,000
            // times. Summing into hits keeps the results in use, so the calls cannot be optimized
            // away.
            hits += filter->HasSensitiveWords(names[i % names.size()]) ? 1 : 0;
        }
        hasNs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                        callsPerRound);
        t0 = Clock::now();
        for (int i = 0; i < callsPerRound; ++i) {
            hits += filter->FilterSensitiveWords(names[i % names.size()]).size();
        }
        filterNs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                           callsPerRound);
    }
    std::printf("words %zu\nnodes %zu\n", filter->WordCount(), filter->NodeCount());
    std::printf("build_ms %.3f\n", Median(buildMs));
    std::printf("has_sensitive_ns %.1f\n", Median(hasNs));
    std::printf("filter_ns %.1f\n", Median(filterNs));
    // The sum also holds the lengths of the filtered names; zero means neither loop returned
    // anything, and the run fails.
    return hits == 0 ? 1 : 0;
}
