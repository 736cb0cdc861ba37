// Puts a window in front of an engine: installs the engine's input and render hooks, so each
// frame polls the window, hands input to the interface kit, gathers the scene and the
// interface into one frame, renders and presents it. It also answers the desktop: focus loss
// lets go of all input and tells the game (which pauses and saves), minimising suspends the
// loop, the close button tells the game to quit (it saves) and ends the loop. F3 shows the FPS
// overlay, F11 toggles fullscreen. Works the same with a NullWindow and the null renderer.
#pragma once

#include <chrono>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/FpsOverlay.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiSystem.h"

namespace engine {

struct PresenterOptions {
    // Input comes only from the input feed (a script): the desktop's input and focus changes
    // are ignored, so a scripted run plays the same way on any desktop.
    bool ScriptedInput = false;
    bool ShowFps = false;
    // A phone's insets simulated on the desktop, in points (left, top, right, bottom): the
    // interface is told the window minus these is its safe area. All 0: the whole window.
    glm::vec4 SafeAreaInsets{0.0f};
};

class Presenter {
public:
    // Installs the hooks on `engine` and makes `window` the current window. Both must outlive
    // the presenter.
    Presenter(Engine& engine, Window& window, PresenterOptions options = {});
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Called each frame after the window's input, to push more events (a script player).
    void SetInputFeed(std::function<void(InputState&)> feed) { _feed = std::move(feed); }
    // Called after the frame is rendered and before it is shown (screenshots read it then).
    void SetAfterRender(std::function<void()> afterRender) {
        _afterRender = std::move(afterRender);
    }

    // Tells the game to quit (once; it saves) and ends the loop after this frame.
    void RequestQuit();
    bool QuitRequested() const { return _quit; }

    // Minimised: nothing to show, so the loop stops running game frames until restored, as an
    // application sent to the background does. Polls the window and sleeps a little.
    bool Suspended() const { return _window.Minimized() && !_options.ScriptedInput; }
    void PollWhileSuspended(std::chrono::milliseconds nap = std::chrono::milliseconds(50));

    ui::UiViewport Viewport() const;
    void SetUiScale(float scale);
    FpsOverlay& Overlay() { return _overlay; }
    bool Paused() const { return _paused; }
    std::int64_t FramesPresented() const { return _presented; }

private:
    void InputHook();
    void RenderHook();
    void Answer(const WindowEvents& events, InputState& input);

    Engine& _engine;
    Window& _window;
    PresenterOptions _options;
    std::function<void(InputState&)> _feed;
    std::function<void()> _afterRender;
    FpsOverlay _overlay;
    float _uiScale = 1.0f;
    bool _quit = false;
    bool _focused = true;
    bool _paused = false;
    std::int64_t _presented = 0;
    std::chrono::steady_clock::time_point _lastFrame{};
    render::FrameData _frame;
    std::vector<render::RenderPass> _offscreen;
};

}  // namespace engine
