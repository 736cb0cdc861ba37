// Grid broadphase: still proxies filed by cell, moving ones listed, pairs kept to overlapping
// boxes and looked for only around boxes that changed.
#include "engine/physics/GridBroadphase.h"

#include "engine/core/Log.h"
#include "engine/physics/BoxOverlap.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

namespace {

// Grid windows wider than this (cells per side), or of more cells than this in all, are not
// built: a still body far from the others stays loose rather than growing the grid (and its
// memory) to reach it.
constexpr int kMaxCellsPerSide = 4096;
constexpr long long kMaxCells = 1 << 16;
// Room added around a window that has to grow, so a slowly spreading world does not rebuild
// its grid for every new row.
constexpr int kGrowSlack = 8;
// Covers the rounding between a box and the centre and half size it is filed by.
constexpr btScalar kFileSlack = 1e-3f;

}  // namespace

struct GridBroadphase::Proxy : btBroadphaseProxy {
    // The box as of the last pair update: a pair exists exactly while these boxes overlap.
    btVector3 PrevMin{0, 0, 0}, PrevMax{0, 0, 0};
    bool HadBox = false;  // false until the first pair update after creation
    bool Dirty = false;   // listed in _dirty
    bool Still = false;   // in the static filter group: never paired with another still one
    Home Where = Home::Loose;
    int Cell = -1;         // grid cell (index into _cells) while filed
    int IndexInCell = -1;  // position in that cell's entries, or in _loose while loose
};

GridBroadphase::GridBroadphase() = default;
GridBroadphase::~GridBroadphase() = default;

bool GridBroadphase::FitsGrid(const btVector3& lo, const btVector3& hi) const {
    const btScalar halfX = (hi.x() - lo.x()) / 2, halfZ = (hi.z() - lo.z()) / 2;
    const btScalar cx = (lo.x() + hi.x()) / 2, cz = (lo.z() + hi.z()) / 2;
    // Far-off or non-finite boxes could not be turned into a cell index.
    const btScalar limit = kCellSize * kMaxCellsPerSide * 64;
    return halfX <= kMaxFiledHalfSize && halfZ <= kMaxFiledHalfSize && std::fabs(cx) < limit &&
           std::fabs(cz) < limit;
}

void GridBroadphase::CellOf(const btVector3& lo, const btVector3& hi, int& cx, int& cz) const {
    cx = static_cast<int>(std::floor((lo.x() + hi.x()) / 2 / kCellSize));
    cz = static_cast<int>(std::floor((lo.z() + hi.z()) / 2 / kCellSize));
}

void GridBroadphase::GrowGrid(int cx, int cz) {
    int x0 = _originX, z0 = _originZ, x1 = _originX + _width, z1 = _originZ + _depth;
    if (_width == 0) {
        x0 = cx - kGrowSlack;
        z0 = cz - kGrowSlack;
        x1 = cx + kGrowSlack + 1;
        z1 = cz + kGrowSlack + 1;
    } else {
        x0 = std::min(x0, cx - kGrowSlack);
        z0 = std::min(z0, cz - kGrowSlack);
        x1 = std::max(x1, cx + kGrowSlack + 1);
        z1 = std::max(z1, cz + kGrowSlack + 1);
    }
    std::vector<std::vector<Filed>> cells(static_cast<size_t>(x1 - x0) * (z1 - z0));
    for (int x = 0; x < _width; ++x) {
        for (int z = 0; z < _depth; ++z) {
            const int to = (_originX + x - x0) * (z1 - z0) + (_originZ + z - z0);
            cells[to] = std::move(_cells[x * _depth + z]);
            for (Filed& f : cells[to]) {
                f.P->Cell = to;
            }
        }
    }
    _cells = std::move(cells);
    _originX = x0;
    _originZ = z0;
    _width = x1 - x0;
    _depth = z1 - z0;
}

void GridBroadphase::File(Proxy& p) {
    int cx = 0, cz = 0;
    CellOf(p.m_aabbMin, p.m_aabbMax, cx, cz);
    const bool inside =
        cx >= _originX && cx < _originX + _width && cz >= _originZ && cz < _originZ + _depth;
    if (!inside && _filed == 0) {
        // Nothing is filed (the last world's ground is gone): the grid starts over here.
        _cells.clear();
        _width = _depth = 0;
        _maxHalfX = _maxHalfZ = 0;
    }
    if (!inside) {
        const int x0 = std::min(_width == 0 ? cx : _originX, cx - kGrowSlack);
        const int x1 = std::max(_width == 0 ? cx : _originX + _width, cx + kGrowSlack + 1);
        const int z0 = std::min(_depth == 0 ? cz : _originZ, cz - kGrowSlack);
        const int z1 = std::max(_depth == 0 ? cz : _originZ + _depth, cz + kGrowSlack + 1);
        if (x1 - x0 > kMaxCellsPerSide || z1 - z0 > kMaxCellsPerSide ||
            static_cast<long long>(x1 - x0) * (z1 - z0) > kMaxCells) {
            if (!_warnedSpread) {
                _warnedSpread = true;
                Log().warn(
                    "physics: still bodies spread wider than the broadphase grid; those "
                    "beyond it are tried against every moving body");
            }
            Loosen(p);
            return;
        }
        GrowGrid(cx, cz);
    }
    p.Where = Home::Grid;
    p.Cell = (cx - _originX) * _depth + (cz - _originZ);
    std::vector<Filed>& cell = _cells[p.Cell];
    p.IndexInCell = static_cast<int>(cell.size());
    cell.push_back({p.m_aabbMin, p.m_aabbMax, &p});
    ++_filed;
    _maxHalfX = std::max(_maxHalfX, (p.m_aabbMax.x() - p.m_aabbMin.x()) / 2);
    _maxHalfZ = std::max(_maxHalfZ, (p.m_aabbMax.z() - p.m_aabbMin.z()) / 2);
}

void GridBroadphase::Loosen(Proxy& p) {
    p.Where = Home::Loose;
    p.Cell = -1;
    p.IndexInCell = static_cast<int>(_loose.size());
    _loose.push_back({p.m_aabbMin, p.m_aabbMax, &p});
}

void GridBroadphase::Unfile(Proxy& p) {
    if (p.Where == Home::Grid) {
        --_filed;
    }
    std::vector<Filed>& list = p.Where == Home::Grid ? _cells[p.Cell] : _loose;
    list[p.IndexInCell] = list.back();
    list[p.IndexInCell].P->IndexInCell = p.IndexInCell;
    list.pop_back();
    p.Cell = p.IndexInCell = -1;
}

template <class Fn>
void GridBroadphase::ForCells(const btVector3& lo, const btVector3& hi, Fn&& fn) {
    if (_width == 0) {
        return;
    }
    const btScalar padX = _maxHalfX + kFileSlack, padZ = _maxHalfZ + kFileSlack;
    // Clamped as floats first: a query far outside the window must not overflow an int.
    const auto cellRange = [](btScalar a, btScalar b, int origin, int size, int& from, int& to) {
        const btScalar first = std::floor(a / kCellSize) - btScalar(origin);
        const btScalar last = std::floor(b / kCellSize) - btScalar(origin);
        if (!(last >= 0) || !(first < btScalar(size))) {
            return false;
        }
        from = first < 0 ? 0 : static_cast<int>(first);
        to = last >= btScalar(size - 1) ? size - 1 : static_cast<int>(last);
        return true;
    };
    int x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    if (!cellRange(lo.x() - padX, hi.x() + padX, _originX, _width, x0, x1) ||
        !cellRange(lo.z() - padZ, hi.z() + padZ, _originZ, _depth, z0, z1)) {
        return;
    }
    for (int x = x0; x <= x1; ++x) {
        for (int z = z0; z <= z1; ++z) {
            for (Filed& f : _cells[x * _depth + z]) {
                fn(f);
            }
        }
    }
}

btBroadphaseProxy* GridBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                               int /*shapeType*/, void* userPtr,
                                               int collisionFilterGroup, int collisionFilterMask,
                                               btDispatcher* /*dispatcher*/) {
    Proxy* p = nullptr;
    if (!_free.empty()) {
        p = _free.back();
        _free.pop_back();
        *p = Proxy{};
    } else {
        p = &_pool.emplace_back();
    }
    p->m_clientObject = userPtr;
    p->m_collisionFilterGroup = collisionFilterGroup;
    p->m_collisionFilterMask = collisionFilterMask;
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    p->m_uniqueId = _nextUid++;
    p->Still = (collisionFilterGroup & btBroadphaseProxy::StaticFilter) != 0;
    if (p->Still && FitsGrid(aabbMin, aabbMax)) {
        File(*p);
    } else {
        Loosen(*p);
    }
    p->Dirty = true;
    _dirty.push_back(p);
    return p;
}

void GridBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto* p = static_cast<Proxy*>(proxy);
    _pairs.removeOverlappingPairsContainingProxy(p, dispatcher);
    Unfile(*p);
    if (p->Dirty) {
        _dirty.erase(std::find(_dirty.begin(), _dirty.end(), p));
    }
    p->m_clientObject = nullptr;
    _free.push_back(p);
}

void GridBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin,
                             const btVector3& aabbMax, btDispatcher* /*dispatcher*/) {
    auto* p = static_cast<Proxy*>(proxy);
    if (p->m_aabbMin == aabbMin && p->m_aabbMax == aabbMax) {
        return;  // a body at rest: its pairs cannot change
    }
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    if (p->Still) {
        int cx = 0, cz = 0;
        CellOf(aabbMin, aabbMax, cx, cz);
        const bool fits = FitsGrid(aabbMin, aabbMax);
        const bool sameCell = p->Where == Home::Grid && fits &&
                              p->Cell == (cx - _originX) * _depth + (cz - _originZ) &&
                              cx >= _originX && cx < _originX + _width && cz >= _originZ &&
                              cz < _originZ + _depth;
        if (sameCell) {
            Filed& f = _cells[p->Cell][p->IndexInCell];
            f.Min = aabbMin;
            f.Max = aabbMax;
            _maxHalfX = std::max(_maxHalfX, (aabbMax.x() - aabbMin.x()) / 2);
            _maxHalfZ = std::max(_maxHalfZ, (aabbMax.z() - aabbMin.z()) / 2);
        } else {
            Unfile(*p);
            if (fits) {
                File(*p);
            } else {
                Loosen(*p);
            }
        }
    } else {
        Filed& f = _loose[p->IndexInCell];
        f.Min = aabbMin;
        f.Max = aabbMax;
    }
    if (!p->Dirty) {
        p->Dirty = true;
        _dirty.push_back(p);
    }
}

void GridBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin,
                             btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void GridBroadphase::AddIfNew(Proxy& changed, const Filed& other) {
    Proxy& b = *other.P;
    if ((changed.Still && b.Still) || &b == &changed) {
        return;
    }
    if (changed.HadBox && b.HadBox &&
        BoxesOverlap(changed.PrevMin, changed.PrevMax, b.PrevMin, b.PrevMax)) {
        return;  // overlapped at the last update, so the pair is already there
    }
    _pairs.addOverlappingPair(&changed, &b);
}

void GridBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    if (_dirty.empty()) {
        return;
    }
    // Pairs whose boxes came apart end. Removal moves the last pair into the freed place,
    // which walking down from the end has already looked at.
    btBroadphasePairArray& pairs = _pairs.getOverlappingPairArray();
    for (int i = pairs.size() - 1; i >= 0; --i) {
        auto* a = static_cast<Proxy*>(pairs[i].m_pProxy0);
        auto* b = static_cast<Proxy*>(pairs[i].m_pProxy1);
        if ((a->Dirty || b->Dirty) &&
            !BoxesOverlap(a->m_aabbMin, a->m_aabbMax, b->m_aabbMin, b->m_aabbMax)) {
            _pairs.removeOverlappingPair(a, b, dispatcher);
        }
    }
    // New pairs, each looked for once: a changed moving proxy searches the grid and the loose
    // list; a changed filed proxy is found by the changed moving ones through the grid and
    // itself searches only the unchanged loose ones; two changed loose ones meet once, from
    // the one with the larger id.
    for (Proxy* d : _dirty) {
        // The entries' copies of the boxes answer most candidates without reaching them.
        const btVector3 lo = d->m_aabbMin, hi = d->m_aabbMax;
        if (!d->Still) {
            ForCells(lo, hi, [&](Filed& f) {
                if (BoxesOverlap(lo, hi, f.Min, f.Max)) {
                    AddIfNew(*d, f);
                }
            });
        }
        for (const Filed& l : _loose) {
            if (!BoxesOverlap(lo, hi, l.Min, l.Max)) {
                continue;
            }
            if (l.P->Dirty && (d->Where == Home::Grid || l.P->m_uniqueId < d->m_uniqueId)) {
                continue;
            }
            AddIfNew(*d, l);
        }
    }
    for (Proxy* d : _dirty) {
        d->PrevMin = d->m_aabbMin;
        d->PrevMax = d->m_aabbMax;
        d->HadBox = true;
        d->Dirty = false;
    }
    _dirty.clear();
}

void GridBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                              btBroadphaseAabbCallback& callback) {
    ForCells(aabbMin, aabbMax, [&](Filed& f) {
        if (BoxesOverlap(f.Min, f.Max, aabbMin, aabbMax)) {
            callback.process(f.P);
        }
    });
    for (const Filed& l : _loose) {
        if (BoxesOverlap(l.Min, l.Max, aabbMin, aabbMax)) {
            callback.process(l.P);
        }
    }
}

void GridBroadphase::MovingAabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                    btBroadphaseAabbCallback& callback) {
    // Still proxies are all in the static group, and those too large for a cell are the only
    // ones in the loose list.
    for (const Filed& l : _loose) {
        if (!l.P->Still && BoxesOverlap(l.Min, l.Max, aabbMin, aabbMax)) {
            callback.process(l.P);
        }
    }
}

void GridBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                             btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                             const btVector3& aabbMax) {
    // A swept box (aabbMin/aabbMax around the ray) meets a proxy whose box, shrunk by the
    // sweep's, the ray itself crosses.
    const auto crosses = [&](const btVector3& lo, const btVector3& hi) {
        const btVector3 bounds[2] = {lo - aabbMax, hi - aabbMin};
        btScalar tmin = 1;
        return btRayAabb2(rayFrom, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, bounds,
                          tmin, 0, rayCallback.m_lambda_max);
    };
    btVector3 lo = rayFrom, hi = rayFrom;
    lo.setMin(rayTo);
    hi.setMax(rayTo);
    ForCells(lo + aabbMin, hi + aabbMax, [&](Filed& f) {
        if (crosses(f.Min, f.Max)) {
            rayCallback.process(f.P);
        }
    });
    for (const Filed& l : _loose) {
        if (crosses(l.Min, l.Max)) {
            rayCallback.process(l.P);
        }
    }
}

void GridBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin.setValue(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    aabbMax.setValue(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
}

}  // namespace engine::physics_detail
