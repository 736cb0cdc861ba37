// SDL window with a GL 3.3 core context: opening with clear failures, the event pump, pixel
// sizes on high-DPI screens, fullscreen, vsync and IME text input.
#include "engine/platform/sdl/SdlWindow.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/sdl/SdlInput.h"

namespace engine::sdl {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER;

// Drawable pixels per window point on each axis (2 on a high-DPI screen).
glm::vec2 PixelsPerPoint(SDL_Window* window, glm::ivec2& drawable) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GL_GetDrawableSize(window, &drawable.x, &drawable.y);
    return {
        w > 0 && drawable.x > 0 ? static_cast<float>(drawable.x) / static_cast<float>(w) : 1.0f,
        h > 0 && drawable.y > 0 ? static_cast<float>(drawable.y) / static_cast<float>(h) : 1.0f};
}

}  // namespace

SdlWindow::OpenResult SdlWindow::Open(const WindowOptions& options) {
    OpenResult result;
    // Touch arrives as touch only (no doubled mouse clicks); long IME compositions whole.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_APP_NAME, "valdrix");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        result.Failure = WindowFailure::NoDisplay;
        result.Message = std::string("no display to open a window on (") + SDL_GetError() + ")";
        return result;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log().warn("gamepads are not available: {}", SDL_GetError());
    }

    std::unique_ptr<SdlWindow> window(new SdlWindow());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (options.Resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (options.Fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window->_window =
        SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(1, options.Width), std::max(1, options.Height), flags);
    if (window->_window == nullptr) {
        result.Failure = WindowFailure::NoOpenGl;
        result.Message = std::string("cannot open an OpenGL window (") + SDL_GetError() + ")";
        return result;
    }
    window->_context = SDL_GL_CreateContext(window->_window);
    if (window->_context == nullptr) {
        result.Failure = WindowFailure::NoOpenGl;
        result.Message = std::string("OpenGL 3.3 core is not available (") + SDL_GetError() + ")";
        return result;
    }
    SDL_GL_MakeCurrent(window->_window, window->_context);
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        result.Failure = WindowFailure::NoOpenGl;
        result.Message = std::string("OpenGL 3.3 core is not available (the driver offers ") +
                         (version != nullptr ? version : "no version") + ")";
        return result;
    }
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    window->_glVersion = version != nullptr ? version : "";
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    Log().info("window: OpenGL {} on {}", window->_glVersion,
               renderer != nullptr ? renderer : "an unnamed renderer");

    // Small enough for any layout to still work, never above the size asked for.
    SDL_SetWindowMinimumSize(window->_window, std::min(320, std::max(1, options.Width)),
                             std::min(180, std::max(1, options.Height)));
    // SDL starts with text input on; the IME should only take keys while a field wants text.
    SDL_StopTextInput();
    window->SetVsync(options.Vsync);
    SDL_ShowWindow(window->_window);
    window->UpdateSurface();
    result.Window = std::move(window);
    return result;
}

SdlWindow::SdlWindow() : _input(std::make_unique<SdlInput>()) {}

int SdlWindow::OpenPads() const {
    return _input->OpenPads();
}

SdlWindow::~SdlWindow() {
    if (_context != nullptr) {
        SDL_GL_DeleteContext(_context);
    }
    if (_window != nullptr) {
        SDL_DestroyWindow(_window);
    }
    // Controllers close before their subsystem goes; other subsystems (audio) stay up.
    _input->ClosePads();
    SDL_QuitSubSystem(kSubsystems);
}

void SdlWindow::UpdateSurface() {
    glm::ivec2 drawable(0);
    const glm::vec2 scale = PixelsPerPoint(_window, drawable);
    _input->SetSurface(scale, drawable);
}

WindowEvents SdlWindow::Poll(InputState& input) {
    WindowEvents events;
    UpdateSurface();
    SDL_Event ev;
    while (SDL_PollEvent(&ev) != 0) {
        WindowEvents one;
        _input->Translate(ev, input, one);
        if (one.Resized || one.Restored) {
            UpdateSurface();
        }
        if (one.FocusLost) {
            _focused = false;
        }
        if (one.FocusGained) {
            _focused = true;
        }
        events.CloseRequested |= one.CloseRequested;
        events.Resized |= one.Resized;
        events.FocusLost |= one.FocusLost;
        events.FocusGained |= one.FocusGained;
        events.Minimized |= one.Minimized;
        events.Restored |= one.Restored;
    }
    _minimized = (SDL_GetWindowFlags(_window) & SDL_WINDOW_MINIMIZED) != 0;
    return events;
}

glm::ivec2 SdlWindow::PixelSize() const {
    if (_minimized) {
        return {0, 0};
    }
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {w, h};
}

float SdlWindow::PixelScale() const {
    glm::ivec2 drawable(0);
    return PixelsPerPoint(_window, drawable).x;
}

void SdlWindow::SetFullscreen(bool fullscreen) {
    // Desktop fullscreen: no mode switch, so alt-tab and screenshots keep working.
    if (SDL_SetWindowFullscreen(_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log().warn("window: fullscreen {} refused: {}", fullscreen ? "on" : "off", SDL_GetError());
    }
    UpdateSurface();
}

bool SdlWindow::Fullscreen() const {
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool SdlWindow::SetVsync(bool on) {
    if (!on) {
        return SDL_GL_SetSwapInterval(0) == 0;
    }
    // Adaptive vsync where the driver has it (a late frame tears instead of waiting a whole
    // refresh), plain vsync otherwise.
    if (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0) {
        return true;
    }
    Log().info("window: vsync is not available ({}); the frame cap paces alone", SDL_GetError());
    return false;
}

void SdlWindow::StartTextInput(const glm::vec4& area) {
    // The candidate window sits under the field; SDL wants the rectangle in points.
    const float scale = PixelScale();
    SDL_Rect rect{static_cast<int>(area.x / scale), static_cast<int>(area.y / scale),
                  static_cast<int>(area.z / scale), static_cast<int>(area.w / scale)};
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
}

void SdlWindow::StopTextInput() {
    SDL_StopTextInput();
}

void SdlWindow::Present() {
    SDL_GL_SwapWindow(_window);
}

}  // namespace engine::sdl
