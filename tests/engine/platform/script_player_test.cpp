// Script playback frame by frame: when each step's events arrive, clicks on named elements,
// scene waits and their time-outs, and screenshots without pixels.
#include "engine/platform/ScriptPlayer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/platform/Presenter.h"
#include "engine/platform/Window.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// A script that does not parse marks the test as failed and yields an empty script, so the caller
// goes on without reading an empty optional.
Script Parse(const char* text) {
    std::string error;
    auto script = ParseScript(text, error);
    EXPECT_TRUE(script) << error;
    return script ? *script : Script{};
}

// One frame as the presenter runs it: a fresh frame of input, then the script's events.
void Frame(ScriptPlayer& player, InputState& input) {
    // BeginFrame ends the last frame's presses and releases, so it has to come before Feed: the
    // other way round it would wipe the events just fed.
    input.BeginFrame();
    player.Feed(input);
}

TEST(ScriptPlayer, StepsRunInOrderAndWaitsCountFrames) {
    // A wait counts the frame it starts on. "wait 2" begins on frame 1 right after the press, uses
    // up frames 1 and 2, and the release comes on frame 3.
    ScriptPlayer player(Parse("press W\nwait 2\nrelease W\ntap Space\nclick 100 50\nwait 1\n"));
    InputState input;
    Frame(player, input);  // 1: W goes down, then two frames of waiting
    EXPECT_TRUE(input.KeyPressed(Key::W));
    Frame(player, input);  // 2
    EXPECT_TRUE(input.KeyHeld(Key::W));
    EXPECT_FALSE(input.KeyPressed(Key::W));
    // A release takes no frame of its own, so the tap's press shares frame 3 with it. The tap then
    // needs the next frame to come up.
    Frame(player, input);  // 3: W up, Space tapped
    EXPECT_TRUE(input.KeyReleased(Key::W));
    EXPECT_TRUE(input.KeyPressed(Key::Space));
    Frame(player, input);  // 4: Space up; the click goes down
    EXPECT_TRUE(input.KeyReleased(Key::Space));
    // The tap's release and the click's press share frame 4: a step that ends on a frame lets the
    // next one begin on it.
    EXPECT_TRUE(input.MousePressed(MouseButton::Left));
    EXPECT_EQ(input.MousePosition(), glm::vec2(100.0f, 50.0f));
    EXPECT_FALSE(player.Finished());
    Frame(player, input);  // 5: the click comes up; one frame of waiting follows
    EXPECT_TRUE(input.MouseReleased(MouseButton::Left));
    EXPECT_FALSE(player.Finished());
    Frame(player, input);  // 6
    EXPECT_TRUE(player.Finished());
    EXPECT_FALSE(player.Failed());
}

TEST(ScriptPlayer, TypedTextArrivesAsCommittedTextOnItsFrame) {
    // The doubled backslash leaves the escape for the script parser to decode; the compiler would
    // otherwise turn it into the character itself.
    ScriptPlayer player(Parse("type \\U0001F600Ann\nwait 1\n"));
    InputState input;
    Frame(player, input);
    // The four bytes are U+1F600 in UTF-8. The literal is split because a hex escape takes in
    // every hex digit after it, and the A of "Ann" is one.
    EXPECT_EQ(input.TextThisFrame(),
              "\xF0\x9F\x98\x80"
              "Ann");
    Frame(player, input);
    // Text belongs to the frame it arrived on and does not pile up over the wait.
    EXPECT_EQ(input.TextThisFrame(), "");
}

TEST(ScriptPlayer, ADragMovesEvenlyAndLiftsAtItsEnd) {
    // The last number counts moves, not frames: the press at the start point takes a frame of its
    // own, so 4 moves make 5 frames.
    ScriptPlayer player(Parse("drag 0 0 100 200 4\n"));
    InputState input;
    Frame(player, input);
    EXPECT_TRUE(input.MousePressed(MouseButton::Left));
    EXPECT_EQ(input.MousePosition(), glm::vec2(0.0f, 0.0f));
    Frame(player, input);
    // One move of four: a quarter of 100 and of 200.
    EXPECT_EQ(input.MousePosition(), glm::vec2(25.0f, 50.0f));
    Frame(player, input);
    Frame(player, input);
    // After the third move the pointer is at three quarters of the way, and the button must still
    // be down.
    EXPECT_TRUE(input.MouseHeld(MouseButton::Left));
    EXPECT_FALSE(player.Finished());
    Frame(player, input);
    // The last move and the release share a frame, so whatever is under the end point receives the
    // drop there.
    EXPECT_EQ(input.MousePosition(), glm::vec2(100.0f, 200.0f));
    EXPECT_TRUE(input.MouseReleased(MouseButton::Left));
    EXPECT_TRUE(player.Finished());
}

TEST(ScriptPlayer, ANamedClickWaitsForItsElementAndHitsItsCentre) {
    ScriptPlayer player(Parse("click StartBtn\n"));
    int frame = 0;
    // The lookup reads the test's own frame counter by reference, so the element appears on the
    // third frame without any interface being built.
    player.SetRectLookup([&frame](std::string_view name) -> std::optional<render::RectPx> {
        if (name != "StartBtn" || frame < 3) {
            return std::nullopt;  // not built yet
        }
        return render::RectPx{100.0f, 200.0f, 50.0f, 20.0f};
    });
    InputState input;
    // The loop leaves the counter at 3, which is what lets the next Frame find the element.
    for (frame = 1; frame <= 2; ++frame) {
        Frame(player, input);
        EXPECT_FALSE(input.MousePressed(MouseButton::Left));
    }
    Frame(player, input);
    EXPECT_TRUE(input.MousePressed(MouseButton::Left));
    // The middle of the rectangle: 100 + 50 / 2 = 125 and 200 + 20 / 2 = 210.
    EXPECT_EQ(input.MousePosition(), glm::vec2(125.0f, 210.0f));
    // The button comes up on this frame; the step is not finished by the press alone.
    Frame(player, input);
    EXPECT_TRUE(player.Finished());
}

TEST(ScriptPlayer, ANamedClickPressesTheInterfaceButtonOfThatName) {
    // The whole path a scripted run takes: presenter, interface kit lookup, event system.
    Engine engine;
    NullWindow window({1280, 720});
    Presenter presenter(engine, window);
    ScriptPlayer player(Parse("wait 2\nclick StartBtn\n"));
    // The player gets no lookup of its own here, so the name has to be found among the real
    // interface elements.
    presenter.SetInputFeed([&player](InputState& input) { player.Feed(input); });
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<ui::Canvas>();
    GameObject* decoy = GameObject::Create("OtherBtn", canvas);
    // The buttons are 200 wide with centres 600 apart, 300 to either side of the middle, so they
    // cannot overlap and a click meant for one cannot land on the other.
    decoy->AddComponent<ui::RectTransform>()->Place({0.5f, 0.5f}, {200, 80}, {-300, 0});
    decoy->AddComponent<ui::Image>();
    GameObject* start = GameObject::Create("StartBtn", canvas);
    start->AddComponent<ui::RectTransform>()->Place({0.5f, 0.5f}, {200, 80}, {300, 0});
    start->AddComponent<ui::Image>();
    int startClicks = 0;
    int decoyClicks = 0;
    start->AddComponent<ui::Button>()->OnClick.Add(&startClicks, [&] { ++startClicks; });
    decoy->AddComponent<ui::Button>()->OnClick.Add(&decoyClicks, [&] { ++decoyClicks; });
    // The limit of 10 frames turns a stuck script into a failed check, not an endless loop.
    for (int i = 0; i < 10 && !player.Finished(); ++i) {
        engine.Step();
    }
    EXPECT_TRUE(player.Finished()) << player.Error();
    // One press and release must count as a single click.
    EXPECT_EQ(startClicks, 1);
    EXPECT_EQ(decoyClicks, 0);
}

TEST(ScriptPlayer, AClickOnAnElementThatNeverAppearsFailsNamingTheStep) {
    ScriptPlayer player(Parse("wait 1\nclick Missing\nscreenshot never.png\n"));
    InputState input;
    // The wait step and the count's own edge need a few frames beyond the limit; the 5 extra leave
    // room without letting a player that never gives up run on.
    for (int i = 0; i < kDefaultClickWaitFrames + 5 && !player.Failed(); ++i) {
        Frame(player, input);
    }
    ASSERT_TRUE(player.Failed());
    // The message carries the line of the script and the step as written, so a failed run can be
    // traced without a debugger.
    EXPECT_EQ(player.Error(),
              "line 2 (click Missing): no element named 'Missing' appeared within " +
                  std::to_string(kDefaultClickWaitFrames) + " frames");
    EXPECT_FALSE(player.Finished());
}

TEST(ScriptPlayer, ASceneStepWaitsForTheSceneOrTimesOut) {
    Engine engine;
    // The scene needs no contents: the step looks at which scene is active.
    SceneManager::Register("Next", [] {});
    ScriptPlayer player(Parse("scene Next 5\npress W\nscene Never 2\n"));
    InputState input;
    // "Next" is not active yet, so the script stops at its first line and W on the second must not
    // arrive.
    Frame(player, input);
    EXPECT_FALSE(input.KeyPressed(Key::W));
    SceneManager::Load("Next");
    engine.Step();  // the load happens at the end of the frame
    // This frame passes the first step, presses W and goes straight on to "scene Never 2", so it
    // is already the first of that step's two frames.
    Frame(player, input);
    EXPECT_TRUE(input.KeyPressed(Key::W));
    Frame(player, input);  // "Never" has been waited for on two frames
    EXPECT_FALSE(player.Failed());
    // One frame past the limit: the player fails when the frames are used up and the scene is
    // still missing, not on the last allowed frame.
    Frame(player, input);
    ASSERT_TRUE(player.Failed());
    EXPECT_EQ(player.Error(),
              "line 3 (scene Never 2): scene 'Never' did not become active within 2 frames");
}

// A renderer whose window holds a 3 x 2 picture: screenshots without a GPU.
class PictureRenderer final : public render::Renderer {
public:
    std::string Name() const override { return "picture"; }
    // The resource calls below return empty ids or false and keep nothing: the screenshot test
    // needs ReadPixels alone.
    render::MeshId CreateMesh(const render::MeshData&, render::MeshUsage) override { return {}; }
    bool UpdateMesh(render::MeshId, const render::MeshData&) override { return false; }
    void DestroyMesh(render::MeshId) override {}
    int MeshCount() const override { return 0; }
    render::TextureId CreateTexture(int, int, const std::uint8_t*,
                                    const render::TextureOptions&) override {
        return {};
    }
    bool UpdateTexture(render::TextureId, int, int, int, int, const std::uint8_t*) override {
        return false;
    }
    void DestroyTexture(render::TextureId) override {}
    render::RenderTargetId CreateRenderTarget(int, int) override { return {}; }
    render::TextureId TargetTexture(render::RenderTargetId) const override { return {}; }
    void DestroyRenderTarget(render::RenderTargetId) override {}
    void Render(const render::FrameData&) override {}
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override {
        width = 3;
        height = 2;
        // Four bytes for each of the 6 pixels, 24 in total, all set to 200, alpha included.
        rgba.assign(3 * 2 * 4, 200);
        return true;
    }
    const render::RenderStats& LastStats() const override { return _stats; }

private:
    render::RenderStats _stats;
};

TEST(ScriptPlayer, AScreenshotShowsItsFrameBeforeTheStepsAfterIt) {
    PictureRenderer renderer;
    render::SetCurrentRenderer(&renderer);
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("valdrix_shot_" + std::to_string(::getpid()));
    // Neither folder on this path is made by the test, so the write succeeds only if the player
    // makes them.
    const auto path = dir / "deep" / "a.png";
    ScriptPlayer player(Parse(("tap F3\nscreenshot " + path.string() + "\ntap F3\n").c_str()));
    InputState input;
    Frame(player, input);  // F3 down
    // Nothing has been asked for yet, so this call must not write a file.
    player.AfterRender();
    // The player stops at the screenshot step. Going on to the second tap would change the input
    // before the picture of this frame is taken.
    Frame(player, input);  // F3 up; the screenshot is asked for
    EXPECT_FALSE(input.KeyPressed(Key::F3)) << "the second tap waits for the next frame";
    player.AfterRender();
    // The file is written in AfterRender, once the frame's pixels exist, and not in Feed.
    EXPECT_EQ(player.ScreenshotsWritten(), 1);
    Frame(player, input);
    EXPECT_TRUE(input.KeyPressed(Key::F3));
    player.AfterRender();
    // One more frame for the second tap to come up; until then the script is not finished.
    Frame(player, input);
    EXPECT_TRUE(player.Finished()) << player.Error();
    // The renderer is a local, so the global pointer is cleared before it goes out of scope.
    render::SetCurrentRenderer(nullptr);
    const auto image = render::LoadImage(path);
    ASSERT_TRUE(image) << "folders on the way are made";
    EXPECT_EQ(image->Width, 3);
    EXPECT_EQ(image->Height, 2);
    std::filesystem::remove_all(dir);
}

TEST(ScriptPlayer, AScreenshotWithoutPixelsFailsAndOneNeverDrawnFailsToo) {
    // The null renderer keeps no pixels.
    ScriptPlayer player(Parse("screenshot out.png\n"));
    InputState input;
    Frame(player, input);
    // The frame counts as drawn, so the failure comes from reading the pixels back and not from a
    // missing render.
    player.AfterRender();
    ASSERT_TRUE(player.Failed());
    EXPECT_EQ(player.Error(),
              "line 1 (screenshot out.png): the renderer has no pixels to read back");

    ScriptPlayer undrawn(Parse("screenshot out.png\n"));
    Frame(undrawn, input);  // no render follows: the window had no pixels
    // A second Feed with no AfterRender in between is how the player learns that the frame was not
    // drawn. It fails then, as waiting on could hang a run whose window stays minimised.
    Frame(undrawn, input);
    ASSERT_TRUE(undrawn.Failed());
    EXPECT_EQ(undrawn.Error(),
              "line 1 (screenshot out.png): the frame was not drawn (is the window minimised?)");
}

}  // namespace
}  // namespace engine
