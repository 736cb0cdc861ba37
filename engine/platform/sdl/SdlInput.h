// SDL events turned into the engine's input events and window events, and game controllers
// opened and closed as they come and go. The SDL window feeds every polled event through it;
// tests feed it from SDL's virtual joysticks without a window.
#pragma once

#include <SDL.h>
#include <glm/vec2.hpp>

#include <map>

#include "engine/input/Input.h"
#include "engine/platform/Window.h"

namespace engine::sdl {

class SdlInput {
public:
    SdlInput() = default;
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Mouse positions arrive in window points; `pixelsPerPoint` turns them into drawable
    // pixels. Touch positions arrive as fractions of the window; `drawableSize` scales them.
    void SetSurface(glm::vec2 pixelsPerPoint, glm::ivec2 drawableSize);

    // Applies one SDL event: input to `input`, desktop changes to `events`. Events of
    // devices or kinds the engine does not use are ignored.
    void Translate(const SDL_Event& event, InputState& input, WindowEvents& events);

    int OpenPads() const { return static_cast<int>(_pads.size()); }
    // Closes every open controller (before the controller subsystem shuts down).
    void ClosePads();

private:
    void PadAdded(int deviceIndex, InputState& input);
    void PadRemoved(SDL_JoystickID instance, InputState& input);

    glm::vec2 _pixelsPerPoint{1.0f};
    glm::ivec2 _drawable{0};
    std::map<SDL_JoystickID, SDL_GameController*> _pads;
};

// The engine's key for an SDL scancode (the key's place on the keyboard, so WASD steers on
// any layout); Unknown for keys the engine has no name for.
Key KeyFromScancode(SDL_Scancode scancode);

}  // namespace engine::sdl
