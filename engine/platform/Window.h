// The program's window as the engine sees it: size in pixels and points, the events of the
// desktop (resize, focus, minimise, close) and the input events it gathered. The SDL window
// implements it with a GL 3.3 context; the null window has a fixed size and no events.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

struct WindowEvents {
    bool CloseRequested = false;  // the close button, or the desktop asking to quit
    bool Resized = false;
    bool FocusLost = false;
    bool FocusGained = false;
    bool Minimized = false;
    bool Restored = false;
};

struct WindowOptions {
    std::string Title = "valdrix";
    int Width = 1280;  // points (logical size); the drawable may have more pixels (high-DPI)
    int Height = 720;
    bool Fullscreen = false;
    bool Resizable = true;
    bool Vsync = true;
};

class Window {
public:
    virtual ~Window() = default;

    // Pulls what happened since the last call: input goes to `input` (in order), the rest is
    // answered. Called once per frame, after input.BeginFrame().
    virtual WindowEvents Poll(InputState& input) = 0;
    // Drawable size in pixels (0 x 0 while minimised).
    virtual glm::ivec2 PixelSize() const = 0;
    // Pixels per point: 2 on a high-DPI screen, 1 otherwise.
    virtual float PixelScale() const = 0;
    virtual bool Focused() const = 0;
    virtual bool Minimized() const = 0;

    virtual void SetFullscreen(bool fullscreen) = 0;
    virtual bool Fullscreen() const = 0;
    // False when the driver refuses (the frame cap then paces the loop alone).
    virtual bool SetVsync(bool on) = 0;
    // Text input for an input field: IME on, candidate window near `area` (pixels).
    virtual void StartTextInput(const glm::vec4& area) = 0;
    virtual void StopTextInput() = 0;
    // Shows the finished frame.
    virtual void Present() = 0;
};

// A window that is never shown: fixed pixel size, no events. Headless runs and tests use it to
// lay out and "draw" at a chosen size.
class NullWindow final : public Window {
public:
    explicit NullWindow(glm::ivec2 size = {1280, 720}, float pixelScale = 1.0f)
        : _size(size), _scale(pixelScale) {}

    WindowEvents Poll(InputState& /*input*/) override { return {}; }
    glm::ivec2 PixelSize() const override { return _size; }
    float PixelScale() const override { return _scale; }
    bool Focused() const override { return true; }
    bool Minimized() const override { return _size.x <= 0 || _size.y <= 0; }
    void SetFullscreen(bool fullscreen) override { _fullscreen = fullscreen; }
    bool Fullscreen() const override { return _fullscreen; }
    bool SetVsync(bool /*on*/) override { return false; }
    void StartTextInput(const glm::vec4& /*area*/) override { _textInput = true; }
    void StopTextInput() override { _textInput = false; }
    void Present() override {}

    void SetPixelSize(glm::ivec2 size) { _size = size; }
    bool TextInputActive() const { return _textInput; }

private:
    glm::ivec2 _size;
    float _scale;
    bool _fullscreen = false;
    bool _textInput = false;
};

// The window of this process, for the few places that need it (text input, fullscreen); a
// 1280 x 720 null window until the program installs its own.
Window& CurrentWindow();
void SetCurrentWindow(Window* window);

}  // namespace engine
