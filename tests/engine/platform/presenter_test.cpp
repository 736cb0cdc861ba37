// The presenter with a window that plays desktop events and the null renderer: one window pass
// per frame at the drawable's size, nothing drawn at 0 x 0, F3 and F11, focus loss and
// minimising (input let go, the game told once), close, and scripted runs deaf to the desktop.
#include "engine/platform/Presenter.h"

#include <gtest/gtest.h>

#include <deque>

#include "engine/platform/FrameCap.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

// A window whose desktop events and input are queued by the test, one batch per poll.
class DesktopWindow final : public Window {
public:
    // What one Poll hands over: the window events go back to the caller, the input events are
    // applied to the InputState passed in.
    struct Batch {
        WindowEvents Events;
        std::vector<InputEvent> Input;
    };
    std::deque<Batch> Batches;
    glm::ivec2 Size{800, 600};
    bool IsFocused = true;
    bool IsMinimized = false;
    bool IsFullscreen = false;
    int Presents = 0;

    WindowEvents Poll(InputState& input) override {
        // An empty queue is a quiet frame: no events, and the focus and minimised flags stay as
        // the last batch left them.
        if (Batches.empty()) {
            return {};
        }
        // Moved out before the pop, which destroys the front element.
        Batch batch = std::move(Batches.front());
        Batches.pop_front();
        for (const InputEvent& e : batch.Input) {
            input.Apply(e);
        }
        const WindowEvents& ev = batch.Events;
        // With both flags in one batch the loss wins; with neither, the old state stays. The
        // minimised flag below follows the same pattern, with Minimized winning over Restored.
        IsFocused = ev.FocusLost ? false : (ev.FocusGained ? true : IsFocused);
        IsMinimized = ev.Minimized ? true : (ev.Restored ? false : IsMinimized);
        return ev;
    }
    // A minimised window has no drawable area. Size itself is kept, so restoring brings back 800 x
    // 600 without the test setting it again.
    glm::ivec2 PixelSize() const override { return IsMinimized ? glm::ivec2(0) : Size; }
    float PixelScale() const override { return 1.0f; }
    bool Focused() const override { return IsFocused; }
    bool Minimized() const override { return IsMinimized; }
    void SetFullscreen(bool on) override { IsFullscreen = on; }
    bool Fullscreen() const override { return IsFullscreen; }
    bool SetVsync(bool) override { return true; }
    void StartTextInput(const glm::vec4&) override {}
    void StopTextInput() override {}
    void Present() override { ++Presents; }
};

// What the game hears from the desktop.
class Listener final : public Component {
public:
    // Kept in order of arrival, so a test can check the sequence of calls as well as how many
    // there were.
    std::vector<std::string> Heard;
    void OnApplicationFocus(bool focused) override { Heard.push_back(focused ? "focus" : "blur"); }
    void OnApplicationPause(bool paused) override { Heard.push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { Heard.push_back("quit"); }
};

// A press with no matching release: the key stays held on later frames until something lets it go,
// which the F3 and focus tests rely on.
InputEvent KeyDown(Key key) {
    InputEvent e;
    e.Kind = InputEvent::Type::KeyDown;
    e.KeyCode = key;
    return e;
}

class PresenterTest : public testing::Test {
protected:
    PresenterTest() {
        // Set before the first step, and with no presenter yet that step draws nothing, so a
        // test's frame count starts from zero.
        render::SetCurrentRenderer(&renderer);
        listener = GameObject::Create("Listener")->AddComponent<Listener>();
        engine.Step();  // the listener starts
    }
    // The global pointer is cleared here, in the destructor body, because the renderer member is
    // destroyed right after it.
    ~PresenterTest() override { render::SetCurrentRenderer(nullptr); }

    Engine engine;
    render::NullRenderer renderer;
    Listener* listener = nullptr;
};

TEST_F(PresenterTest, EachFrameDrawsOneWindowPassAtTheDrawableSize) {
    NullWindow window({640, 360});
    {
        // The inner scope ends the presenter while the engine and the window still live, so the
        // step after it can show that nothing is left hooked in.
        Presenter presenter(engine, window);
        EXPECT_EQ(&CurrentWindow(), &window);
        engine.Step();
        ASSERT_EQ(renderer.FramesRendered(), 1);
        ASSERT_EQ(renderer.LastFrame().Passes.size(), 1u);
        const render::RenderPass& pass = renderer.LastFrame().Passes.back();
        // A pass without a target draws to the window itself.
        EXPECT_FALSE(pass.Target);
        EXPECT_EQ(pass.Width, 640);
        EXPECT_EQ(pass.Height, 360);
        EXPECT_TRUE(pass.Ui.empty()) << "no overlay unless asked for";
        // The presenter is not told of the new size. It has to ask the window again on the next
        // frame, or the pass would stay 640 x 360.
        window.SetPixelSize({1920, 1080});  // resized
        engine.Step();
        EXPECT_EQ(renderer.LastFrame().Passes.back().Width, 1920);
        EXPECT_EQ(presenter.FramesPresented(), 2);
        EXPECT_EQ(presenter.Viewport().PixelSize, glm::ivec2(1920, 1080));
    }
    engine.Step();  // hooks are gone with the presenter
    // Still 2, the count from inside the scope: a third frame would mean the engine still calls
    // into a destroyed presenter.
    EXPECT_EQ(renderer.FramesRendered(), 2);
    EXPECT_NE(&CurrentWindow(), &window);
}

TEST_F(PresenterTest, AZeroSizedDrawableDrawsNothingEvenWithTheOverlayOn) {
    NullWindow window({0, 0});
    PresenterOptions options;
    // With the overlay on there is something to draw in every frame, so the zero count below comes
    // from the size and not from an empty picture.
    options.ShowFps = true;
    Presenter presenter(engine, window, options);
    presenter.SetUiScale(0.0f);  // refused, kept at 1
    for (int i = 0; i < 3; ++i) {
        engine.Step();
    }
    EXPECT_EQ(renderer.FramesRendered(), 0);
    EXPECT_EQ(presenter.Viewport().UiScale, 1.0f);
    // The same presenter recovers as soon as the drawable has pixels, and the overlay asked for at
    // the start is there in its first frame.
    window.SetPixelSize({320, 200});
    engine.Step();
    EXPECT_EQ(renderer.FramesRendered(), 1);
    EXPECT_FALSE(renderer.LastFrame().Passes.back().Ui.empty());
}

TEST_F(PresenterTest, F3TogglesTheOverlayAndF11Fullscreen) {
    DesktopWindow window;
    Presenter presenter(engine, window);
    // Both keys arrive in one poll, so handling one must not swallow the other.
    window.Batches.push_back({{}, {KeyDown(Key::F3), KeyDown(Key::F11)}});
    engine.Step();
    EXPECT_TRUE(presenter.Overlay().Shown());
    EXPECT_TRUE(window.IsFullscreen);
    // The interface quads are drawn in list order, so the panel has to come first to lie under the
    // text.
    const auto& ui = renderer.LastFrame().Passes.back().Ui;
    ASSERT_FALSE(ui.empty());
    EXPECT_FALSE(ui.front().Texture) << "a plain backing panel under the text";
    EXPECT_LT(ui.front().Color.a, 1.0f);
    const auto lines = presenter.Overlay().Lines(renderer.Name(), renderer.LastStats());
    EXPECT_EQ(lines[1], "null");
    window.Batches.push_back({{}, {InputEvent{}}});  // (an unknown key changes nothing)
    engine.Step();
    EXPECT_TRUE(presenter.Overlay().Shown()) << "F3 is still held: no second toggle";
}

TEST_F(PresenterTest, FocusLossLetsGoOfInputAndPausesTheGameOnceUntilFocusReturns) {
    DesktopWindow window;
    Presenter presenter(engine, window);
    // W goes down and the desktop sends no release for it, as happens when the user switches away
    // with a key held.
    window.Batches.push_back({{}, {KeyDown(Key::W)}});
    engine.Step();
    EXPECT_TRUE(CurrentInput().KeyHeld(Key::W));
    WindowEvents lost;
    lost.FocusLost = true;
    window.Batches.push_back({lost, {}});
    engine.Step();
    EXPECT_FALSE(CurrentInput().KeyHeld(Key::W));
    // Letting go shows up as a release on that frame, so game code that waits for the key to come
    // up still hears it.
    EXPECT_TRUE(CurrentInput().KeyReleased(Key::W));
    EXPECT_TRUE(presenter.Paused());
    // No batch is queued, so the window still reports no focus. The exact list below would show a
    // second "blur" or "pause" if the presenter reacted to the state and not to its change.
    engine.Step();  // still away: nothing more to say
    WindowEvents back;
    back.FocusGained = true;
    window.Batches.push_back({back, {}});
    engine.Step();
    // Focus is told before pause on the way out, and again before resume on the way back.
    EXPECT_EQ(listener->Heard, (std::vector<std::string>{"blur", "pause", "focus", "resume"}));
    EXPECT_FALSE(presenter.Paused());
}

TEST_F(PresenterTest, MinimisingSuspendsTheLoopAndRestoringResumesIt) {
    DesktopWindow window;
    Presenter presenter(engine, window);
    WindowEvents minimized;
    minimized.Minimized = true;
    // Both flags are set, giving two reasons to pause at once; the game must still hear a single
    // "blur" and a single "pause".
    minimized.FocusLost = true;
    window.Batches.push_back({minimized, {}});
    engine.Step();
    EXPECT_TRUE(presenter.Suspended());
    // Taken after the minimised step, so the later comparison covers just the two polls.
    const int drawn = renderer.FramesRendered();
    // The queue is empty here, so the window stays minimised and the suspension must hold.
    presenter.PollWhileSuspended(std::chrono::milliseconds(0));  // nothing new
    EXPECT_TRUE(presenter.Suspended());
    WindowEvents restored;
    restored.Restored = true;
    restored.FocusGained = true;
    window.Batches.push_back({restored, {}});
    // No engine step runs here: the poll alone has to notice the restore, end the suspension and
    // tell the game.
    presenter.PollWhileSuspended(std::chrono::milliseconds(0));
    EXPECT_FALSE(presenter.Suspended());
    EXPECT_EQ(renderer.FramesRendered(), drawn);
    EXPECT_EQ(listener->Heard, (std::vector<std::string>{"blur", "pause", "focus", "resume"}));
}

TEST_F(PresenterTest, TheCloseButtonTellsTheGameToQuitOnce) {
    DesktopWindow window;
    Presenter presenter(engine, window);
    WindowEvents close;
    close.CloseRequested = true;
    window.Batches.push_back({close, {}});
    engine.Step();
    EXPECT_TRUE(presenter.QuitRequested());
    // A second request from code and then a second close event follow the first; the list must
    // still hold one "quit".
    presenter.RequestQuit();
    window.Batches.push_back({close, {}});
    engine.Step();
    EXPECT_EQ(listener->Heard, std::vector<std::string>{"quit"});
}

TEST_F(PresenterTest, AScriptedRunHearsOnlyItsScriptButStillCloses) {
    DesktopWindow window;
    PresenterOptions options;
    options.ScriptedInput = true;
    Presenter presenter(engine, window, options);
    // The feed presses Space through the same Apply call that the window uses for W, so what
    // separates them is where they come from.
    presenter.SetInputFeed([](InputState& input) { input.Apply(KeyDown(Key::Space)); });
    WindowEvents lost;
    lost.FocusLost = true;
    // DesktopWindow applies W to whatever InputState it is given, so the presenter has to keep the
    // desktop's input apart from the one the game reads.
    window.Batches.push_back({lost, {KeyDown(Key::W)}});
    engine.Step();
    EXPECT_FALSE(CurrentInput().KeyHeld(Key::W));
    EXPECT_TRUE(CurrentInput().KeyHeld(Key::Space));
    // The lost focus is ignored as well, so a scripted run goes on while its window is in the
    // background. The final list confirms it: no "blur" or "pause" before "quit".
    EXPECT_FALSE(presenter.Paused());
    WindowEvents close;
    close.CloseRequested = true;
    window.Batches.push_back({close, {}});
    engine.Step();
    EXPECT_EQ(listener->Heard, std::vector<std::string>{"quit"});
}

TEST(FrameCap, FramesKeepTheirScheduleAndALateOneStartsANewOne) {
    using C = FrameCap::Clock;
    const C::time_point t0 = C::now();
    const auto period = std::chrono::milliseconds(16);
    // A default time point stands for no previous frame.
    EXPECT_EQ(FrameCap::NextStart({}, t0, period), t0) << "the first frame waits for nothing";
    // The frame is ready 5 ms into a 16 ms period, so the next starts at 16 ms, counted from the
    // last start. Counting from now would give 21 ms, and the work time would add to every period.
    EXPECT_EQ(FrameCap::NextStart(t0, t0 + std::chrono::milliseconds(5), period), t0 + period);
    const C::time_point late = t0 + std::chrono::milliseconds(40);
    // At 40 ms the slots at 16 and 32 ms have passed. They are not caught up with a burst of short
    // frames: the next starts at once and the schedule counts from there.
    EXPECT_EQ(FrameCap::NextStart(t0, late, period), late);
}

TEST(FpsOverlay, AveragesOverHalfASecond) {
    FpsOverlay overlay;
    overlay.FrameDone(0.05);  // the first frame is shown at once
    EXPECT_NEAR(overlay.Fps(), 20.0, 1e-9);
    // 31 frames of 1/60 s make about 0.517 s. Thirty would land on 0.5 s, where rounding could
    // leave the sum just short.
    for (int i = 0; i < 31; ++i) {
        overlay.FrameDone(1.0 / 60.0);
    }
    // The opening 0.05 s frame must stay out of this average: counted in, it would pull the result
    // below 60.
    EXPECT_NEAR(overlay.Fps(), 60.0, 1e-6);
    EXPECT_NEAR(overlay.FrameMs(), 1000.0 / 60.0, 1e-6);
    // Taken into the sum, the negative time would spoil the average; the text below still shows 60
    // fps.
    overlay.FrameDone(-1.0);  // a clock that went back is ignored
    render::RenderStats stats;
    stats.DrawCalls = 12;
    stats.Triangles = 3400;
    // The rate is rounded to a whole number and the time to one decimal: 16.667 becomes 16.7.
    EXPECT_EQ(
        overlay.Lines("llvmpipe", stats),
        (std::vector<std::string>{"60 fps  16.7 ms", "llvmpipe", "12 draw calls  3400 triangles"}));
}

}  // namespace
}  // namespace engine
