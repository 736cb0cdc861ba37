// Scissored clears for the sky and plain rectangles; pixels read back top row first.
#include "engine/platform/sdl/GlClearRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

// Paints a frame with glClear alone, each clear limited by the scissor box, so no shader or vertex
// data is involved. Render passes the frame to the bookkeeping renderer first, then for each pass
// that has no target clears the surface, lays down the sky bands and puts the interface rectangles
// on top. It also stores the size of that pass, which ReadPixels later uses to copy the same area
// back. Both need the GL context current.
constexpr int kSkyBands = 48;

// Takes x and y as the lower left corner, in GL rows. The scissor test must already be on,
// otherwise the clear fills the whole surface. Empty sizes leave early because glScissor rejects
// negative ones. Clears don't blend, so a half transparent colour comes out solid.
void ClearRect(int x, int y, int w, int h, const glm::vec4& color) {
    if (w <= 0 || h <= 0) {
        return;
    }
    glScissor(x, y, w, h);
    glClearColor(color.r, color.g, color.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

GlClearRenderer::GlClearRenderer() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    _name = name != nullptr ? name : "OpenGL";
}

void GlClearRenderer::Render(const render::FrameData& frame) {
    _books.Render(frame);
    _stats = render::RenderStats{};
    _stats.Passes = static_cast<int>(frame.Passes.size());
    for (const render::RenderPass& pass : frame.Passes) {
        if (pass.Target || pass.Width <= 0 || pass.Height <= 0) {
            continue;  // offscreen targets wait for the real renderer
        }
        _width = pass.Width;
        _height = pass.Height;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, pass.Width, pass.Height);
        // glClear obeys the scissor box, so the test is off while the whole surface is cleared.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(pass.ClearColor.r, pass.ClearColor.g, pass.ClearColor.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        ++_stats.DrawCalls;
        glEnable(GL_SCISSOR_TEST);
        const render::Lighting& light = pass.Light;
        if (pass.DrawScene && (light.SkyTop.a > 0.0f || light.SkyHorizon.a > 0.0f)) {
            // Top band first; GL counts rows from the bottom.
            for (int band = 0; band < kSkyBands; ++band) {
                // Neighbouring bands share an edge, so integer rounding leaves no gap: at height
                // 100, band 0 covers rows 0 to 2, band 1 rows 2 to 4, and band 47 ends at exactly
                // 100.
                const int y0 = pass.Height * band / kSkyBands;
                const int y1 = pass.Height * (band + 1) / kSkyBands;
                const float t = (static_cast<float>(band) + 0.5f) / kSkyBands;
                ClearRect(0, pass.Height - y1, pass.Width, y1 - y0,
                          glm::mix(light.SkyTop, light.SkyHorizon, t));
                ++_stats.DrawCalls;
            }
        }
        for (const render::UiQuad& quad : pass.Ui) {
            if (quad.Texture || quad.Color.a <= 0.0f) {
                continue;  // glyphs and images need the real renderer
            }
            const int x = static_cast<int>(std::lround(quad.Rect.X));
            const int top = static_cast<int>(std::lround(quad.Rect.Y));
            const int w = static_cast<int>(std::lround(quad.Rect.W));
            const int h = static_cast<int>(std::lround(quad.Rect.H));
            // Turns a top-based rectangle into GL's bottom-based one: height 720, top 100 and h 50
            // give y = 570.
            ClearRect(x, pass.Height - top - h, w, h, quad.Color);
            ++_stats.DrawCalls;
            ++_stats.UiQuads;
        }
        glDisable(GL_SCISSOR_TEST);
    }
}

bool GlClearRenderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (_width <= 0 || _height <= 0) {
        return false;
    }
    width = _width;
    height = _height;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> flipped(row * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    rgba.resize(flipped.size());
    // GL delivers the bottom row first, so row 0 of the result comes from row height - 1.
    for (int y = 0; y < height; ++y) {
        std::copy_n(flipped.data() + static_cast<std::size_t>(height - 1 - y) * row, row,
                    rgba.data() + static_cast<std::size_t>(y) * row);
    }
    return true;
}

}  // namespace engine::sdl
