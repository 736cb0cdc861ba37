// The F3 overlay: frames per second and frame time averaged over half a second, the renderer's
// name and the last frame's draw calls, as interface quads in the window's top-left corner.
#pragma once

#include <glm/vec2.hpp>

#include <string>
#include <vector>

#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"

namespace engine {

class FpsOverlay {
public:
    // One finished frame that took `seconds` of wall time.
    void FrameDone(double seconds);
    double Fps() const { return _fps; }
    double FrameMs() const { return _frameMs; }

    bool Shown() const { return _shown; }
    void SetShown(bool shown) { _shown = shown; }
    void Toggle() { _shown = !_shown; }

    // The lines shown, e.g. "60 fps  16.7 ms".
    std::vector<std::string> Lines(const std::string& renderer,
                                   const render::RenderStats& stats) const;
    // Appends the backing panel and the text (scaled by `pixelScale`) to `out`.
    void Append(std::vector<render::UiQuad>& out, float pixelScale, const std::string& renderer,
                const render::RenderStats& stats) const;

private:
    bool _shown = false;
    double _windowSeconds = 0.0;
    int _windowFrames = 0;
    double _fps = 0.0;
    double _frameMs = 0.0;
};

}  // namespace engine
