// The desktop window: SDL2 with an OpenGL 3.3 core context made current on the calling
// thread, high-DPI drawable, resizable, desktop fullscreen, vsync, and every SDL event turned
// into the engine's input and window events.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/Window.h"

struct SDL_Window;

namespace engine::sdl {

class SdlInput;

enum class WindowFailure {
    None,
    NoDisplay,  // no video device to open a window on (no X11 or Wayland server)
    NoOpenGl,   // a window, but no OpenGL 3.3 core context on it
};

class SdlWindow final : public Window {
public:
    struct OpenResult {
        std::unique_ptr<SdlWindow> Window;
        WindowFailure Failure = WindowFailure::None;
        std::string Message;  // one line, when the window could not be opened
    };
    // Opens and shows the window with its GL context current. Game controllers connected
    // now arrive as connection events on the first polls.
    static OpenResult Open(const WindowOptions& options);
    ~SdlWindow() override;

    WindowEvents Poll(InputState& input) override;
    glm::ivec2 PixelSize() const override;
    float PixelScale() const override;
    bool Focused() const override { return _focused; }
    bool Minimized() const override { return _minimized; }
    void SetFullscreen(bool fullscreen) override;
    bool Fullscreen() const override;
    bool SetVsync(bool on) override;
    void StartTextInput(const glm::vec4& area) override;
    void StopTextInput() override;
    void Present() override;

    // "4.5 (Core Profile) Mesa 22.3.6" and the like.
    const std::string& GlVersion() const { return _glVersion; }
    int OpenPads() const;

private:
    SdlWindow();
    void UpdateSurface();

    SDL_Window* _window = nullptr;
    void* _context = nullptr;  // SDL_GLContext
    std::unique_ptr<SdlInput> _input;
    bool _focused = true;
    bool _minimized = false;
    std::string _glVersion;
};

}  // namespace engine::sdl
