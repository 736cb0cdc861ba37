// Physics layer figures, printed as name=value lines: the cost of rebuilding one block's mesh
// collider, and whole steps of 30 moving diggers on a 40 x 40 field of block bodies with their
// trigger boxes, on intact ground and while every digger rebuilds the block under it each step.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

// An indexed triangle list: each three Indices name one triangle's corners in Vertices.
struct Mesh {
    std::vector<glm::vec3> Vertices;
    std::vector<uint32_t> Indices;
};

// A unit block at (x0, z0) shaped like a carved one: a top face fanned around a bite of
// `bite` points taken out of one corner, and walls along the bite's edge.
Mesh CarvedBlock(float x0, float z0, int bite, float radius) {
    Mesh m;
    // The three uncut corners come first, so the bite's points start at index 3, which the wall
    // loop relies on.
    std::vector<glm::vec2> outline = {{x0 + 1, z0}, {x0 + 1, z0 + 1}, {x0, z0 + 1}};
    for (int i = 0; i < bite; ++i) {
        // Sweeps a quarter turn from (x0, z0 + radius) to (x0 + radius, z0). Needs a bite of at
        // least 2, or the division is by zero.
        const float a = 1.5707964f * float(i) / float(bite - 1);
        outline.push_back({x0 + radius * std::sin(a), z0 + radius * std::cos(a)});
    }
    // The fan's centre must see the whole outline: a radius above 0.75 would flip the triangles at
    // the bite's ends. The largest used here is 0.7.
    const glm::vec2 c{x0 + 0.75f, z0 + 0.75f};
    m.Vertices.push_back({c.x, 0, c.y});
    for (glm::vec2 p : outline) {
        m.Vertices.push_back({p.x, 0, p.y});
    }
    const auto n = static_cast<uint32_t>(outline.size());
    for (uint32_t i = 0; i < n; ++i) {
        // Vertex 0 is the centre, so outline point i is vertex 1 + i, and the modulo closes the
        // fan. Naming the next point before the current one turns the faces upward.
        m.Indices.insert(m.Indices.end(), {0, 1 + (i + 1) % n, 1 + i});
    }
    // Walls join neighbouring bite points only, two triangles each. With a bite of 16 that is 15
    // walls, so 30 triangles beside the fan's 19.
    for (size_t i = 3; i + 1 < outline.size(); ++i) {
        const glm::vec2 p = outline[i], q = outline[i + 1];
        const auto j = static_cast<uint32_t>(m.Vertices.size());
        m.Vertices.insert(m.Vertices.end(),
                          {{p.x, 0, p.y}, {p.x, -1, p.y}, {q.x, 0, q.y}, {q.x, -1, q.y}});
        m.Indices.insert(m.Indices.end(), {j, j + 2, j + 1, j + 2, j + 3, j + 1});
    }
    return m;
}

// Just the top face, two triangles wound to face up like the carved fan.
Mesh IntactBlock(float x0, float z0) {
    Mesh m;
    m.Vertices = {{x0, 0, z0}, {x0, 0, z0 + 1}, {x0 + 1, 0, z0 + 1}, {x0 + 1, 0, z0}};
    m.Indices = {0, 1, 2, 0, 2, 3};
    return m;
}

// Sorts its own copy, so the caller's samples keep their order. The list must not be empty, as
// size() - 1 would wrap around. For 4000 samples, q = 0.5 picks index 2000.
double Percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * double(v.size())))];
}

void MeshRebuild() {
    PhysicsWorld w;
    BodyDesc d;
    d.Shape = ShapeDesc::Mesh();
    BodyId block = w.CreateBody(d);
    const Mesh a = CarvedBlock(0, 0, 16, 0.6f);
    const Mesh b = CarvedBlock(0, 0, 24, 0.7f);
    // The first fill is untimed, so each timed call replaces an existing mesh.
    w.SetMesh(block, a.Vertices, a.Indices);
    std::vector<double> us;
    for (int i = 0; i < 4000; ++i) {
        // Starts with b because a is already in place; alternating means no call sets the same
        // mesh twice running.
        const Mesh& m = (i % 2) ? a : b;
        const auto t0 = Clock::now();
        w.SetMesh(block, m.Vertices, m.Indices);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    // Counts the larger mesh, b: 27 fan and 46 wall triangles make 73. The times below mix both
    // meshes.
    std::printf("mesh_triangles=%zu\n", b.Indices.size() / 3);
    std::printf("mesh_rebuild_us=%.2f\n", Percentile(us, 0.5));
    std::printf("mesh_rebuild_us_p99=%.2f\n", Percentile(us, 0.99));
}

void Field(bool rebuilding) {
    constexpr int kSide = 40;
    constexpr int kDiggers = 30;
    PhysicsWorld w;
    std::vector<BodyId> blocks;
    for (int z = 0; z < kSide; ++z) {
        for (int x = 0; x < kSide; ++x) {
            BodyDesc d;
            d.Shape = ShapeDesc::Mesh();
            BodyId id = w.CreateBody(d);
            // The block's place is in its vertices, not in its body's position, so later rebuilds
            // must use field coordinates too.
            const Mesh m = IntactBlock(float(x), float(z));
            w.SetMesh(id, m.Vertices, m.Indices);
            // Stored row by row, so block (x, z) is at z * kSide + x; the rebuild below looks it
            // up that way.
            blocks.push_back(id);
            BodyDesc t;
            t.Shape = ShapeDesc::Box({0.5f, 0.5f, 0.5f});
            t.Position = {x + 0.5f, -0.5f, z + 0.5f};
            t.IsTrigger = true;
            w.CreateBody(t);
        }
    }
    std::vector<BodyId> diggers;
    for (int i = 0; i < kDiggers; ++i) {
        BodyDesc d;
        d.Shape = ShapeDesc::Capsule(0.3f, 1.0f, {0, 0.5f, 0});
        d.Mass = 1;
        // Leaves only turning about the vertical axis, so the capsules stay upright.
        d.Constraints = FreezeRotationX | FreezeRotationZ;
        // Six columns by five rows, 6 apart: x runs from 5 to 35 and z from 5 to 29, inside the
        // field.
        d.Position = {5.0f + float(i % 6) * 6.0f, 0.0f, 5.0f + float(i / 6) * 6.0f};
        diggers.push_back(w.CreateBody(d));
    }
    const Mesh carved[2] = {CarvedBlock(0, 0, 16, 0.4f), CarvedBlock(0, 0, 20, 0.45f)};
    std::vector<double> ms;
    for (int step = 0; step < 1000; ++step) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kDiggers; ++i) {
            // Headings differ by one radian between diggers and turn 0.02 per step; at 0.06 a
            // step, an unhindered digger circles with a radius of 3.
            const float a = 0.02f * float(step) + float(i);
            glm::vec3 p = w.Position(diggers[i]);
            p += glm::vec3(std::cos(a), 0, std::sin(a)) * 0.06f;
            w.MovePosition(diggers[i], p);
            if (rebuilding) {
                const int bx = std::clamp(int(std::floor(p.x)) + 1, 0, kSide - 1);
                const int bz = std::clamp(int(std::floor(p.z)) + 1, 0, kSide - 1);
                // A copy, since the shared shape must stay at the origin to be shifted to another
                // block next time. Step parity swaps the two shapes.
                Mesh m = carved[step % 2];
                for (glm::vec3& v : m.Vertices) {
                    v += glm::vec3(float(bx), 0, float(bz));
                }
                w.SetMesh(blocks[bz * kSide + bx], m.Vertices, m.Indices);
            }
        }
        w.Step(0.02f);
        // The sample covers the moves and any mesh copying and rebuilding as well as the physics
        // step itself.
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    const char* tag = rebuilding ? "rebuilding" : "intact";
    std::printf("field_%s_step_ms_median=%.3f\n", tag, Percentile(ms, 0.5));
    std::printf("field_%s_step_ms_p99=%.3f\n", tag, Percentile(ms, 0.99));
}

}  // namespace

int main() {
    engine::SetConsoleLogLevel(spdlog::level::warn);
    MeshRebuild();
    // Each call builds its own world, so the rebuilding run starts from intact ground again.
    Field(false);
    Field(true);
    return 0;
}
