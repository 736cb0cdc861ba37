// GL renderer passes: scene items grouped for instancing (opaque groups near to far), the sky
// where they left the screen empty, blended items back to front, then the interface quads in
// list order.
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <tuple>

#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlShaders.h"

namespace engine::render::gl {

namespace {

// Orders materials so that items drawn with the same state sit next to each other.
auto MaterialKey(const Material& m) {
    // Tuples compare field by field from the left, so shading and texture decide first and colour
    // last. BlendMode is left out because DrawScene applies the key to opaque items, which share
    // one blend mode.
    return std::tuple(m.Shade, m.Texture.Index, m.Texture.Generation, m.DepthWrite, m.DepthTest,
                      m.CullBackFaces, m.Fog, m.Emissive, m.Color.r, m.Color.g, m.Color.b,
                      m.Color.a);
}

// Enough to test against neighbours, since sorting has already put equal materials and meshes side
// by side.
bool SameBatch(const DrawItem& a, const DrawItem& b) {
    return a.Mesh == b.Mesh && a.Mat == b.Mat;
}

constexpr std::size_t kInstanceFloats = 20;  // model matrix + tint

// Fills a per-frame stream buffer, growing it with headroom. The store is orphaned each frame
// so the driver need not wait for the last frame's draws. Leaves the buffer bound.
void StreamUpload(GLuint vbo, GLsizeiptr& capacity, const void* data, GLsizeiptr bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Growth example: with a capacity of 1000, a request for 1200 bytes raises it to 1800, and a
    // later one for 1700 fits without growing. The caller's capacity is updated through the
    // reference.
    if (bytes > capacity) {
        capacity = bytes + bytes / 2;
    }
    glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
}

}  // namespace

void GlRenderer::DrawPass(const RenderPass& pass, bool offscreen) {
    glViewport(0, 0, pass.Width, pass.Height);
    // The scissor box and the depth mask also limit glClear, so both are reset before it; a
    // leftover box or a closed mask would leave old colour or depth behind.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(pass.ClearColor.r, pass.ClearColor.g, pass.ClearColor.b, pass.ClearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Offscreen targets are drawn upside down, so their textures read top row first like
    // every other texture.
    glm::mat4 projection = pass.Camera.Projection;
    if (offscreen) {
        projection = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, -1.0f, 1.0f)) * projection;
    }
    // A mirrored view (negative determinant) or the flipped offscreen image reverses the
    // winding seen on screen; both together cancel out.
    const bool mirrored = glm::determinant(glm::mat3(pass.Camera.View)) < 0.0f;
    glFrontFace(offscreen != mirrored ? GL_CW : GL_CCW);
    if (pass.DrawScene) {
        const glm::mat4 viewProj = projection * pass.Camera.View;
        DrawScene(pass, viewProj);
    }
    // The winding chosen above suits the scene's camera alone, so GL's default goes back before
    // the interface is drawn.
    glFrontFace(GL_CCW);
    DrawUi(pass, offscreen);
}

// Draws a single triangle over the cleared depth. It changes the program, blend, depth and cull
// state and restores none of it, so DrawScene has to set its own state again afterwards.
void GlRenderer::DrawSky(const RenderPass& pass, const glm::mat4& viewProj) {
    // At the far plane, where the depth buffer still holds its cleared value.
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal is needed because a sky depth equal to the cleared value must pass; a plain
    // less-than test would reject it.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    // The front face may be clockwise or counter-clockwise in this pass, so culling could drop the
    // triangle.
    glDisable(GL_CULL_FACE);
    _sky.Use();
    const glm::mat4 inverse = glm::inverse(viewProj);
    glUniformMatrix4fv(_skyInvViewProj, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(_skyCameraPos, 1, glm::value_ptr(pass.Camera.Position));
    glUniform4fv(_skyTop, 1, glm::value_ptr(pass.Light.SkyTop));
    glUniform4fv(_skyHorizon, 1, glm::value_ptr(pass.Light.SkyHorizon));
    // No vertex buffer is read here, yet a core profile context refuses to draw without a vertex
    // array bound.
    glBindVertexArray(_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++_stats.DrawCalls;
}

// Sorts indices into the item list rather than the items, cuts the order into batches, uploads the
// instances of the whole pass at once, then draws opaque batches, sky and blended batches. The
// scratch vectors are members, so their memory is reused between passes.
void GlRenderer::DrawScene(const RenderPass& pass, const glm::mat4& viewProj) {
    const std::vector<DrawItem>& items = pass.Items;
    const bool sky = pass.Light.SkyTop.a > 0.0f || pass.Light.SkyHorizon.a > 0.0f;
    // View space looks down -z: the larger z, the nearer. A mesh's depth is its bounds' centre.
    const glm::mat4& view = pass.Camera.View;
    _depths.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Mesh* mesh = FindMesh(items[i].Mesh);
        // An item whose mesh is gone is sorted by its model origin. It still takes a place in the
        // order and is skipped when its batch is drawn.
        const glm::vec3 centre = mesh != nullptr ? mesh->Centre : glm::vec3(0.0f);
        _depths[i] = (view * (items[i].Model * glm::vec4(centre, 1.0f))).z;
    }
    _order.resize(items.size());
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        _order[i] = i;
    }
    // Being stable, the partition keeps blended items in list order, and the stable sort below
    // then keeps that order for those at equal depth.
    const auto opaqueEnd = std::stable_partition(
        _order.begin(), _order.end(),
        [&](std::uint32_t i) { return items[i].Mat.BlendMode == Blend::Opaque; });
    // Opaque items grouped by material and mesh (one instanced draw each), near first inside a
    // group; the groups are then drawn nearest first, so the depth test spares the shading of
    // what they hide.
    std::sort(_order.begin(), opaqueEnd, [&](std::uint32_t a, std::uint32_t b) {
        const auto ka = MaterialKey(items[a].Mat);
        const auto kb = MaterialKey(items[b].Mat);
        if (ka != kb) {
            return ka < kb;
        }
        if (items[a].Mesh != items[b].Mesh) {
            return items[a].Mesh < items[b].Mesh;
        }
        // The index settles equal depths, so the result does not depend on how std::sort treats
        // ties.
        return _depths[a] > _depths[b] || (_depths[a] == _depths[b] && a < b);
    });
    // Blended ones far to near.
    std::stable_sort(opaqueEnd, _order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return _depths[a] < _depths[b]; });

    std::vector<Batch>& batches = _batches;
    batches.clear();
    const auto opaqueCount = static_cast<std::uint32_t>(opaqueEnd - _order.begin());
    std::size_t opaqueBatches = 0;
    // Cuts the order into runs of equal mesh and material. Opaque items A at -2, A at -9 and B at
    // -5 give batch A with First 0 and Count 2, and batch B with First 2 and Count 1. Blended
    // items join only when they are neighbours in depth order, which keeps them back to front.
    for (std::uint32_t k = 0; k < _order.size(); ++k) {
        const DrawItem& item = items[_order[k]];
        // The test against opaqueCount forces a new batch at the first blended item, so no batch
        // spans both parts and opaqueBatches marks the border exactly.
        if (batches.empty() || k == opaqueCount ||
            !SameBatch(items[_order[batches.back().First]], item)) {
            // Opaque items lie near first inside a group, so the first one's depth is the nearest
            // of the batch. For blended batches the value is not used.
            batches.push_back({k, 0, _depths[_order[k]], 0});
            if (k < opaqueCount) {
                ++opaqueBatches;
            }
        }
        ++batches.back().Count;
    }
    // Sorts the opaque batches alone; moving the blended ones would break their far to near order.
    std::stable_sort(batches.begin(), batches.begin() + static_cast<std::ptrdiff_t>(opaqueBatches),
                     [](const Batch& a, const Batch& b) { return a.Nearest > b.Nearest; });
    _instanceData.clear();
    _instanceData.reserve(items.size() * kInstanceFloats);
    std::uint32_t written = 0;
    // Instances are written in the final batch order, which can differ from First. If B above
    // stood at -1 it would be drawn first and get Instance 0, while A, with First 0, would get
    // Instance 1.
    for (Batch& batch : batches) {
        for (std::uint32_t k = batch.First; k < batch.First + batch.Count; ++k) {
            const DrawItem& item = items[_order[k]];
            const float* m = glm::value_ptr(item.Model);
            _instanceData.insert(_instanceData.end(), m, m + 16);
            _instanceData.insert(_instanceData.end(),
                                 {item.Tint.r, item.Tint.g, item.Tint.b, item.Tint.a});
        }
        batch.Instance = written;
        written += batch.Count;
    }
    if (!_instanceData.empty()) {
        StreamUpload(_instanceVbo, _instanceCapacity, _instanceData.data(),
                     static_cast<GLsizeiptr>(_instanceData.size() * sizeof(float)));
    }

    // Run once before the opaque batches and again after the sky, which makes its own program
    // current.
    const auto useSceneProgram = [&] {
        _scene.Use();
        glUniformMatrix4fv(_su.ViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(_su.CameraPos, 1, glm::value_ptr(pass.Camera.Position));
        // Normalising a zero vector would divide by zero, so a light without direction shines
        // straight down.
        const glm::vec3 sun = glm::length(pass.Light.SunDirection) > 0.0f
                                  ? glm::normalize(pass.Light.SunDirection)
                                  : glm::vec3(0.0f, -1.0f, 0.0f);
        glUniform3fv(_su.SunDir, 1, glm::value_ptr(sun));
        glUniform3fv(_su.SunColor, 1, glm::value_ptr(pass.Light.SunColor));
        glUniform3fv(_su.SkyAmbient, 1, glm::value_ptr(pass.Light.SkyAmbient));
        glUniform3fv(_su.GroundAmbient, 1, glm::value_ptr(pass.Light.GroundAmbient));
        glUniform3fv(_su.FogColor, 1, glm::value_ptr(pass.Light.FogColor));
        glUniform2f(_su.FogRange, pass.Light.FogStart, pass.Light.FogEnd);
        glUniform1i(_su.Texture, 0);
    };
    const Material* current = nullptr;
    const auto stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
    const auto drawBatch = [&](const Batch& batch) {
        const DrawItem& first = items[_order[batch.First]];
        Mesh* mesh = FindMesh(first.Mesh);
        if (mesh == nullptr || mesh->IndexCount == 0) {
            return;
        }
        const Material& mat = first.Mat;
        // State is set again only when the material differs by value from the last one drawn. The
        // pointer refers into pass.Items, which stays put during the pass.
        if (current == nullptr || !(mat == *current)) {
            if (mat.BlendMode == Blend::Opaque) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                if (mat.BlendMode == Blend::Additive) {
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                } else {
                    // Alpha gets its own factors so that coverage adds up properly: alpha 0.5 over
                    // an empty target leaves 0.5, where GL_SRC_ALPHA for alpha too would leave
                    // 0.25.
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                        GL_ONE_MINUS_SRC_ALPHA);
                }
            }
            // With the depth test off GL writes no depth either, whatever the mask says.
            mat.DepthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            // Blended items do not write depth even if their material asks for it, so they cannot
            // hide others drawn after them.
            glDepthMask(mat.DepthWrite && mat.BlendMode == Blend::Opaque ? GL_TRUE : GL_FALSE);
            mat.CullBackFaces ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
            glUniform4fv(_su.Color, 1, glm::value_ptr(mat.Color));
            glUniform1f(_su.Emissive, mat.Emissive);
            glUniform1i(_su.Lit, mat.Shade == Shading::Lit ? 1 : 0);
            glUniform1i(_su.Fog, mat.Fog ? 1 : 0);
            glUniform1i(_su.HasTexture, FindTexture(mat.Texture) != nullptr ? 1 : 0);
            BindTexture(mat.Texture, 0);
            current = &mat;
        }
        glBindVertexArray(mesh->Vao);
        // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at that moment, and
        // binding a vertex array does not bring that binding back.
        glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
        // OpenGL 3.3 has no base instance for draws, so the pointers are moved instead. An
        // instance is 80 bytes: Instance 3 starts at byte 240, its matrix columns lie 16 bytes
        // apart and its tint is at 304.
        const std::uintptr_t base = static_cast<std::uintptr_t>(batch.Instance) * stride;
        for (GLuint c = 0; c < 5; ++c) {
            glVertexAttribPointer(kAttrModel + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + c * 16));
        }
        glDrawElementsInstanced(GL_TRIANGLES, mesh->IndexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.Count));
        ++_stats.DrawCalls;
        // Widened before multiplying, so many instances of a large mesh do not overflow an int.
        _stats.Triangles += static_cast<std::int64_t>(mesh->IndexCount / 3) * batch.Count;
    };

    useSceneProgram();
    for (std::size_t b = 0; b < opaqueBatches; ++b) {
        drawBatch(batches[b]);
    }
    // The sky fills only what opaque geometry left uncovered, before the blended items that
    // are drawn over it.
    if (sky) {
        glBindVertexArray(0);
        DrawSky(pass, viewProj);
        useSceneProgram();
        // Forgetting the material makes the next batch set its full state, even if it equals the
        // last opaque one.
        current = nullptr;
    }
    for (std::size_t b = opaqueBatches; b < batches.size(); ++b) {
        drawBatch(batches[b]);
    }
    // Unbound so that a later index buffer binding does not change the last mesh's vertex array.
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

// Turns each quad into two triangles in one buffer, then draws stretches of it. Overlap is settled
// by list order alone, so quads are never regrouped by texture.
void GlRenderer::DrawUi(const RenderPass& pass, bool offscreen) {
    const std::vector<UiQuad>& quads = pass.Ui;
    _stats.UiQuads += static_cast<int>(quads.size());
    if (quads.empty()) {
        return;
    }
    _uiVertices.clear();
    _uiVertices.reserve(quads.size() * 6);
    for (const UiQuad& q : quads) {
        const float s = std::max(0.0f, q.Softness);
        // The quad grows by the softness on each side while centre and half size stay those of the
        // plain rectangle. X 10, W 100 and softness 4 cover 6 to 114, around centre 60 with half
        // width 50.
        const float x0 = q.Rect.X - s;
        const float y0 = q.Rect.Y - s;
        const float x1 = q.Rect.X + q.Rect.W + s;
        const float y1 = q.Rect.Y + q.Rect.H + s;
        // Texture coordinates stretch over the soft margin too; soft quads are plain colour.
        const float u0 = q.Uv.x;
        const float v0 = q.Uv.y;
        const float u1 = q.Uv.z;
        const float v1 = q.Uv.w;
        const float cx = q.Rect.X + q.Rect.W * 0.5f;
        const float cy = q.Rect.Y + q.Rect.H * 0.5f;
        // Capped at half the shorter side: a 40 by 20 rectangle asking for 15 gets 10. Negative
        // values become 0 when the vertex is written.
        const float radius = std::min(q.CornerRadius, std::min(q.Rect.W, q.Rect.H) * 0.5f);
        const float mode = q.AlphaTexture ? 1.0f : 0.0f;
        auto vertex = [&](float x, float y, float u, float v) {
            // These sixteen floats are read as four attributes of four floats, set up in Init, so
            // the order here must match the layout there.
            _uiVertices.push_back({x, y, u, v, q.Color.r, q.Color.g, q.Color.b, q.Color.a, cx, cy,
                                   q.Rect.W * 0.5f, q.Rect.H * 0.5f, std::max(0.0f, radius), s,
                                   mode, 0.0f});
        };
        vertex(x0, y0, u0, v0);
        vertex(x1, y0, u1, v0);
        vertex(x1, y1, u1, v1);
        vertex(x0, y0, u0, v0);
        vertex(x1, y1, u1, v1);
        vertex(x0, y1, u0, v1);
    }
    glBindVertexArray(_uiVao);
    // The attribute pointers refer to the buffer object and not to its store, so they remain valid
    // when the store is replaced.
    StreamUpload(_uiVbo, _uiCapacity, _uiVertices.data(),
                 static_cast<GLsizeiptr>(_uiVertices.size() * sizeof(UiVertex)));

    glDisable(GL_DEPTH_TEST);
    // The offscreen flip reverses the winding of the quads, which culling could then remove.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _ui.Use();
    glUniform2f(_uiViewport, static_cast<float>(pass.Width), static_cast<float>(pass.Height));
    // The interface does not use the camera projection that carries the scene's flip, so its
    // shader is handed the sign directly.
    glUniform1f(_uiFlip, offscreen ? -1.0f : 1.0f);
    glUniform1i(_uiTexture, 0);

    // Runs of quads with the same texture and clip go in one draw.
    std::size_t runStart = 0;
    // Draws the quads from runStart up to end with the state of the run's first quad, then starts
    // the next run at end. Quads 2 to 4 become first vertex 12 and count 18.
    auto flush = [&](std::size_t end) {
        if (end <= runStart) {
            return;
        }
        const UiQuad& q = quads[runStart];
        if (q.Clipped) {
            glEnable(GL_SCISSOR_TEST);
            const int x = static_cast<int>(q.ClipRect.X);
            const int w = static_cast<int>(q.ClipRect.W);
            const int h = static_cast<int>(q.ClipRect.H);
            // GL measures the scissor box from the bottom. In a window 600 high, a clip at Y 100
            // with height 50 starts at 450. Offscreen images are already upside down, so Y is
            // taken as it is.
            const int y = offscreen ? static_cast<int>(q.ClipRect.Y)
                                    : pass.Height - static_cast<int>(q.ClipRect.Y) - h;
            // A negative size is a GL error and would leave the previous box in force; zero draws
            // nothing.
            glScissor(x, y, std::max(0, w), std::max(0, h));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        BindTexture(q.Texture, 0);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(runStart * 6),
                     static_cast<GLsizei>((end - runStart) * 6));
        ++_stats.DrawCalls;
        runStart = end;
    };
    for (std::size_t i = 1; i < quads.size(); ++i) {
        const UiQuad& a = quads[runStart];
        const UiQuad& b = quads[i];
        // Clip rectangles count only when both quads are clipped, so differing unused ones do not
        // split a run.
        if (a.Texture != b.Texture || a.Clipped != b.Clipped ||
            (a.Clipped && !(a.ClipRect == b.ClipRect))) {
            flush(i);
        }
    }
    // The loop flushes at changes, so the last run is still waiting here.
    flush(quads.size());
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace engine::render::gl
