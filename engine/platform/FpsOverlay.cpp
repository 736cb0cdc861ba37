// FPS overlay: averaged timing and its text laid out with the current fonts.
#include "engine/platform/FpsOverlay.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/render/Text.h"

namespace engine {

namespace {

// Averages are refreshed twice a second, so the numbers stay readable.
constexpr double kAverageSeconds = 0.5;

}  // namespace

// Adds the frame to a running window and publishes new averages only when the window is full; in
// between, the shown figures stand still.
void FpsOverlay::FrameDone(double seconds) {
    // Negated so that NaN is dropped along with negative durations; either would spoil the sums.
    if (!(seconds >= 0.0)) {
        return;
    }
    _windowSeconds += seconds;
    ++_windowFrames;
    // The second test publishes the very first frame at once. Later, 30 frames totalling 0.5 s
    // give 500 / 30 = 16.7 ms and 30 / 0.5 = 60 fps.
    if (_windowSeconds >= kAverageSeconds || _fps == 0.0) {
        _frameMs = _windowSeconds * 1000.0 / _windowFrames;
        // A zero-length window reports 0 fps instead of dividing by zero, and that 0 makes the
        // next frame publish again.
        _fps = _windowSeconds > 0.0 ? _windowFrames / _windowSeconds : 0.0;
        _windowSeconds = 0.0;
        _windowFrames = 0;
    }
}

std::vector<std::string> FpsOverlay::Lines(const std::string& renderer,
                                           const render::RenderStats& stats) const {
    return {
        fmt::format("{:.0f} fps  {:.1f} ms", _fps, _frameMs),
        renderer,
        fmt::format("{} draw calls  {} triangles", stats.DrawCalls, stats.Triangles),
    };
}

// Lays out every line before emitting anything, because the panel needs the widest line and goes
// into `out` ahead of its glyphs.
void FpsOverlay::Append(std::vector<render::UiQuad>& out, float pixelScale,
                        const std::string& renderer, const render::RenderStats& stats) const {
    const float scale = std::max(pixelScale, 0.5f);
    const float margin = 8.0f * scale;
    const float padding = 6.0f * scale;
    render::TextStyle style;
    style.PixelSize = 15.0f * scale;
    style.OutlinePx = 1.0f * scale;
    render::FontSystem& fonts = render::CurrentFonts();
    const float lineHeight = fonts.LineHeight(style.PixelSize);

    std::vector<render::TextLayout> layouts;
    float width = 0.0f;
    for (const std::string& line : Lines(renderer, stats)) {
        layouts.push_back(fonts.Layout(line, style));
        width = std::max(width, layouts.back().Size.x);
    }
    render::UiQuad panel;
    // At scale 1 the panel starts at (8, 8), the text at (14, 14), and the panel is 12 pixels
    // wider than the widest line.
    panel.Rect = {margin, margin, width + 2.0f * padding,
                  lineHeight * static_cast<float>(layouts.size()) + 2.0f * padding};
    panel.Color = {0.0f, 0.0f, 0.0f, 0.6f};
    panel.CornerRadius = 6.0f * scale;
    out.push_back(panel);

    glm::vec2 origin(margin + padding, margin + padding);
    for (const render::TextLayout& layout : layouts) {
        for (const render::GlyphQuad& glyph : layout.Glyphs) {
            render::UiQuad quad;
            // Glyph rectangles are relative to their own line, so the line's origin is added here.
            quad.Rect = {origin.x + glyph.Rect.X, origin.y + glyph.Rect.Y, glyph.Rect.W,
                         glyph.Rect.H};
            quad.Uv = glyph.Uv;
            quad.Texture = glyph.Atlas;
            quad.AlphaTexture = true;
            quad.Color = glyph.Outline ? glm::vec4(0.0f, 0.0f, 0.0f, 1.0f) : glm::vec4(1.0f);
            out.push_back(quad);
        }
        origin.y += lineHeight;
    }
}

}  // namespace engine
