// The frame around the game: input in, desktop events answered, scene and interface out.
#include "engine/platform/Presenter.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneRenderer.h"

namespace engine {

namespace {

// Behind everything when no scene draws a sky: the horizon colour of the default sky.
constexpr glm::vec4 kClearColor{0.8f, 0.9f, 1.0f, 1.0f};

bool Drawable(glm::ivec2 size) {
    return size.x > 0 && size.y > 0;
}

}  // namespace

Presenter::Presenter(Engine& engine, Window& window, PresenterOptions options)
    : _engine(engine), _window(window), _options(options) {
    _overlay.SetShown(options.ShowFps);
    SetCurrentWindow(&_window);
    _engine.SetInputHook([this] { InputHook(); });
    _engine.SetRenderHook([this] { RenderHook(); });
}

Presenter::~Presenter() {
    _engine.SetInputHook(nullptr);
    _engine.SetRenderHook(nullptr);
    SetCurrentWindow(nullptr);
}

void Presenter::RequestQuit() {
    if (_quit) {
        return;
    }
    _quit = true;
    _engine.NotifyQuit();
}

ui::UiViewport Presenter::Viewport() const {
    ui::UiViewport viewport;
    viewport.PixelSize = _window.PixelSize();
    viewport.PixelScale = _window.PixelScale();
    viewport.UiScale = _uiScale;
    const glm::vec4 insets = _options.SafeAreaInsets * viewport.PixelScale;
    if (insets != glm::vec4(0.0f)) {
        const glm::vec2 size(viewport.PixelSize);
        const float w = size.x - insets.x - insets.z;
        const float h = size.y - insets.y - insets.w;
        // Insets that leave nothing report no safe area at all (the whole window).
        if (w > 0.0f && h > 0.0f) {
            viewport.SafeArea = {insets.x, insets.y, w, h};
        }
    }
    return viewport;
}

void Presenter::SetUiScale(float scale) {
    if (std::isfinite(scale) && scale > 0.0f) {
        _uiScale = std::clamp(scale, 0.5f, 3.0f);
    } else {
        Log().warn("interface scale {} refused; keeping {}", scale, _uiScale);
    }
}

void Presenter::Answer(const WindowEvents& events, InputState& input) {
    if (events.CloseRequested) {
        RequestQuit();
    }
    if (_options.ScriptedInput) {
        return;
    }
    // Keys and buttons held when the window loses focus never see their release: let go of
    // all of them now, or the digger would keep driving.
    if (events.FocusLost) {
        input.ReleaseAll();
    }
    const bool focused = _window.Focused();
    if (focused != _focused) {
        _focused = focused;
        _engine.NotifyFocus(focused);
    }
    const bool paused = !focused || _window.Minimized();
    if (paused != _paused) {
        _paused = paused;
        _engine.NotifyPause(paused);
    }
}

void Presenter::InputHook() {
    InputState& input = CurrentInput();
    input.BeginFrame();
    WindowEvents events;
    if (_options.ScriptedInput) {
        InputState desktop;  // polled so the window stays responsive, then dropped
        events = _window.Poll(desktop);
    } else {
        events = _window.Poll(input);
    }
    if (_feed) {
        _feed(input);
    }
    Answer(events, input);
    if (Application::TakeQuitRequest()) {
        RequestQuit();  // the game asked (a button that quits)
    }
    if (input.KeyPressed(Key::F3)) {
        _overlay.Toggle();
    }
    if (input.KeyPressed(Key::F11)) {
        _window.SetFullscreen(!_window.Fullscreen());
    }
    const ui::UiViewport viewport = Viewport();
    if (Drawable(viewport.PixelSize)) {
        ui::ProcessInput(input, viewport);
    }
}

void Presenter::RenderHook() {
    const auto now = std::chrono::steady_clock::now();
    if (_lastFrame != std::chrono::steady_clock::time_point{}) {
        _overlay.FrameDone(std::chrono::duration<double>(now - _lastFrame).count());
    }
    _lastFrame = now;

    const ui::UiViewport viewport = Viewport();
    if (!Drawable(viewport.PixelSize)) {
        return;  // minimised: nothing to draw into, and no size to divide by
    }
    render::Renderer& renderer = render::CurrentRenderer();
    _offscreen.clear();
    render::RenderPass window;
    window.Width = viewport.PixelSize.x;
    window.Height = viewport.PixelSize.y;
    window.ClearColor = kClearColor;
    render::CollectScene(window, _offscreen);
    ui::CollectUi(window.Ui, viewport);
    if (_overlay.Shown()) {
        _overlay.Append(window.Ui, viewport.PixelScale, renderer.Name(), renderer.LastStats());
    }
    _frame.Passes.clear();
    for (render::RenderPass& pass : _offscreen) {
        _frame.Passes.push_back(std::move(pass));
    }
    _frame.Passes.push_back(std::move(window));
    renderer.Render(_frame);
    if (_afterRender) {
        _afterRender();
    }
    _window.Present();
    ++_presented;
}

void Presenter::PollWhileSuspended(std::chrono::milliseconds nap) {
    InputState ignored;  // nothing reaches the game while it is in the background
    Answer(_window.Poll(ignored), CurrentInput());
    if (Suspended() && !_quit) {
        std::this_thread::sleep_for(nap);
    }
}

}  // namespace engine
