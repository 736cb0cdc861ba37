// Block outline carving and mesh data: difference, thinning, top face, walls, seam covers.
#include "game/battle/world/BlockGeometry.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/Log.h"
#include "game/battle/world/Triangulate.h"

namespace game {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

void Merge(SideCover& cover) {
    if (cover.size() < 2) {
        return;
    }
    std::sort(cover.begin(), cover.end());
    size_t out = 0;
    for (size_t i = 1; i < cover.size(); ++i) {
        if (cover[i].first <= cover[out].second) {
            cover[out].second = std::max(cover[out].second, cover[i].second);
        } else {
            cover[++out] = cover[i];
        }
    }
    cover.resize(out + 1);
}

float ToWorld(double units) {
    return static_cast<float>(units / VectorEx::Float2Int64);
}

}  // namespace

void BlockGeometry::Init(const BlockSetup& setup, const PolygonList& born) {
    _setup = setup;
    XIdx = setup.XIdx;
    ZIdx = setup.ZIdx;
    const int64_t s = setup.BlockSizeScaled;
    _size = s;
    _minX = s * setup.XIdx;
    _minZ = s * setup.ZIdx;
    // Sides on the slab's outer edge are pushed outward so they count as carved edges and
    // get walls; sides shared with a neighbour stay exact so seams are never thinned.
    _simplify.Epsilon = setup.Epsilon;
    _simplify.CurrentLowerPoint.X = setup.XIdx == 0 ? -s : _minX;
    _simplify.CurrentLowerPoint.Y = setup.ZIdx == 0 ? -s : _minZ;
    _simplify.CurrentUpperPoint.X = setup.XIdx + 1 == setup.XCnt ? s * (setup.XCnt + 1) : _minX + s;
    _simplify.CurrentUpperPoint.Y = setup.ZIdx + 1 == setup.ZCnt ? s * (setup.ZCnt + 1) : _minZ + s;
    _bornPolygons = born;
    _polygons = born;
    _isWaitingFill = false;
    CurHoleOwnerPId = -1;
    UpdateBoundsBox();
    _outlineDirty = true;
    _meshDirty = true;
}

int BlockGeometry::SideOfEdge(const IntPoint& a, const IntPoint& b) const {
    const int64_t x1 = _minX + _size;
    const int64_t z1 = _minZ + _size;
    if (a.X == b.X && (a.X == _minX || a.X == x1) && a.Y != b.Y) {
        return a.X == _minX ? 0 : 1;
    }
    if (a.Y == b.Y && (a.Y == _minZ || a.Y == z1) && a.X != b.X) {
        return a.Y == _minZ ? 2 : 3;
    }
    return -1;
}

std::pair<int64_t, int64_t> BlockGeometry::SpanAlongSide(int side, const IntPoint& a,
                                                         const IntPoint& b) {
    const bool alongZ = side < 2;
    const int64_t from = alongZ ? a.Y : a.X;
    const int64_t to = alongZ ? b.Y : b.X;
    return {std::min(from, to), std::max(from, to)};
}

void BlockGeometry::UpdateBoundsBox() {
    if (_polygons.empty()) {
        _box = {0, 0, 0, 0};
        return;
    }
    _box = BoundingBox(_polygons);
}

BlockGeometry::CarveOutcome BlockGeometry::Carve(const Polygon& clip,
                                                 const ClipperLib::IntRect& clipBox,
                                                 ClipperLib::Clipper& clipper,
                                                 const ConvexClip* convex, PolygonList* previous) {
    // The clipper has no early-out; boxes that only touch cannot remove any area either.
    if (_polygons.empty() || clipBox.right <= _box.left || clipBox.left >= _box.right ||
        clipBox.bottom <= _box.top || clipBox.top >= _box.bottom) {
        return CarveOutcome::Missed;
    }
    // Most shapes of a moving digger pass over ground the previous one already took, or
    // swallow whole blocks: both answers are exact without the clipper. An untouched outline
    // is kept as it is, where the clipper might have handed back the same region re-ordered.
    if (convex != nullptr) {
        switch (convex->Against(_polygons, _box)) {
            case ConvexClip::Relation::Apart:
                return CarveOutcome::Missed;
            case ConvexClip::Relation::Covers:
                if (previous != nullptr) {
                    previous->swap(_polygons);
                }
                _polygons.clear();
                UpdateBoundsBox();
                _outlineDirty = true;
                _meshDirty = true;
                return CarveOutcome::Changed;
            case ConvexClip::Relation::Overlaps:
                break;
        }
    }
    PolygonList result;
    bool ok = false;
    try {
        clipper.Clear();
        clipper.AddPaths(_polygons, ClipperLib::ptSubject, true);
        if (convex != nullptr) {
            convex->TrimToRows(_box, _scratchClip);
            clipper.AddPath(_scratchClip, ClipperLib::ptClip, true);
        } else {
            clipper.AddPath(clip, ClipperLib::ptClip, true);
        }
        ok = clipper.Execute(ClipperLib::ctDifference, result, ClipperLib::pftNonZero,
                             ClipperLib::pftNonZero);
    } catch (const std::exception& e) {
        engine::Log().error("block ({}, {}): polygon difference threw: {}", XIdx, ZIdx, e.what());
        ok = false;
    }
    clipper.Clear();
    if (!ok) {
        // An empty result here would wipe the block; keep the ground it had.
        engine::Log().error("block ({}, {}): polygon difference failed, outline kept", XIdx, ZIdx);
        return CarveOutcome::Failed;
    }
    if (result == _polygons) {
        return CarveOutcome::Missed;
    }
    if (previous != nullptr) {
        previous->swap(_polygons);
    }
    _polygons = std::move(result);
    UpdateBoundsBox();
    _outlineDirty = true;
    _meshDirty = true;
    return CarveOutcome::Changed;
}

void BlockGeometry::TakeCarved(const PolygonList& after) {
    _polygons = after;
    UpdateBoundsBox();
    _outlineDirty = true;
    _meshDirty = true;
}

void BlockGeometry::Refill() {
    CurHoleOwnerPId = -1;
    if (_polygons != _bornPolygons) {
        _polygons = _bornPolygons;
        UpdateBoundsBox();
        _outlineDirty = true;
        _meshDirty = true;
    }
}

bool BlockGeometry::BeginCarveCycle() {
    if (_isWaitingFill) {
        return false;
    }
    _isWaitingFill = true;
    return true;
}

int BlockGeometry::RebuildOutline() {
    if (_keepRebuildInput) {
        _rebuildInput = _polygons;
    }
    _chainCount = 0;
    if (_polygons.size() == 1) {
        // The common case: one outline, thinned where it lies, buffers reused.
        if (!_simplify.ThinInPlace(_polygons[0])) {
            _polygons.clear();
        }
    } else if (!_polygons.empty()) {
        PolygonList kept;
        kept.reserve(_polygons.size());
        // Several outlines (islands, holes): thinning one must not make it cross another, or
        // the top face would cover a hole's edge. Such an outline keeps its carved shape.
        std::vector<const Polygon*> sources;
        for (const Polygon& poly : _polygons) {
            Polygon out = poly;
            if (_simplify.ThinInPlace(out)) {
                kept.push_back(std::move(out));
                sources.push_back(&poly);
            }
        }
        for (bool reverted = true; reverted;) {
            reverted = false;
            for (size_t a = 0; a < kept.size(); ++a) {
                if (kept[a].size() == sources[a]->size()) {
                    continue;  // not thinned
                }
                for (size_t b = 0; b < kept.size(); ++b) {
                    if (a != b && PolygonsTouch(kept[a], kept[b])) {
                        kept[a] = *sources[a];
                        reverted = true;
                        break;
                    }
                }
            }
        }
        // A hole whose outer outline was dropped as a sliver would stand alone: no ground
        // around it, so no walls and no face either.
        std::erase_if(kept, [&kept](const Polygon& hole) {
            if (SignedArea2(hole) >= 0) {
                return false;
            }
            for (const Polygon& outer : kept) {
                if (SignedArea2(outer) > 0 && ClipperLib::PointInPolygon(hole[0], outer) != 0) {
                    return false;
                }
            }
            return true;
        });
        _polygons = std::move(kept);
    }
    _chainsStale = true;
    if (!_deferChains) {
        BuildChains();
    }
    UpdateBoundsBox();

    // Computed into the buffers two rebuilds old, which then rotate: no allocation once warm.
    std::array<SideCover, 4>& cover = _scratchCover;
    for (SideCover& c : cover) {
        c.clear();
    }
    for (const Polygon& poly : _polygons) {
        const size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            const IntPoint& a = poly[i];
            const IntPoint& b = poly[(i + 1) % n];
            const int side = SideOfEdge(a, b);
            if (side >= 0) {
                const auto [lo, hi] = SpanAlongSide(side, a, b);
                cover[side].emplace_back(lo, hi);
            }
        }
    }
    int changed = 0;
    for (int s = 0; s < 4; ++s) {
        Merge(cover[s]);
        if (cover[s] != _cover[s]) {
            changed |= 1 << s;
        }
        _previousCover[s].swap(_cover[s]);
        _cover[s].swap(cover[s]);
    }
    _outlineDirty = false;
    _topDirty = true;
    _meshDirty = true;
    return changed;
}

void BlockGeometry::BuildChains() {
    // Slots are reused, so chain buffers survive between rebuilds.
    _chainCount = 0;
    for (const Polygon& poly : _polygons) {
        _simplify.AppendChains(poly, _chains, _chainCount);
    }
    _chainsStale = false;
}

int BlockGeometry::TakeOutline(const BlockGeometry& twin) {
    if (_keepRebuildInput) {
        _rebuildInput = _polygons;
    }
    // Copy-assignments reuse this block's buffers.
    _polygons = twin._polygons;
    _box = twin._box;
    if (_deferChains || twin._chainsStale) {
        _chainCount = 0;
        _chainsStale = true;
    } else {
        if (_chains.size() < twin._chainCount) {
            _chains.resize(twin._chainCount);
        }
        for (size_t c = 0; c < twin._chainCount; ++c) {
            _chains[c] = twin._chains[c];
        }
        _chainCount = twin._chainCount;
        _chainsStale = false;
    }
    int changed = 0;
    for (int s = 0; s < 4; ++s) {
        if (twin._cover[s] != _cover[s]) {
            changed |= 1 << s;
        }
        _previousCover[s].swap(_cover[s]);
        _cover[s] = twin._cover[s];
    }
    _outlineDirty = false;
    _topDirty = true;
    _meshDirty = true;
    return changed;
}

bool BlockGeometry::SideWallsChange(BlockSide side, const SideCover& before,
                                    const SideCover& after) const {
    // Both covers clipped to one stretch of this block's ground, zero-length pieces dropped:
    // the walls there are the stretch minus the clipped cover, so equal clips mean equal walls.
    auto clipped = [](const SideCover& cover, int64_t lo, int64_t hi, size_t& k,
                      std::pair<int64_t, int64_t>& piece) {
        for (; k < cover.size(); ++k) {
            const int64_t a = std::max(lo, cover[k].first);
            const int64_t b = std::min(hi, cover[k].second);
            if (cover[k].first >= hi) {
                break;
            }
            if (a < b) {
                piece = {a, b};
                ++k;
                return true;
            }
        }
        return false;
    };
    for (const auto& [lo, hi] : _cover[static_cast<int>(side)]) {
        size_t i = 0;
        size_t j = 0;
        std::pair<int64_t, int64_t> p;
        std::pair<int64_t, int64_t> q;
        while (true) {
            const bool hasP = clipped(before, lo, hi, i, p);
            const bool hasQ = clipped(after, lo, hi, j, q);
            if (hasP != hasQ || (hasP && p != q)) {
                return true;
            }
            if (!hasP) {
                break;
            }
        }
    }
    return false;
}

void BlockGeometry::BuildTop() {
    _topVertices.clear();
    _topTriangles.clear();
    bool hasHole = false;
    for (const Polygon& poly : _polygons) {
        if (SignedArea2(poly) < 0) {
            hasHole = true;
            break;
        }
    }
    // Work in integer units held as doubles: orientation tests on them are exact.
    _scratchPoints.clear();
    _scratchTriangles.clear();
    if (!hasHole) {
        for (const Polygon& poly : _polygons) {
            // Reversed so outer outlines run clockwise, which the ear clipper expects.
            const int begin = static_cast<int>(_scratchPoints.size());
            for (auto it = poly.rbegin(); it != poly.rend(); ++it) {
                _scratchPoints.emplace_back(static_cast<double>(it->X), static_cast<double>(it->Y));
            }
            const int end = static_cast<int>(_scratchPoints.size());
            const size_t mark = _scratchTriangles.size();
            if (!Triangulate::EarClip(_scratchPoints, begin, end, _scratchTriangles)) {
                _scratchTriangles.resize(mark);
                std::vector<glm::dvec2> outline(_scratchPoints.begin() + begin,
                                                _scratchPoints.begin() + end);
                Triangulate::Sweep({std::span<const glm::dvec2>(outline)}, _scratchPoints,
                                   _scratchTriangles);
            }
        }
    } else {
        // A hole that does not reach a side must open the top face: cover the ground between
        // the outer outlines and their holes in one sweep.
        std::vector<std::vector<glm::dvec2>> rings;
        rings.reserve(_polygons.size());
        for (const Polygon& poly : _polygons) {
            auto& ring = rings.emplace_back();
            ring.reserve(poly.size());
            for (const IntPoint& p : poly) {
                ring.emplace_back(static_cast<double>(p.X), static_cast<double>(p.Y));
            }
        }
        std::vector<std::span<const glm::dvec2>> spans(rings.begin(), rings.end());
        Triangulate::Sweep(spans, _scratchPoints, _scratchTriangles, SweepFill::Positive);
    }
    _topVertices.reserve(_scratchPoints.size());
    for (const glm::dvec2& p : _scratchPoints) {
        _topVertices.emplace_back(ToWorld(p.x), 0.0f, ToWorld(p.y));
    }
    _topTriangles.swap(_scratchTriangles);
    _topDirty = false;
}

void BlockGeometry::AddWall(glm::vec2 p, glm::vec2 q) {
    const float depth = _setup.Depth;
    const int j = static_cast<int>(_mesh.Vertices.size());
    _mesh.Vertices.push_back({p.x, 0.0f, p.y});
    _mesh.Vertices.push_back({p.x, -depth, p.y});
    _mesh.Vertices.push_back({q.x, 0.0f, q.y});
    _mesh.Vertices.push_back({q.x, -depth, q.y});
    // The ground lies left of p→q, so the wall faces right, into the hole.
    glm::vec3 n{q.y - p.y, 0.0f, -(q.x - p.x)};
    const float len = std::sqrt(n.x * n.x + n.z * n.z);
    if (len > 0) {
        n /= len;
    }
    _mesh.Normals.resize(_mesh.Normals.size() + 4, n);
    const glm::vec2 bottom = _setup.IsSurface ? glm::vec2(0.0f) : glm::vec2(0.0f, 1.0f);
    _mesh.Uvs.push_back(glm::vec2(0.0f));
    _mesh.Uvs.push_back(bottom);
    _mesh.Uvs.push_back(glm::vec2(0.0f));
    _mesh.Uvs.push_back(bottom);
    for (const int k : {j, j + 2, j + 1, j + 2, j + 3, j + 1}) {
        _mesh.Triangles.push_back(k);
    }
    ++_mesh.WallCount;
}

void BlockGeometry::RebuildMesh(const std::array<const SideCover*, 4>& neighbours) {
    if (_outlineDirty) {
        RebuildOutline();
    }
    if (_topDirty) {
        BuildTop();
    }
    _mesh.Vertices.assign(_topVertices.begin(), _topVertices.end());
    _mesh.Normals.assign(_topVertices.size(), kUp);
    _mesh.Uvs.clear();
    for (size_t j = 0; j < _topVertices.size(); ++j) {
        if (_setup.IsSurface) {
            _mesh.Uvs.emplace_back(_topVertices[j].x / _setup.TerrainWidth,
                                   _topVertices[j].z / _setup.TerrainHeight);
        } else {
            _mesh.Uvs.push_back((j % 2 == 1) ? glm::vec2(1.0f) : glm::vec2(0.0f));
        }
    }
    _mesh.Triangles.assign(_topTriangles.begin(), _topTriangles.end());
    _mesh.TopIndexCount = static_cast<int>(_topTriangles.size());
    _mesh.WallCount = 0;

    if (_chainsStale) {
        BuildChains();
    }
    for (size_t c = 0; c < _chainCount; ++c) {
        const EdgeChain& chain = _chains[c];
        for (size_t k = 0; k + 1 < chain.size(); ++k) {
            AddWall(chain[k], chain[k + 1]);
        }
    }

    // Shared sides: blocks refill at different times, so wherever this block's ground meets
    // a side the neighbour has no ground on, the wall belongs to this block.
    for (const Polygon& poly : _polygons) {
        const size_t n = poly.size();
        for (size_t i = 0; i < n; ++i) {
            const IntPoint& a = poly[i];
            const IntPoint& b = poly[(i + 1) % n];
            const int side = SideOfEdge(a, b);
            if (side < 0 || neighbours[side] == nullptr) {
                continue;
            }
            const auto [lo, hi] = SpanAlongSide(side, a, b);
            // Uncovered pieces of [lo, hi], in increasing order.
            std::vector<std::pair<int64_t, int64_t>>& pieces = _scratchPieces;
            pieces.clear();
            int64_t cursor = lo;
            for (const auto& [c0, c1] : *neighbours[side]) {
                if (c1 <= cursor) {
                    continue;
                }
                if (c0 >= hi) {
                    break;
                }
                if (c0 > cursor) {
                    pieces.emplace_back(cursor, c0);
                }
                cursor = std::max(cursor, c1);
                if (cursor >= hi) {
                    break;
                }
            }
            if (cursor < hi) {
                pieces.emplace_back(cursor, hi);
            }
            const bool alongZ = side < 2;
            const bool increasing = alongZ ? b.Y > a.Y : b.X > a.X;
            auto point = [&](int64_t t) {
                return alongZ ? VectorEx::ToVector2f(IntPoint(a.X, t))
                              : VectorEx::ToVector2f(IntPoint(t, a.Y));
            };
            if (increasing) {
                for (const auto& [u, v] : pieces) {
                    AddWall(point(u), point(v));
                }
            } else {
                for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
                    AddWall(point(it->second), point(it->first));
                }
            }
        }
    }
    _meshDirty = false;
}

}  // namespace game
