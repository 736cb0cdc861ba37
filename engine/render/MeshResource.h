// A mesh as the scene holds it: its vertex data, and its copy in the current renderer once
// something draws it. Shared by everything that shows it (one sphere, many parts); the last
// owner releases the renderer's copy.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/RenderTypes.h"

namespace engine::render {

class MeshResource {
public:
    explicit MeshResource(MeshData data = {}, MeshUsage usage = MeshUsage::Static);
    ~MeshResource();
    MeshResource(const MeshResource&) = delete;
    MeshResource& operator=(const MeshResource&) = delete;

    // Replaces the data; the renderer's copy is updated the next time the mesh is drawn.
    void SetData(MeshData data);
    const MeshData& Data() const { return _data; }
    bool Empty() const { return _data.Indices.empty(); }
    int TriangleCount() const { return static_cast<int>(_data.Indices.size() / 3); }
    const glm::vec3& BoundsMin() const { return _data.BoundsMin; }
    const glm::vec3& BoundsMax() const { return _data.BoundsMax; }
    // Bumped by every SetData.
    int Version() const { return _version; }

    // The current renderer's id for this mesh, created or updated first when the data or the
    // renderer changed since the last call. Drawing code calls it; nothing else uploads.
    MeshId Upload();
    // Uploads made so far (creation included), for tests and statistics.
    int UploadCount() const { return _uploads; }

private:
    void Release();

    MeshData _data;
    MeshUsage _usage;
    MeshId _id;
    std::uint64_t _epoch = 0;  // renderer epoch of _id
    bool _dirty = true;
    int _version = 0;
    int _uploads = 0;
};

using MeshHandle = std::shared_ptr<MeshResource>;

inline MeshHandle MakeMesh(MeshData data, MeshUsage usage = MeshUsage::Static) {
    return std::make_shared<MeshResource>(std::move(data), usage);
}

// Fills Min/Max from the vertices when they are empty (Min > Max on any axis).
void ComputeBounds(MeshData& data);

}  // namespace engine::render
