// Hidden GL test window through SDL (tests may use backends directly).
#include "support/GlContext.h"

#include <SDL2/SDL.h>

namespace testsupport {

// Makes a hidden window and a GL context and keeps them until destruction. Each step that fails
// undoes the ones before it, stores the SDL error for Why() and leaves Ok() false with both
// pointers null, so the destructor has nothing left to release.
GlContext::GlContext(int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        _why = std::string("no display for GL tests: ") + SDL_GetError();
        return;
    }
    // SDL reads these attributes while creating the window and context, so they must be set first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("valdrix test", 0, 0, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        _why = std::string("no GL window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        _why = std::string("no GL 3.3 context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    _window = window;
    _context = context;
    _ok = true;
}

GlContext::~GlContext() {
    if (_context != nullptr) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    }
    // A stored window also means the video subsystem is still held; failed constructors have
    // already given it back.
    if (_window != nullptr) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

}  // namespace testsupport
