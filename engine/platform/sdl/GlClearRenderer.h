// A stand-in renderer for the window until the full GL renderer is installed: it paints the
// window pass's sky gradient and the plain (untextured) interface rectangles with scissored
// clears, keeps resource bookkeeping like the null renderer, and reads pixels back.
#pragma once

#include "engine/render/NullRenderer.h"
#include "engine/render/Renderer.h"

namespace engine::sdl {

class GlClearRenderer final : public render::Renderer {
public:
    // Needs the window's GL context current.
    GlClearRenderer();

    std::string Name() const override { return _name; }

    render::MeshId CreateMesh(const render::MeshData& data, render::MeshUsage usage) override {
        return _books.CreateMesh(data, usage);
    }
    bool UpdateMesh(render::MeshId mesh, const render::MeshData& data) override {
        return _books.UpdateMesh(mesh, data);
    }
    void DestroyMesh(render::MeshId mesh) override { _books.DestroyMesh(mesh); }
    int MeshCount() const override { return _books.MeshCount(); }
    render::TextureId CreateTexture(int width, int height, const std::uint8_t* pixels,
                                    const render::TextureOptions& options) override {
        return _books.CreateTexture(width, height, pixels, options);
    }
    bool UpdateTexture(render::TextureId texture, int x, int y, int width, int height,
                       const std::uint8_t* pixels) override {
        return _books.UpdateTexture(texture, x, y, width, height, pixels);
    }
    void DestroyTexture(render::TextureId texture) override { _books.DestroyTexture(texture); }
    render::RenderTargetId CreateRenderTarget(int width, int height) override {
        return _books.CreateRenderTarget(width, height);
    }
    render::TextureId TargetTexture(render::RenderTargetId target) const override {
        return _books.TargetTexture(target);
    }
    void DestroyRenderTarget(render::RenderTargetId target) override {
        _books.DestroyRenderTarget(target);
    }

    void Render(const render::FrameData& frame) override;
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;
    const render::RenderStats& LastStats() const override { return _stats; }

private:
    render::NullRenderer _books;
    render::RenderStats _stats;
    std::string _name;
    int _width = 0;
    int _height = 0;
};

}  // namespace engine::sdl
