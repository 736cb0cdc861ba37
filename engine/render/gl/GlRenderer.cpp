// GL renderer: resource tables with generations, uploads, passes, pixels read back.
#include "engine/render/gl/GlRenderer.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/gl/GlShaders.h"

namespace engine::render::gl {

namespace {

// Owns the GL objects behind meshes, textures and render targets, and hands them out as ids made
// of a slot index and a generation. Lookups compare the generation, so an id kept after its object
// was destroyed finds nothing, even when the slot is in use again. Create runs Init, which must
// succeed before anything else is called. Uploads add to counters that the next Render moves into
// its statistics. Render also remembers the window size that ReadPixels relies on.
template <class Slot>
std::uint32_t TakeSlot(std::vector<Slot>& slots, std::vector<std::uint32_t>& free) {
    // The slot freed last is reused first. Vectors do not shrink, so indices already handed out
    // keep their meaning.
    if (!free.empty()) {
        const std::uint32_t index = free.back();
        free.pop_back();
        return index;
    }
    // Growing may move the whole vector, so callers take their reference to a slot after this
    // call.
    slots.emplace_back();
    return static_cast<std::uint32_t>(slots.size() - 1);
}

// Used for counting uploaded bytes; the formats other than R8 are sent as four-byte RGBA.
std::size_t BytesPerPixel(TextureFormat format) {
    return format == TextureFormat::R8 ? 1 : 4;
}

}  // namespace

// If Init fails, the partly built renderer is destroyed on return and the reason stays in error.
std::unique_ptr<GlRenderer> GlRenderer::Create(std::string& error) {
    std::unique_ptr<GlRenderer> renderer(new GlRenderer());
    if (!renderer->Init(error)) {
        return nullptr;
    }
    return renderer;
}

bool GlRenderer::Init(std::string& error) {
    // The version arrives as major times ten plus minor, so 3.3 is 33, and dividing by ten splits
    // it again.
    const int version = epoxy_gl_version();
    if (version < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(version / 10) + "." +
                std::to_string(version % 10);
        return false;
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    _name = renderer != nullptr ? renderer : "unknown";
    // Evaluation stops at the first program that fails, so error describes that one.
    if (!_scene.Build("scene", kSceneVertex, kSceneFragment, error) ||
        !_sky.Build("sky", kSkyVertex, kSkyFragment, error) ||
        !_ui.Build("interface", kUiVertex, kUiFragment, error)) {
        return false;
    }
    // Values are matched to the struct's fields by position, so the order here must follow its
    // declaration.
    _su = SceneUniforms{_scene.Uniform("uViewProj"),   _scene.Uniform("uCameraPos"),
                        _scene.Uniform("uColor"),      _scene.Uniform("uEmissive"),
                        _scene.Uniform("uLit"),        _scene.Uniform("uFog"),
                        _scene.Uniform("uHasTexture"), _scene.Uniform("uTexture"),
                        _scene.Uniform("uSunDir"),     _scene.Uniform("uSunColor"),
                        _scene.Uniform("uSkyAmbient"), _scene.Uniform("uGroundAmbient"),
                        _scene.Uniform("uFogColor"),   _scene.Uniform("uFogRange")};
    _skyInvViewProj = _sky.Uniform("uInvViewProj");
    _skyCameraPos = _sky.Uniform("uCameraPos");
    _skyTop = _sky.Uniform("uTop");
    _skyHorizon = _sky.Uniform("uHorizon");
    _uiViewport = _ui.Uniform("uViewport");
    _uiTexture = _ui.Uniform("uTexture");
    _uiFlip = _ui.Uniform("uFlip");

    const std::uint8_t white[4] = {255, 255, 255, 255};
    // One white pixel that BindTexture uses wherever an id leads to no texture.
    glGenTextures(1, &_white);
    glBindTexture(GL_TEXTURE_2D, _white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps, and this texture has a single level; without
    // the change it would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Must exist before the first CreateMesh, which binds it while describing the instance
    // attributes.
    glGenBuffers(1, &_instanceVbo);
    glGenVertexArrays(1, &_emptyVao);

    glGenVertexArrays(1, &_uiVao);
    glGenBuffers(1, &_uiVbo);
    glBindVertexArray(_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, _uiVbo);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    // Four attributes of four floats at byte offsets 0, 16, 32 and 48, in the order DrawUi writes
    // them.
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(i * 16)));
    }
    glBindVertexArray(0);
    // Rows are tightly packed. With GL's default alignment of 4, a one-byte texture 5 pixels wide
    // would be read as 8 bytes per row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL holds an error until it is asked for, so one check here covers the calls above.
    const GLenum problem = glGetError();
    if (problem != GL_NO_ERROR) {
        error = "OpenGL set-up failed with error " + std::to_string(problem);
        return false;
    }
    Log().info("renderer: OpenGL {}.{} on {}", version / 10, version % 10, _name);
    return true;
}

// Must run while the GL context is current. A zero name marks a slot that holds nothing. Colour
// textures of targets live in the texture table and are freed there, so the target loop leaves
// them out.
GlRenderer::~GlRenderer() {
    for (Mesh& m : _meshes) {
        if (m.Vao != 0) {
            glDeleteVertexArrays(1, &m.Vao);
            glDeleteBuffers(1, &m.Vbo);
            glDeleteBuffers(1, &m.Ibo);
        }
    }
    for (Target& t : _targets) {
        if (t.Fbo != 0) {
            glDeleteFramebuffers(1, &t.Fbo);
            glDeleteRenderbuffers(1, &t.Depth);
        }
    }
    for (Texture& t : _textures) {
        if (t.Id != 0) {
            glDeleteTextures(1, &t.Id);
        }
    }
    glDeleteTextures(1, &_white);
    glDeleteBuffers(1, &_instanceVbo);
    glDeleteBuffers(1, &_uiVbo);
    glDeleteVertexArrays(1, &_uiVao);
    glDeleteVertexArrays(1, &_emptyVao);
}

// --- meshes ---------------------------------------------------------------------------

GlRenderer::Mesh* GlRenderer::FindMesh(MeshId id) {
    // The pointer is good until the next CreateMesh, which may move the table.
    if (!id || id.Index >= _meshes.size() || _meshes[id.Index].Generation != id.Generation) {
        return nullptr;
    }
    return &_meshes[id.Index];
}

// Replaces the mesh's whole contents, for new and existing meshes alike. The vertex array and
// buffers must already exist.
void GlRenderer::Upload(Mesh& mesh, const MeshData& data) {
    const auto vertexBytes = static_cast<GLsizeiptr>(data.Vertices.size() * sizeof(Vertex));
    const auto indexBytes = static_cast<GLsizeiptr>(data.Indices.size() * sizeof(std::uint32_t));
    const GLenum usage = mesh.Usage == MeshUsage::Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBindVertexArray(mesh.Vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.Vbo);
    // Capacity does not shrink. A smaller mesh overwrites the front of the store, and IndexCount
    // keeps the old remainder from being drawn.
    if (vertexBytes > mesh.VertexCapacity) {
        // Dynamic meshes grow with headroom, so a chunk that gains a few walls reuses its store.
        mesh.VertexCapacity =
            mesh.Usage == MeshUsage::Dynamic ? vertexBytes + vertexBytes / 2 : vertexBytes;
        glBufferData(GL_ARRAY_BUFFER, mesh.VertexCapacity, nullptr, usage);
    }
    if (vertexBytes > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, data.Vertices.data());
    }
    // The index buffer binding belongs to the bound vertex array, so this is done while the mesh's
    // own one is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.Ibo);
    if (indexBytes > mesh.IndexCapacity) {
        mesh.IndexCapacity =
            mesh.Usage == MeshUsage::Dynamic ? indexBytes + indexBytes / 2 : indexBytes;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.IndexCapacity, nullptr, usage);
    }
    if (indexBytes > 0) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, data.Indices.data());
    }
    glBindVertexArray(0);
    mesh.IndexCount = static_cast<GLsizei>(data.Indices.size());
    glm::vec3 lo = data.BoundsMin;
    glm::vec3 hi = data.BoundsMax;
    // A minimum above the maximum means that no bounds were given, so they are measured from the
    // vertices.
    if (lo.x > hi.x && !data.Vertices.empty()) {
        lo = hi = data.Vertices.front().Position;
        for (const Vertex& v : data.Vertices) {
            lo = glm::min(lo, v.Position);
            hi = glm::max(hi, v.Position);
        }
    }
    // DrawScene sorts by this point. Bounds from (0, 0, 0) to (4, 2, 0) give (2, 1, 0); a mesh
    // with neither bounds nor vertices gets its origin.
    mesh.Centre = lo.x <= hi.x ? (lo + hi) * 0.5f : glm::vec3(0.0f);
    ++_uploadsSinceRender;
    _bytesSinceRender += vertexBytes + indexBytes;
}

MeshId GlRenderer::CreateMesh(const MeshData& data, MeshUsage usage) {
    const std::uint32_t index = TakeSlot(_meshes, _freeMeshes);
    Mesh& mesh = _meshes[index];
    // Starts from zero capacities, so Upload allocates stores for the new buffers.
    mesh = Mesh{};
    // One counter serves meshes, textures and targets, so a reused slot gets a different number
    // than before.
    mesh.Generation = ++_generation;
    mesh.Usage = usage;
    glGenVertexArrays(1, &mesh.Vao);
    glGenBuffers(1, &mesh.Vbo);
    glGenBuffers(1, &mesh.Ibo);
    glBindVertexArray(mesh.Vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.Vbo);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    // Each pointer call stores the bound vertex buffer in the vertex array, so drawing later needs
    // just the array.
    glEnableVertexAttribArray(kAttrPosition);
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, Position)));
    glEnableVertexAttribArray(kAttrNormal);
    glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, Normal)));
    glEnableVertexAttribArray(kAttrColor);
    glVertexAttribPointer(kAttrColor, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, Color)));
    glEnableVertexAttribArray(kAttrUv);
    glVertexAttribPointer(kAttrUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, Uv)));
    // The instance attributes read the shared instance buffer; their offsets are set per draw.
    glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
    // Four matrix columns and the tint. A divisor of 1 moves them on once per instance instead of
    // once per vertex.
    for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(kAttrModel + i);
        glVertexAttribDivisor(kAttrModel + i, 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.Ibo);
    glBindVertexArray(0);
    // Comes after the set-up, because Upload binds the vertex array and unbinds it when finished.
    Upload(mesh, data);
    ++_liveMeshes;
    return {index, mesh.Generation};
}

// The id and the usage chosen at creation stay the same. An outdated id changes nothing and gives
// false.
bool GlRenderer::UpdateMesh(MeshId id, const MeshData& data) {
    Mesh* mesh = FindMesh(id);
    if (mesh == nullptr) {
        return false;
    }
    Upload(*mesh, data);
    return true;
}

void GlRenderer::DestroyMesh(MeshId id) {
    Mesh* mesh = FindMesh(id);
    // Destroying twice stops here, which keeps the index from entering the free list twice and
    // being given to two meshes.
    if (mesh == nullptr) {
        return;
    }
    glDeleteVertexArrays(1, &mesh->Vao);
    glDeleteBuffers(1, &mesh->Vbo);
    glDeleteBuffers(1, &mesh->Ibo);
    *mesh = Mesh{};
    _freeMeshes.push_back(id.Index);
    --_liveMeshes;
}

// --- textures and targets -------------------------------------------------------------

GlRenderer::Texture* GlRenderer::FindTexture(TextureId id) {
    if (!id || id.Index >= _textures.size() || _textures[id.Index].Generation != id.Generation) {
        return nullptr;
    }
    return &_textures[id.Index];
}

const GlRenderer::Texture* GlRenderer::FindTexture(TextureId id) const {
    // The cast only shares the lookup, which changes nothing; callers get a const pointer back.
    return const_cast<GlRenderer*>(this)->FindTexture(id);
}

// Null pixels reserve storage with undefined contents, as CreateRenderTarget does. A size outside
// the driver's limit gives an empty id and uses no slot.
TextureId GlRenderer::CreateTexture(int width, int height, const std::uint8_t* pixels,
                                    const TextureOptions& options) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        Log().error("renderer: a {} x {} texture cannot be made", width, height);
        return {};
    }
    const std::uint32_t index = TakeSlot(_textures, _freeTextures);
    Texture& t = _textures[index];
    t = Texture{};
    t.Generation = ++_generation;
    t.Width = width;
    t.Height = height;
    t.Options = options;
    glGenTextures(1, &t.Id);
    glBindTexture(GL_TEXTURE_2D, t.Id);
    const bool r8 = options.Format == TextureFormat::R8;
    glTexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, width, height, 0, r8 ? GL_RED : GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels);
    const GLint filter = options.Linear ? GL_LINEAR : GL_NEAREST;
    // Shrinking may blend between mipmap levels, while enlarging reads the base level, so the
    // magnifying filter below has no mipmap form.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    options.Mipmaps
                        ? (options.Linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST)
                        : filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    const GLint wrap = options.Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Without pixels there is nothing to reduce yet; UpdateTexture builds the levels once data
    // arrives.
    if (options.Mipmaps && pixels != nullptr) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    return {index, t.Generation};
}

bool GlRenderer::UpdateTexture(TextureId id, int x, int y, int width, int height,
                               const std::uint8_t* pixels) {
    Texture* t = FindTexture(id);
    // The rectangle must lie wholly inside: in a texture 64 wide, x 60 with width 4 is accepted
    // and width 5 is refused.
    if (t == nullptr || pixels == nullptr || x < 0 || y < 0 || width < 0 || height < 0 ||
        x + width > t->Width || y + height > t->Height) {
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, t->Id);
    const bool r8 = t->Options.Format == TextureFormat::R8;
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, r8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels);
    // The smaller levels are derived from the base level and would otherwise still show the old
    // pixels.
    if (t->Options.Mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    // Widened before the multiplication, so large updates do not overflow an int.
    _bytesSinceRender += static_cast<std::int64_t>(width) * height *
                         static_cast<std::int64_t>(BytesPerPixel(t->Options.Format));
    return true;
}

void GlRenderer::DestroyTexture(TextureId id) {
    Texture* t = FindTexture(id);
    if (t == nullptr) {
        return;
    }
    glDeleteTextures(1, &t->Id);
    *t = Texture{};
    _freeTextures.push_back(id.Index);
}

RenderTargetId GlRenderer::CreateRenderTarget(int width, int height) {
    // Made first, so a bad size is turned away before a target slot is taken. As an ordinary
    // texture it can be drawn with through TargetTexture.
    const TextureId colour = CreateTexture(width, height, nullptr, {});
    if (!colour) {
        return {};
    }
    const std::uint32_t index = TakeSlot(_targets, _freeTargets);
    Target& t = _targets[index];
    t = Target{};
    t.Generation = ++_generation;
    t.Colour = colour;
    t.Width = width;
    t.Height = height;
    glGenFramebuffers(1, &t.Fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.Fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           FindTexture(colour)->Id, 0);
    // Depth is a renderbuffer because it is tested against but not read as a texture.
    glGenRenderbuffers(1, &t.Depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.Depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.Depth);
    // The check looks at the bound framebuffer, so it comes before unbinding.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Log().error("renderer: a {} x {} render target is not usable", width, height);
        // The slot is already filled in, so the normal path frees the framebuffer, depth and
        // colour texture and returns the slot.
        DestroyRenderTarget({index, t.Generation});
        return {};
    }
    return {index, t.Generation};
}

TextureId GlRenderer::TargetTexture(RenderTargetId id) const {
    if (!id || id.Index >= _targets.size() || _targets[id.Index].Generation != id.Generation) {
        return {};
    }
    // The texture belongs to the target and is destroyed with it.
    return _targets[id.Index].Colour;
}

void GlRenderer::DestroyRenderTarget(RenderTargetId id) {
    if (!id || id.Index >= _targets.size() || _targets[id.Index].Generation != id.Generation) {
        return;
    }
    Target& t = _targets[id.Index];
    // The framebuffer goes before the colour texture attached to it.
    glDeleteFramebuffers(1, &t.Fbo);
    glDeleteRenderbuffers(1, &t.Depth);
    DestroyTexture(t.Colour);
    t = Target{};
    _freeTargets.push_back(id.Index);
}

void GlRenderer::BindTexture(TextureId id, GLuint unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    const Texture* t = FindTexture(id);
    glBindTexture(GL_TEXTURE_2D, t != nullptr ? t->Id : _white);
}

// --- frames ---------------------------------------------------------------------------

void GlRenderer::Render(const FrameData& frame) {
    // Uploads made since the last Render are credited to this frame, and the counters start again
    // for the next.
    _stats = RenderStats{};
    _stats.MeshUploads = _uploadsSinceRender;
    _stats.UploadedBytes = _bytesSinceRender;
    _uploadsSinceRender = 0;
    _bytesSinceRender = 0;
    for (const RenderPass& pass : frame.Passes) {
        if (pass.Width <= 0 || pass.Height <= 0) {
            continue;  // a minimised window: nothing to draw into
        }
        bool offscreen = false;
        if (pass.Target) {
            const auto& slot = _targets;
            // A pass into a destroyed target is skipped and not counted, instead of landing in
            // some other framebuffer.
            if (pass.Target.Index >= slot.size() ||
                slot[pass.Target.Index].Generation != pass.Target.Generation) {
                continue;
            }
            glBindFramebuffer(GL_FRAMEBUFFER, slot[pass.Target.Index].Fbo);
            offscreen = true;
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // Offscreen passes leave this size alone, so ReadPixels still matches the window.
            _windowWidth = pass.Width;
            _windowHeight = pass.Height;
        }
        DrawPass(pass, offscreen);
        ++_stats.Passes;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Call after Render and before the buffers are swapped, since a swap leaves the back buffer
// undefined. Gives false if no window pass has set a size yet.
bool GlRenderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    width = _windowWidth;
    height = _windowHeight;
    if (width <= 0 || height <= 0) {
        return false;
    }
    // The cast comes first so that the product is computed in size_t.
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL's rows start at the bottom.
    rgba.resize(raw.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Copies rows in reverse: with height 3, output rows 0, 1 and 2 come from rows 2, 1 and 0.
    for (int y = 0; y < height; ++y) {
        std::memcpy(rgba.data() + static_cast<std::size_t>(y) * row,
                    raw.data() + static_cast<std::size_t>(height - 1 - y) * row, row);
    }
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        rgba[i] = 255;  // the window has no meaningful alpha
    }
    return glGetError() == GL_NO_ERROR;
}

}  // namespace engine::render::gl
