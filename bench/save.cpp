// Save store cost on a real file: the three progress records of a running game written and
// committed with Save(), as happens on every pause, quit and rewarded ad. Goal: one Save() in
// at most 5 ms on the machine's disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/prefs/PrefStore.h"
#include "game/core/SaveSys.h"

namespace {

// Shaped like the game's records: progress, and two collections with a few dozen items.
struct ProgressRecord {
    int CurHardLvId = 1;
    std::string MasterName = "Tumblewick";
};
VALDRIX_SAVE_RECORD(ProgressRecord, CurHardLvId, MasterName)

struct CollectionRecord {
    std::vector<int> UnlockedIds;
    int CurId = 1;
    int TempId = -1;
    std::vector<int> SeenIds;
};
VALDRIX_SAVE_RECORD(CollectionRecord, UnlockedIds, CurId, TempId, SeenIds)

std::vector<int> Ids(int count) {
    std::vector<int> ids;
    for (int i = 1; i <= count; ++i) {
        ids.push_back(i * 7 % 101);
    }
    return ids;
}

class TempDir {
public:
    TempDir() {
        // Under the working folder, which is on the project's disk: /tmp may be memory-backed
        // and would flatter the figure.
        std::error_code ec;
        std::string pattern =
            (std::filesystem::current_path(ec) / "valdrix_bench_save_XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            Path = pattern;
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    std::filesystem::path Path;
};

void BM_GameSave(benchmark::State& state) {
    TempDir dir;
    if (dir.Path.empty()) {
        state.SkipWithError("cannot create a temporary folder");
        return;
    }
    auto store = std::make_unique<engine::PrefStore>(dir.Path / engine::PrefStore::kFileName);
    game::SaveSys save(*store);
    // Settings that live next to the records make the table a realistic size.
    for (int i = 0; i < 40; ++i) {
        store->SetInt("Setting" + std::to_string(i), i);
    }
    store->Save();
    CollectionRecord skins{Ids(24), 3, -1, Ids(24)};
    CollectionRecord maps{Ids(6), 1, 2, Ids(6)};
    ProgressRecord progress{7, "掘地小王子Tumblewick"};
    int round = 0;
    for (auto _ : state) {
        // Each round changes every record, as a battle's end would.
        progress.CurHardLvId = 1 + round % 15;
        skins.CurId = 1 + round % 24;
        maps.TempId = round % 6;
        save.Save("SkinSysStorage", skins);
        save.Save("MapSysStorage", maps);
        save.Save("GameSysStorage", progress);
        if (!save.Save()) {
            state.SkipWithError("Save() failed");
            break;
        }
        ++round;
    }
    state.counters["bytes_per_save"] = static_cast<double>(
        game::SaveSys::ObjToJson(skins).size() + game::SaveSys::ObjToJson(maps).size() +
        game::SaveSys::ObjToJson(progress).size());
}
BENCHMARK(BM_GameSave)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
