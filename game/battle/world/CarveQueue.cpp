// The carve queue: pending carves kept in order, run at once or split over lanes that carve,
// thin and build the linked layers' blocks slice by slice.
#include "game/battle/world/CarveQueue.h"

#include <thread>

#include "game/battle/world/TerrainGeometry.h"

namespace game {

CarveQueue::~CarveQueue() {
    Run();
    for (TerrainGeometry* layer : _layers) {
        layer->_queue = nullptr;
    }
}

void CarveQueue::Add(TerrainGeometry& layer, const Polygon& shape, bool reversed,
                     std::span<const int> indices, const CarveCache* cache) {
    Pending& p = _pending.emplace_back();
    p.Layer = &layer;
    p.ShapeBegin = _points.size();
    // Stored counter-clockwise, as the outline work wants it.
    if (reversed) {
        _points.insert(_points.end(), shape.rbegin(), shape.rend());
    } else {
        _points.insert(_points.end(), shape.begin(), shape.end());
    }
    p.ShapeEnd = _points.size();
    p.IndexBegin = _indices.size();
    _indices.insert(_indices.end(), indices.begin(), indices.end());
    p.IndexEnd = _indices.size();
    p.Cache = cache;
    p.CacheGeneration = cache != nullptr ? cache->Generation : 0;
}

namespace {

// Waits for a flag another lane of the same run sets; lanes are short, so spinning first.
template <typename Ready>
void WaitForLane(Ready ready) {
    for (int spins = 0; !ready(); ++spins) {
        if (spins < 4096) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        } else {
            std::this_thread::yield();
        }
    }
}

}  // namespace

void CarveQueue::RunAndRebuildAhead(int lane, int lanes) {
    if (lanes < 1 || lanes > kMaxLanes || lane < 0 || lane >= lanes) {
        return;
    }
    if (lanes == 1) {
        PrepareLanes();  // nobody else to agree with
    }
    // A slice is counted as done even when its work fails, so no lane waits for ever.
    auto eachSlice = [](std::atomic<int>& claimed, std::atomic<int>& done, auto&& work) {
        for (int slice = claimed.fetch_add(1); slice < kSlices; slice = claimed.fetch_add(1)) {
            struct Done {
                std::atomic<int>& Count;
                ~Done() { Count.fetch_add(1, std::memory_order_release); }
            } counted{done};
            work(slice);
        }
    };
    auto carveAndThin = [&](int slice) {
        CarveSlice(slice, kSlices, true);
        for (TerrainGeometry* layer : _layers) {
            layer->ThinSlice(slice);
        }
    };
    auto build = [&](int slice) {
        for (TerrainGeometry* layer : _layers) {
            layer->BuildMeshes(slice, kSlices);
        }
    };
    // Lanes waiting for the meshes are let go even when lane 0 fails.
    struct Release {
        std::atomic<int>* Stage;
        ~Release() {
            int running = 0;
            if (Stage != nullptr) {
                Stage->compare_exchange_strong(running, 2);
            }
        }
    } release{lane == 0 ? &_stage : nullptr};
    eachSlice(_thinClaimed, _thinned, carveAndThin);
    if (lane != 0) {
        WaitForLane([&] { return _stage.load(std::memory_order_acquire) != 0; });
        if (_stage.load(std::memory_order_relaxed) == 1) {
            eachSlice(_buildClaimed, _built, build);
        }
        return;
    }
    WaitForLane([&] { return _thinned.load(std::memory_order_acquire) >= kSlices; });
    Clear();
    for (TerrainGeometry* layer : _layers) {
        layer->MarkAhead();
    }
    _stage.store(1, std::memory_order_release);
    eachSlice(_buildClaimed, _built, build);
    WaitForLane([&] { return _built.load(std::memory_order_acquire) >= kSlices; });
    for (TerrainGeometry* layer : _layers) {
        layer->EndRebuild(layer->_rebuiltAhead);
    }
}

void CarveQueue::Clear() {
    _pending.clear();
    _points.clear();
    _indices.clear();
}

void CarveQueue::Forget(const TerrainGeometry& layer) {
    std::erase_if(_pending, [&](const Pending& p) { return p.Layer == &layer; });
    if (_pending.empty()) {
        _points.clear();
        _indices.clear();
    }
}

void CarveQueue::Run() {
    if (_running || _pending.empty()) {
        return;
    }
    _running = true;
    CarveSlice(0, 1, false);
    Clear();
    _running = false;
}

void CarveQueue::CarveSlice(int slice, int slices, bool sliceLists) {
    CarveCache& cache = _sliceCache[slice];
    Polygon& shape = _sliceShape[slice];
    std::vector<int>& blocks = _sliceBlocks[slice];
    const CarveCache* group = nullptr;
    uint64_t groupGeneration = 0;
    cache.Clear();
    for (const Pending& p : _pending) {
        // Carves the caller made with one cache filling use this slice's cache the same way.
        CarveCache* groupCache = nullptr;
        if (p.Cache != nullptr) {
            if (p.Cache != group || p.CacheGeneration != groupGeneration) {
                cache.Clear();
                group = p.Cache;
                groupGeneration = p.CacheGeneration;
            }
            groupCache = &cache;
        }
        blocks.clear();
        for (size_t k = p.IndexBegin; k < p.IndexEnd; ++k) {
            if (_indices[k] % slices == slice) {
                blocks.push_back(_indices[k]);
            }
        }
        if (blocks.empty()) {
            continue;
        }
        shape.assign(_points.begin() + static_cast<std::ptrdiff_t>(p.ShapeBegin),
                     _points.begin() + static_cast<std::ptrdiff_t>(p.ShapeEnd));
        p.Layer->CarveOutlines(shape, blocks, groupCache, sliceLists ? slice : -1);
    }
}

}  // namespace game
