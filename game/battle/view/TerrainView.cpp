// Terrain view: chunk meshes from the blocks' mesh data, strata colours, the rim texture, the
// floor under the holes and the slab's underside.
#include "game/battle/view/TerrainView.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "game/battle/view/ViewNoise.h"
#include "game/battle/world/DBlock.h"
#include "game/battle/world/DTerrain.h"
#include "game/battle/world/MapRoot.h"

namespace game {

namespace {

using engine::render::MeshData;
using engine::render::Vertex;

// Lighter at the rim, a little darker in the middle: the grid reads without drawn lines.
engine::render::TextureHandle MakeTile(float rimLight) {
    constexpr int kSize = 32;
    std::vector<std::uint8_t> pixels(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Distance in texels from this texel's centre to the nearest border, turned into a
            // smooth 0 to 1 ramp that is full at 2.5 texels. With rimLight 0.2 the outermost texel
            // has d = 0.5, t = 0.2, inside = 0.104 and becomes 250; from the third texel inward
            // the value is 204.
            const float d = std::min({x + 0.5f, kSize - x - 0.5f, y + 0.5f, kSize - y - 0.5f});
            const float t = std::clamp(d / 2.5f, 0.0f, 1.0f);
            const float inside = t * t * (3.0f - 2.0f * t);
            const float v = 1.0f - rimLight * inside;
            // The clamp keeps a rimLight above 1 or below 0 from wrapping round in the byte.
            const auto byte =
                static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            std::uint8_t* p = &pixels[(y * kSize + x) * 4];
            p[0] = p[1] = p[2] = byte;
            p[3] = 255;
        }
    }
    engine::render::TextureOptions options;
    // Top faces use block units as texture coordinates, which run far past 1, so the tile has to
    // repeat once per block.
    options.Repeat = true;
    options.Mipmaps = true;
    return std::make_shared<engine::render::TextureResource>(kSize, kSize, std::move(pixels),
                                                             options);
}

Vertex MakeVertex(glm::vec3 p, glm::vec3 n, glm::vec4 c, glm::vec2 uv) {
    Vertex v;
    v.Position = p;
    v.Normal = n;
    v.Color = c;
    v.Uv = uv;
    return v;
}

// Even-odd point test over every outline of a block (holes are outlines too).
bool InsideOutlines(const PolygonList& polygons, glm::dvec2 p) {
    // Casts a ray from p toward +x and flips the answer at every edge it crosses. A point in a
    // hole crosses the outer outline and the hole's outline once each, so it ends up outside.
    bool inside = false;
    for (const Polygon& poly : polygons) {
        const std::size_t n = poly.size();
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const double xi = static_cast<double>(poly[i].X), yi = static_cast<double>(poly[i].Y);
            const double xj = static_cast<double>(poly[j].X), yj = static_cast<double>(poly[j].Y);
            // Comparing both ends with the same strict test counts a corner shared by two edges
            // once, and drops horizontal edges, so yj - yi is not zero in the division.
            if ((yi > p.y) != (yj > p.y) && p.x < (xj - xi) * (p.y - yi) / (yj - yi) + xi) {
                inside = !inside;
            }
        }
    }
    return inside;
}

// Area of a block's top face (its first TopIndexCount indices), in the ground plane.
float TopArea(const BlockMesh& m) {
    float area = 0.0f;
    for (int i = 0; i + 2 < m.TopIndexCount; i += 3) {
        const glm::vec3 a = m.Vertices[static_cast<std::size_t>(m.Triangles[i])];
        const glm::vec3 b = m.Vertices[static_cast<std::size_t>(m.Triangles[i + 1])];
        const glm::vec3 c = m.Vertices[static_cast<std::size_t>(m.Triangles[i + 2])];
        // Half the cross product in x and z. The absolute value makes the winding irrelevant, so
        // an uncarved square split into two triangles adds up to BlockSize squared.
        area += std::abs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) * 0.5f;
    }
    return area;
}

// Corners must be given in order around the quad, either way round. The winding is chosen so the
// front turns toward a's normal, which means callers need to give all four corners a normal on the
// same side of the face.
void AddQuad(MeshData& data, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
    const auto base = static_cast<std::uint32_t>(data.Vertices.size());
    data.Vertices.insert(data.Vertices.end(), {a, b, c, d});
    const glm::vec3 face = glm::cross(b.Position - a.Position, c.Position - a.Position);
    if (glm::dot(face, a.Normal) >= 0.0f) {
        data.Indices.insert(data.Indices.end(),
                            {base, base + 1, base + 2, base, base + 2, base + 3});
    } else {
        data.Indices.insert(data.Indices.end(),
                            {base, base + 2, base + 1, base, base + 3, base + 2});
    }
}

}  // namespace

// Throws away the old chunks and lays out new ones without building any geometry; Collect fills
// each chunk when it first comes into view. The upper layer has to be added first: RebuildChunk
// looks for it at the front of _layers, while BuildUnderside and Collect take the lower one from
// the back.
void TerrainView::Bind(MapRoot& map, const MapLook& look, float floorY) {
    _map = &map;
    _look = look;
    _floorY = floorY;
    _layers.clear();
    DTerrain* top = map.TopLayer.Get();
    DTerrain* mid = map.MidLayer.Get();
    auto addLayer = [&](DTerrain* terrain, bool upper) {
        if (terrain == nullptr) {
            return;
        }
        Layer layer;
        layer.Terrain = terrain;
        layer.Upper = upper;
        layer.DrawTop = upper || top == nullptr;
        const float lift = terrain->GetTransform().LocalPosition().y;
        if (!upper && top != nullptr) {
            // Under the upper layer's band, so the two never draw the same surface.
            const float band = top->Depth - top->GetTransform().LocalPosition().y + lift;
            // The upper layer's bottom, expressed in the lower layer's own space. With an upper
            // depth of 0.3 at height 0 and the lower layer at -0.1, band is 0.2 and the lower
            // walls start at -0.2, which is -0.3 in the space both share.
            layer.WallTop = -band;
        }
        // floorY is in the space of the layers' parent, so the layer's own height is taken off;
        // the wall also stops at the layer's depth if the floor lies deeper.
        layer.WallBottom = upper ? -terrain->Depth : std::max(floorY - lift, -terrain->Depth);
        // The slab's own edge ends where the rock under it begins, at the holes' floor, so an
        // edge block carved open shows rock below its floor, not sky.
        layer.OuterBottom = upper ? -terrain->Depth : layer.WallBottom;
        // Rounded up so leftover blocks get a chunk: 20 blocks give 3 chunks, the last one cut
        // down to blocks 16 to 19 by the min below.
        const int cx = (terrain->XCnt + kChunkBlocks - 1) / kChunkBlocks;
        const int cz = (terrain->ZCnt + kChunkBlocks - 1) / kChunkBlocks;
        for (int j = 0; j < cz; ++j) {
            for (int i = 0; i < cx; ++i) {
                Chunk c;
                c.X0 = i * kChunkBlocks;
                c.Z0 = j * kChunkBlocks;
                c.X1 = std::min(c.X0 + kChunkBlocks, terrain->XCnt);
                c.Z1 = std::min(c.Z0 + kChunkBlocks, terrain->ZCnt);
                const float bs = terrain->BlockSize;
                // This box is used both for culling and as the mesh's bounds. It spans the full
                // depth whatever is carved, so it stays valid through rebuilds.
                c.Min = {c.X0 * bs, -terrain->Depth, c.Z0 * bs};
                c.Max = {c.X1 * bs, 0.01f, c.Z1 * bs};
                // One entry per block, row by row along x and then z. ChunkChanged and
                // RebuildChunk step their k in this same order and must keep doing so.
                c.Versions.assign(static_cast<std::size_t>((c.X1 - c.X0) * (c.Z1 - c.Z0)), -1);
                c.Mesh = engine::render::MakeMesh({}, engine::render::MeshUsage::Dynamic);
                layer.Chunks.push_back(std::move(c));
            }
        }
        _layers.push_back(std::move(layer));
    };
    addLayer(top, true);
    addLayer(mid, false);
    _tile = MakeTile(look.RimLight);
    _groundMat = engine::render::Material{};
    BuildUnderside();
}

int TerrainView::ChunkCount() const {
    int n = 0;
    for (const Layer& l : _layers) {
        n += static_cast<int>(l.Chunks.size());
    }
    return n;
}

// Compares each block's current mesh version with the one last built in. The terrain handle must
// be alive, which Collect checks beforehand.
bool TerrainView::ChunkChanged(const Layer& layer, const Chunk& chunk) const {
    const DTerrain& t = *layer.Terrain.Get();
    std::size_t k = 0;
    for (int z = chunk.Z0; z < chunk.Z1; ++z) {
        for (int x = chunk.X0; x < chunk.X1; ++x, ++k) {
            const DBlock* block = t.Block(x, z);
            if (block != nullptr && block->MeshVersion() != chunk.Versions[k]) {
                return true;
            }
        }
    }
    // Reached when no version differs. A chunk whose squares are all without blocks has nothing to
    // compare, and this still gets it built once.
    return !chunk.Built;
}

// Tells whether the upper layer covers a lower wall running from p to q. The index is computed
// with the lower layer's width and split here with the upper's, so both layers need the same block
// grid and the same x and z origin.
bool TerrainView::WallHidden(const DTerrain& upper, int blockIndex, glm::vec2 p,
                             glm::vec2 q) const {
    const DBlock* block = upper.Block(blockIndex % upper.XCnt, blockIndex / upper.XCnt);
    if (block == nullptr) {
        return false;
    }
    // A little way from the wall's middle toward the side it faces: ground of the upper layer
    // there covers the wall from every view.
    const glm::vec2 d = q - p;
    const float len = glm::length(d);
    // A wall without length has no facing to compute; calling it hidden drops it and avoids
    // dividing by zero.
    if (len <= 0.0f) {
        return true;
    }
    // The wall's direction turned a quarter and scaled to length 1. From (0, 0) to (1, 0) it faces
    // (0, -1), so the probe is (0.5, -0.02), then scaled to the integer units of the outlines.
    const glm::vec2 facing(d.y / len, -d.x / len);
    const glm::vec2 probe = (p + q) * 0.5f + facing * 0.02f;
    return InsideOutlines(block->Polygons(), glm::dvec2(probe.x * VectorEx::Float2Int64,
                                                        probe.y * VectorEx::Float2Int64));
}

// Builds the whole chunk again from its blocks' meshes: floor quads, top faces, then walls, all in
// layer space. Recording each block's version on the way is what makes the next ChunkChanged
// return false.
void TerrainView::RebuildChunk(Layer& layer, Chunk& chunk) {
    DTerrain& t = *layer.Terrain.Get();
    const DTerrain* upper = nullptr;
    if (!layer.Upper && !_layers.empty() && _layers.front().Upper) {
        upper = _layers.front().Terrain.Get();
    }
    const float bs = t.BlockSize;
    const float xLength = t.XLength();
    const float zLength = t.ZLength();
    // Tolerance for finding walls on the slab's border, scaled with the block so it works for any
    // block size.
    const float edgeEps = bs * 1e-4f;
    MeshData data;
    std::size_t k = 0;
    for (int z = chunk.Z0; z < chunk.Z1; ++z) {
        for (int x = chunk.X0; x < chunk.X1; ++x, ++k) {
            const int index = x + z * t.XCnt;
            const DBlock* block = t.Block(x, z);
            chunk.Versions[k] = block != nullptr ? block->MeshVersion() : -1;
            const BlockMesh& m = t.MeshOf(index);
            // The holes' floor, under blocks whose top face no longer covers their square.
            if (!layer.Upper && TopArea(m) < bs * bs * 0.999f) {
                // The factor 0.999 above absorbs rounding in the summed triangles, so an uncarved
                // block gets no floor quad. The quad covers the full square, since the remaining
                // top hides the rest.
                const glm::vec3 up(0, 1, 0);
                const float fy = _floorY - t.GetTransform().LocalPosition().y;
                const glm::vec4 fc = _look.FloorColor;
                const float x0 = static_cast<float>(x) * bs, z0 = static_cast<float>(z) * bs;
                AddQuad(data, MakeVertex({x0, fy, z0}, up, fc, {0, 0}),
                        MakeVertex({x0 + bs, fy, z0}, up, fc, {0, 0}),
                        MakeVertex({x0 + bs, fy, z0 + bs}, up, fc, {0, 0}),
                        MakeVertex({x0, fy, z0 + bs}, up, fc, {0, 0}));
            }
            // Tested after the floor quad, because a block carved away entirely has no mesh but
            // still needs its floor.
            if (m.Empty()) {
                continue;
            }
            // Hashing the block's position gives it the same tint at every rebuild, so carving
            // doesn't make colours flicker. A Unit01 value of 0.75 becomes 0.5, and with a
            // TintVariation of 0.04 the tint is 1.02.
            const float noise =
                Unit01(Hash32(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z))) *
                    2.0f -
                1.0f;
            const float tint = 1.0f + _look.TintVariation * noise;
            // Top vertices come before wall vertices, so the first wall's first index is also the
            // number of top vertices. Without walls the whole list belongs to the top.
            const int firstWallVertex = m.WallCount > 0
                                            ? m.Triangles[static_cast<std::size_t>(m.TopIndexCount)]
                                            : static_cast<int>(m.Vertices.size());
            if (layer.DrawTop && m.TopIndexCount > 0) {
                const glm::vec4 color(glm::vec3(_look.TopColor) * tint, 1.0f);
                // The top vertices are copied in their original order, so adding base is enough to
                // turn the block's indices into the chunk's.
                const auto base = static_cast<std::uint32_t>(data.Vertices.size());
                for (int v = 0; v < firstWallVertex; ++v) {
                    const glm::vec3 p = m.Vertices[static_cast<std::size_t>(v)];
                    data.Vertices.push_back(
                        MakeVertex(p, {0, 1, 0}, color, glm::vec2(p.x, p.z) / bs));
                }
                // Faces must turn up: the block data's winding follows its physics, not GL.
                const glm::vec3 a = m.Vertices[static_cast<std::size_t>(m.Triangles[0])];
                const glm::vec3 b = m.Vertices[static_cast<std::size_t>(m.Triangles[1])];
                const glm::vec3 c = m.Vertices[static_cast<std::size_t>(m.Triangles[2])];
                // Decided on the first triangle and applied to all of them, which relies on the
                // block's top triangles sharing one winding.
                const bool flip = glm::cross(b - a, c - a).y < 0.0f;
                for (int i = 0; i + 2 < m.TopIndexCount; i += 3) {
                    const auto t0 =
                        static_cast<std::uint32_t>(m.Triangles[static_cast<std::size_t>(i)]);
                    const auto t1 =
                        static_cast<std::uint32_t>(m.Triangles[static_cast<std::size_t>(i + 1)]);
                    const auto t2 =
                        static_cast<std::uint32_t>(m.Triangles[static_cast<std::size_t>(i + 2)]);
                    data.Indices.insert(data.Indices.end(), {base + t0, base + (flip ? t2 : t1),
                                                             base + (flip ? t1 : t2)});
                }
            }
            for (int w = 0; w < m.WallCount; ++w) {
                // Each wall takes six indices after the top's. Its first vertex and the one two
                // further on give the wall's two ends; only their x and z are used, as the heights
                // come from the layer.
                const auto j = static_cast<std::size_t>(
                    m.Triangles[static_cast<std::size_t>(m.TopIndexCount + 6 * w)]);
                const glm::vec3 p3 = m.Vertices[j];
                const glm::vec3 q3 = m.Vertices[j + 2];
                const glm::vec2 p(p3.x, p3.z);
                const glm::vec2 q(q3.x, q3.z);
                const auto onEdge = [&](glm::vec2 v) {
                    return std::abs(v.x) < edgeEps || std::abs(v.y) < edgeEps ||
                           std::abs(v.x - xLength) < edgeEps || std::abs(v.y - zLength) < edgeEps;
                };
                // Both ends must lie on the border, so an inner wall that merely touches it with
                // one end still counts as inner.
                const bool outer = onEdge(p) && onEdge(q);
                // Border walls skip this test: they face out of the slab, where there is no upper
                // ground to cover them.
                if (upper != nullptr && !outer && WallHidden(*upper, index, p, q)) {
                    continue;
                }
                const float y0 = layer.WallTop;
                const float y1 = outer ? layer.OuterBottom : layer.WallBottom;
                // Nothing is left to draw when the upper band reaches down to the hole floor, for
                // example a WallTop of -0.6 over a WallBottom of -0.5.
                if (y1 >= y0) {
                    continue;
                }
                // Separate colours for the upper and lower corners blend down the wall and make it
                // look deeper. Lower walls inside holes end darker than those on the slab's edge,
                // at 0.45 against 0.6 of the soil colour.
                glm::vec4 top;
                glm::vec4 bottom;
                if (layer.Upper) {
                    top = glm::vec4(glm::vec3(_look.TopColor) * 0.8f * tint, 1.0f);
                    bottom = glm::vec4(glm::vec3(_look.TopColor) * 0.62f * tint, 1.0f);
                } else {
                    top = glm::vec4(glm::vec3(_look.SoilColor) * 0.95f, 1.0f);
                    bottom = glm::vec4(glm::vec3(_look.SoilColor) * (outer ? 0.6f : 0.45f), 1.0f);
                }
                const glm::vec3 n = m.Normals[j];
                // All wall corners use texture coordinate (0, 0), which falls on the tile's light
                // rim, so the vertex colours show almost unchanged.
                AddQuad(data, MakeVertex({p.x, y0, p.y}, n, top, {0, 0}),
                        MakeVertex({q.x, y0, q.y}, n, top, {0, 0}),
                        MakeVertex({q.x, y1, q.y}, n, bottom, {0, 0}),
                        MakeVertex({p.x, y1, p.y}, n, bottom, {0, 0}));
            }
        }
    }
    data.BoundsMin = chunk.Min;
    data.BoundsMax = chunk.Max;
    // Set even when no geometry came out, so that the triangles of a chunk carved away disappear;
    // Collect then skips the empty mesh.
    chunk.Mesh->SetData(std::move(data));
    chunk.Built = true;
    ++_chunkRebuilds;
}

// Builds the rock from rings of points joined by quads, in the space of the last layer, because
// Collect draws it with that layer's matrix. Bind must have filled _layers first.
void TerrainView::BuildUnderside() {
    const DTerrain* t = !_layers.empty() ? _layers.back().Terrain.Get() : nullptr;
    if (t == nullptr) {
        return;
    }
    const float w = t->XLength();
    const float d = t->ZLength();
    // A rocky wedge under the slab, narrowing downward in uneven steps.
    MeshData rock;
    const float top = std::max(_floorY, -t->Depth) - t->GetTransform().LocalPosition().y;
    constexpr int kRings = 3;
    // Steep at first, so the rock shows below the slab's edge from the follow camera's height.
    const float depths[kRings + 1] = {0.0f, 1.6f, 3.4f, 5.4f};
    // The three tables are read by ring and need kRings + 1 entries each. Insets are shares of the
    // width taken off each side: for a slab 20 wide, the last ring at 0.18 runs from 3.6 to 16.4
    // before the wobble.
    const float insets[kRings + 1] = {0.0f, 0.02f, 0.07f, 0.18f};
    const float shades[kRings + 1] = {1.0f, 0.86f, 0.72f, 0.6f};
    constexpr int kSideSteps = 6;
    // Walks round the ring's rectangle, one side at a time. The result depends on the arguments
    // alone, so neighbouring quads along a side get identical points for their common edge.
    auto ringPoint = [&](int ring, int side, int step) {
        const float inset = insets[ring];
        const float x0 = w * inset, x1 = w * (1 - inset), z0 = d * inset, z1 = d * (1 - inset);
        const float f = static_cast<float>(step) / kSideSteps;
        glm::vec3 p;
        switch (side) {
            case 0:
                p = {x0 + (x1 - x0) * f, 0, z0};
                break;
            case 1:
                p = {x1, 0, z0 + (z1 - z0) * f};
                break;
            case 2:
                p = {x1 - (x1 - x0) * f, 0, z1};
                break;
            default:
                p = {x0, 0, z1 - (z1 - z0) * f};
                break;
        }
        // Rings below the slab's edge wobble in and out so the rock looks broken off.
        if (ring > 0) {
            const float n =
                Unit01(Hash32(static_cast<std::uint32_t>(ring), static_cast<std::uint32_t>(side),
                              static_cast<std::uint32_t>(step)));
            const glm::vec3 c(w * 0.5f, 0, d * 0.5f);
            // The factor lies between 0.93 and 1, so points move toward the centre by up to 7%:
            // one 10 units away ends between 9.3 and 10. Ring 0 is left alone to stay in line with
            // the slab's straight edge.
            p = c + (p - c) * (0.93f + 0.07f * n);
        }
        p.y = top - depths[ring];
        return p;
    };
    for (int ring = 0; ring < kRings; ++ring) {
        for (int side = 0; side < 4; ++side) {
            for (int step = 0; step < kSideSteps; ++step) {
                const glm::vec3 a = ringPoint(ring, side, step);
                const glm::vec3 b = ringPoint(ring, side, step + 1);
                const glm::vec3 c = ringPoint(ring + 1, side, step + 1);
                const glm::vec3 e = ringPoint(ring + 1, side, step);
                // Each quad has its own corners and one normal, which gives the rock its facets.
                // The cross product may point either way, so it is compared with the direction
                // away from the slab's middle and turned outward; AddQuad then winds the quad to
                // match.
                glm::vec3 n = glm::cross(b - a, e - a);
                const glm::vec3 outward =
                    (a + b) * 0.5f - glm::vec3(w * 0.5f, (a.y + e.y) * 0.5f, d * 0.5f);
                if (glm::dot(n, outward) < 0.0f) {
                    n = -n;
                }
                n = glm::normalize(n);
                const glm::vec4 ct(glm::vec3(_look.UndersideColor) * shades[ring], 1.0f);
                const glm::vec4 cb(glm::vec3(_look.UndersideColor) * shades[ring + 1], 1.0f);
                AddQuad(rock, MakeVertex(a, n, ct, {0, 0}), MakeVertex(b, n, ct, {0, 0}),
                        MakeVertex(c, n, cb, {0, 0}), MakeVertex(e, n, cb, {0, 0}));
            }
        }
    }
    _underside = engine::render::MakeMesh(std::move(rock));
}

void TerrainView::Collect(const engine::render::PassView& pass,
                          std::vector<engine::render::DrawItem>& items) {
    // Reset before the early return, so a pass that doesn't see this object's layer reports zero
    // rather than the previous pass's counts.
    _chunksDrawn = 0;
    _trianglesDrawn = 0;

    if (!pass.Sees(GetGameObject().Layer()) || _layers.empty()) {
        return;
    }
    if (!_meshesAhead) {
        // From now on the draw-only layer's meshes are built with the step's rebuilds.
        _meshesAhead = true;
        for (Layer& layer : _layers) {
            if (DTerrain* t = layer.Terrain.Get()) {
                t->SetBuildMeshesAhead(true);
            }
        }
    }
    // Set before any item is added, since each item is given _groundMat.
    _groundMat.Texture = _tile ? _tile->Upload() : engine::render::TextureId{};
    for (Layer& layer : _layers) {
        DTerrain* t = layer.Terrain.Get();
        if (t == nullptr) {
            continue;
        }
        const glm::mat4 model = t->GetTransform().LocalToWorldMatrix();
        for (Chunk& chunk : layer.Chunks) {
            glm::vec3 lo;
            glm::vec3 hi;
            // Chunk boxes are in layer space while the view test needs them where the layer
            // stands, so the box is moved by the layer's matrix first.
            engine::render::TransformBox(model, chunk.Min, chunk.Max, lo, hi);
            if (!pass.View.IntersectsBox(lo, hi)) {
                continue;
            }
            // Checked after culling, so carving out of view costs nothing here. Such a chunk keeps
            // its old versions and catches up in one rebuild when it is next seen, however many
            // changes were made.
            if (ChunkChanged(layer, chunk)) {
                RebuildChunk(layer, chunk);
            }
            if (chunk.Mesh->Empty()) {
                continue;
            }
            items.push_back({chunk.Mesh->Upload(), _groundMat, model, glm::vec4(1.0f)});
            ++_chunksDrawn;
            _trianglesDrawn += chunk.Mesh->TriangleCount();
        }
    }
    // The underside reaches below the chunks' boxes, so it is added without a view test of its
    // own. It isn't included in the chunk and triangle counts.
    if (const DTerrain* lower = _layers.back().Terrain.Get()) {
        const glm::mat4 model = lower->GetTransform().LocalToWorldMatrix();
        if (_underside && !_underside->Empty()) {
            items.push_back({_underside->Upload(), _groundMat, model, glm::vec4(1.0f)});
        }
    }
}

}  // namespace game
