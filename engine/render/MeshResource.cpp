// Mesh resource: lazy upload to the current renderer, release by the last owner.
#include "engine/render/MeshResource.h"

#include <glm/common.hpp>

#include "engine/render/Renderer.h"

namespace engine::render {

// Pairs mesh data held in memory with an id in the current renderer, which Upload obtains when
// drawing asks for it. SetData only marks the renderer's copy stale; the next Upload updates it,
// or creates one if there is no usable id. The epoch stored beside the id tells which renderer it
// belongs to: on a mismatch Upload starts afresh and Release skips the destroy call. Bounds are
// settled before any upload.
void ComputeBounds(MeshData& data) {
    const bool empty = data.BoundsMin.x > data.BoundsMax.x || data.BoundsMin.y > data.BoundsMax.y ||
                       data.BoundsMin.z > data.BoundsMax.z;
    if (!empty) {
        return;
    }
    if (data.Vertices.empty()) {
        data.BoundsMin = glm::vec3(0.0f);
        data.BoundsMax = glm::vec3(0.0f);
        return;
    }
    glm::vec3 lo = data.Vertices.front().Position;
    glm::vec3 hi = lo;
    for (const Vertex& v : data.Vertices) {
        lo = glm::min(lo, v.Position);
        hi = glm::max(hi, v.Position);
    }
    data.BoundsMin = lo;
    data.BoundsMax = hi;
}

MeshResource::MeshResource(MeshData data, MeshUsage usage) : _data(std::move(data)), _usage(usage) {
    ComputeBounds(_data);
}

MeshResource::~MeshResource() {
    Release();
}

void MeshResource::Release() {
    // An id from an earlier renderer means nothing to the current one.
    if (_id && _epoch == RendererEpoch()) {
        CurrentRenderer().DestroyMesh(_id);
    }
    _id = {};
}

void MeshResource::SetData(MeshData data) {
    _data = std::move(data);
    // Inverted bounds force a recomputation, so bounds supplied with the new data are discarded
    // here, whereas the constructor keeps them.
    _data.BoundsMin = glm::vec3(1.0f);
    _data.BoundsMax = glm::vec3(-1.0f);
    ComputeBounds(_data);
    _dirty = true;
    ++_version;
}

MeshId MeshResource::Upload() {
    Renderer& renderer = CurrentRenderer();
    if (_id && _epoch != RendererEpoch()) {
        _id = {};
    }
    // Creation sends the current data, so a pending SetData is covered too and the dirty flag can
    // be cleared.
    if (!_id) {
        _id = renderer.CreateMesh(_data, _usage);
        _epoch = RendererEpoch();
        _dirty = false;
        ++_uploads;
    } else if (_dirty) {
        // A refused update means the renderer no longer knows the id. A new mesh replaces it, and
        // `_epoch` already matches.
        if (!renderer.UpdateMesh(_id, _data)) {
            _id = renderer.CreateMesh(_data, _usage);
        }
        _dirty = false;
        ++_uploads;
    }
    return _id;
}

}  // namespace engine::render
