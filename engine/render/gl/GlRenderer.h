// The OpenGL 3.3 core renderer (through libepoxy). Needs a current GL 3.3 context, which the
// window creates. Scene items sharing mesh and material are drawn instanced; the interface is
// batched into one vertex stream per frame.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/gl/GlProgram.h"

namespace engine::render::gl {

class GlRenderer final : public Renderer {
public:
    // Answers nullptr with the reason in `error` when the current context is not GL 3.3 core
    // or the shaders do not build.
    static std::unique_ptr<GlRenderer> Create(std::string& error);
    ~GlRenderer() override;

    std::string Name() const override { return _name; }

    MeshId CreateMesh(const MeshData& data, MeshUsage usage) override;
    bool UpdateMesh(MeshId mesh, const MeshData& data) override;
    void DestroyMesh(MeshId mesh) override;
    int MeshCount() const override { return _liveMeshes; }

    TextureId CreateTexture(int width, int height, const std::uint8_t* pixels,
                            const TextureOptions& options) override;
    bool UpdateTexture(TextureId texture, int x, int y, int width, int height,
                       const std::uint8_t* pixels) override;
    void DestroyTexture(TextureId texture) override;

    RenderTargetId CreateRenderTarget(int width, int height) override;
    TextureId TargetTexture(RenderTargetId target) const override;
    void DestroyRenderTarget(RenderTargetId target) override;

    void Render(const FrameData& frame) override;
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;
    const RenderStats& LastStats() const override { return _stats; }

private:
    struct Mesh {
        std::uint32_t Generation = 0;
        GLuint Vao = 0;
        GLuint Vbo = 0;
        GLuint Ibo = 0;
        GLsizeiptr VertexCapacity = 0;  // bytes
        GLsizeiptr IndexCapacity = 0;
        GLsizei IndexCount = 0;
        MeshUsage Usage = MeshUsage::Static;
        glm::vec3 Centre{0.0f};  // of its bounds, object space: where it sits for sorting
    };
    struct Texture {
        std::uint32_t Generation = 0;
        GLuint Id = 0;
        int Width = 0;
        int Height = 0;
        TextureOptions Options;
    };
    struct Target {
        std::uint32_t Generation = 0;
        GLuint Fbo = 0;
        GLuint Depth = 0;
        TextureId Colour;
        int Width = 0;
        int Height = 0;
    };
    struct SceneUniforms {
        GLint ViewProj, CameraPos, Color, Emissive, Lit, Fog, HasTexture, Texture, SunDir, SunColor,
            SkyAmbient, GroundAmbient, FogColor, FogRange;
    };
    struct UiVertex {
        float X, Y, U, V;
        float R, G, B, A;
        float CenterX, CenterY, HalfW, HalfH;
        float Radius, Softness, Mode, Pad;
    };

    GlRenderer() = default;
    bool Init(std::string& error);
    Mesh* FindMesh(MeshId id);
    Texture* FindTexture(TextureId id);
    const Texture* FindTexture(TextureId id) const;
    void Upload(Mesh& mesh, const MeshData& data);
    void BindTexture(TextureId id, GLuint unit);

    void DrawPass(const RenderPass& pass, bool offscreen);
    void DrawSky(const RenderPass& pass, const glm::mat4& viewProj);
    void DrawScene(const RenderPass& pass, const glm::mat4& viewProj);
    void DrawUi(const RenderPass& pass, bool offscreen);

    std::string _name;
    std::vector<Mesh> _meshes;
    std::vector<std::uint32_t> _freeMeshes;
    int _liveMeshes = 0;
    std::vector<Texture> _textures;
    std::vector<std::uint32_t> _freeTextures;
    std::vector<Target> _targets;
    std::vector<std::uint32_t> _freeTargets;
    std::uint32_t _generation = 0;

    GlProgram _scene;
    GlProgram _sky;
    GlProgram _ui;
    SceneUniforms _su{};
    GLint _skyInvViewProj = -1, _skyCameraPos = -1, _skyTop = -1, _skyHorizon = -1;
    GLint _uiViewport = -1, _uiTexture = -1, _uiFlip = -1;
    GLuint _white = 0;  // 1 x 1 white texture for untextured draws
    GLuint _instanceVbo = 0;
    GLsizeiptr _instanceCapacity = 0;
    GLuint _emptyVao = 0;  // for the full-screen sky triangle
    GLuint _uiVao = 0;
    GLuint _uiVbo = 0;
    GLsizeiptr _uiCapacity = 0;

    // Reused per frame.
    std::vector<std::uint32_t> _order;
    std::vector<float> _depths;  // per item: view-space depth of its mesh's centre
    // Items drawn with one instanced call.
    struct Batch {
        std::uint32_t First = 0;  // into _order
        std::uint32_t Count = 0;
        float Nearest = 0.0f;        // view-space depth of its nearest item
        std::uint32_t Instance = 0;  // its first instance in the instance buffer
    };
    std::vector<Batch> _batches;
    std::vector<float> _instanceData;
    std::vector<UiVertex> _uiVertices;

    RenderStats _stats;
    int _uploadsSinceRender = 0;
    std::int64_t _bytesSinceRender = 0;
    int _windowWidth = 0;
    int _windowHeight = 0;
};

}  // namespace engine::render::gl
