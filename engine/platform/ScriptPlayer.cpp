// Script playback on a frame counter: waits, key and mouse events, scene waits, screenshots.
#include "engine/platform/ScriptPlayer.h"

#include <glm/common.hpp>

#include <system_error>

#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// Plays a parsed script by frame count, feeding input events into the game and saving screenshots.
// Each Feed advances the counter, applies the events now due, then runs steps until one asks for a
// later frame, has to be retried or fails. A step that spans frames puts its later events in a
// queue and holds back the steps behind it. Screenshots are only queued by a step; AfterRender
// must run before the next Feed to save them, or the script fails.
InputEvent Mouse(InputEvent::Type kind, glm::vec2 position) {
    InputEvent e;
    e.Kind = kind;
    e.Button = MouseButton::Left;
    e.Position = position;
    return e;
}

InputEvent KeyEvent(InputEvent::Type kind, Key key) {
    InputEvent e;
    e.Kind = kind;
    e.KeyCode = key;
    return e;
}

}  // namespace

ScriptPlayer::ScriptPlayer(Script script)
    : _script(std::move(script)), _lookup(ui::ElementRectPx) {}

void ScriptPlayer::Schedule(std::int64_t frame, const InputEvent& event) {
    _scheduled.push_back({frame, event});
}

void ScriptPlayer::Fail(const ScriptStep& step, const std::string& why) {
    // Only the first failure is kept, as later ones may be mere consequences of it.
    if (_error.empty()) {
        // The program reports it in its one line; the log only keeps the moment.
        _error = "line " + std::to_string(step.Line) + " (" + step.Text + "): " + why;
        Log().info("script stopped: {}", _error);
    }
}

void ScriptPlayer::Feed(InputState& input) {
    if (!_shots.empty()) {
        // The last frame was never drawn (a window with no pixels): nothing to read back.
        Fail(*_shots.front().Step, "the frame was not drawn (is the window minimised?)");
        _shots.clear();
    }
    ++_frame;
    std::size_t due = 0;
    // Stopping at the first future event relies on the queue being in frame order. It is, because
    // a step that schedules events also holds later steps until the last of them is due.
    while (due < _scheduled.size() && _scheduled[due].Frame <= _frame) {
        input.Apply(_scheduled[due].Event);
        ++due;
    }
    _scheduled.erase(_scheduled.begin(), _scheduled.begin() + static_cast<std::ptrdiff_t>(due));
    // Several steps can run in one frame: a press followed by a click both land here unless
    // something sets _resumeAt ahead.
    while (!Failed() && _next < _script.Steps.size() && _frame >= _resumeAt) {
        const ScriptStep& step = _script.Steps[_next];
        if (Run(step, input) == Outcome::Retry) {
            // The first attempt counts too: with a limit of 2, attempts on three successive frames
            // must miss before the step fails.
            if (++_waited > step.Frames) {
                Fail(step, step.Kind == ScriptStep::Op::Scene
                               ? "scene '" + step.Name + "' did not become active within " +
                                     std::to_string(step.Frames) + " frames"
                               : "no element named '" + step.Name + "' appeared within " +
                                     std::to_string(step.Frames) + " frames");
            }
            break;
        }
        // The next step that has to wait starts with its full allowance.
        _waited = 0;
        ++_next;
    }
}

ScriptPlayer::Outcome ScriptPlayer::Run(const ScriptStep& step, InputState& input) {
    using Op = ScriptStep::Op;
    using T = InputEvent::Type;
    switch (step.Kind) {
        case Op::Wait:
            // "wait 1" resumes on the next frame, while "wait 0" lets the following step run in
            // this one.
            _resumeAt = _frame + step.Frames;
            return Outcome::Done;
        case Op::Press:
            input.Apply(KeyEvent(T::KeyDown, step.KeyCode));
            return Outcome::Done;
        case Op::Release:
            input.Apply(KeyEvent(T::KeyUp, step.KeyCode));
            return Outcome::Done;
        case Op::Tap:
            input.Apply(KeyEvent(T::KeyDown, step.KeyCode));
            Schedule(_frame + 1, KeyEvent(T::KeyUp, step.KeyCode));
            // Feed applies due events before it runs steps, so the key is already up when the next
            // step starts.
            _resumeAt = _frame + 1;
            return Outcome::Done;
        case Op::Click: {
            glm::vec2 at = step.From;
            if (!step.Name.empty()) {
                const std::optional<render::RectPx> rect =
                    _lookup ? _lookup(step.Name) : std::nullopt;
                // An element that is absent or still has no area is tried again next frame, until
                // Feed's limit runs out.
                if (!rect || rect->W <= 0.0f || rect->H <= 0.0f) {
                    return Outcome::Retry;
                }
                // The centre of the element: a 200x50 rectangle at (100, 40) is clicked at (200,
                // 65).
                at = {rect->X + rect->W * 0.5f, rect->Y + rect->H * 0.5f};
            }
            // Down on this frame, up on the next, as a real click spans frames.
            input.Apply(Mouse(T::MouseMove, at));
            input.Apply(Mouse(T::MouseDown, at));
            Schedule(_frame + 1, Mouse(T::MouseUp, at));
            _resumeAt = _frame + 1;
            return Outcome::Done;
        }
        case Op::Drag:
            input.Apply(Mouse(T::MouseMove, step.From));
            input.Apply(Mouse(T::MouseDown, step.From));
            // Starts at 1 because the press already happened at From. Over 10 frames from x = 0 to
            // 100 the moves go to 10, 20 and so on up to 100, and the release follows the last
            // move in the same frame.
            for (int i = 1; i <= step.Frames; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(step.Frames);
                Schedule(_frame + i, Mouse(T::MouseMove, glm::mix(step.From, step.To, t)));
            }
            Schedule(_frame + step.Frames, Mouse(T::MouseUp, step.To));
            _resumeAt = _frame + step.Frames;
            return Outcome::Done;
        case Op::Type: {
            InputEvent e;
            e.Kind = T::TextInput;
            e.Text = step.Name;
            input.Apply(e);
            _resumeAt = _frame + 1;
            return Outcome::Done;
        }
        case Op::Scene:
            return SceneManager::ActiveSceneName() == step.Name ? Outcome::Done : Outcome::Retry;
        case Op::Screenshot:
            // The picture is this frame as the steps before it left it: what follows waits
            // for the next frame.
            _shots.push_back({&step});
            _resumeAt = _frame + 1;
            return Outcome::Done;
    }
    return Outcome::Done;
}

void ScriptPlayer::AfterRender() {
    // Shots point at steps inside _script, so its step list must not change while any are queued.
    for (const Shot& shot : _shots) {
        render::Image image;
        if (!render::CurrentRenderer().ReadPixels(image.Rgba, image.Width, image.Height)) {
            Fail(*shot.Step, "the renderer has no pixels to read back");
            break;
        }
        std::error_code ec;
        // A bare file name has no parent to create. The error code keeps this call from throwing
        // and is not examined; the outcome is judged by SavePng.
        if (const auto parent = shot.Step->Path.parent_path(); !parent.empty()) {
            std::filesystem::create_directories(parent, ec);
        }
        if (!render::SavePng(shot.Step->Path, image)) {
            Fail(*shot.Step, "cannot write " + shot.Step->Path.string());
            break;
        }
        ++_written;
        Log().info("script: screenshot {} ({}x{})", shot.Step->Path.string(), image.Width,
                   image.Height);
    }
    // Also reached after a failure. Anything left here would make the next Feed conclude that the
    // frame was not drawn.
    _shots.clear();
}

// Running out of steps is not enough: a final "wait 30" must elapse, and pending releases and
// screenshots must be dealt with. A failed script never counts as finished.
bool ScriptPlayer::Finished() const {
    return !Failed() && _next >= _script.Steps.size() && _frame >= _resumeAt &&
           _scheduled.empty() && _shots.empty();
}

}  // namespace engine
