// The SDL window on a real display (Xvfb with Mesa's software renderer under scripts/test): a
// GL 3.3 core context the renderer starts on, drawable size, clears read back, resizing,
// fullscreen, desktop events; and a video driver without OpenGL refused with a clear reason.
#include "engine/platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/render/gl/GlRenderer.h"
#include "support/ScratchDir.h"

namespace engine::sdl {
namespace {

// A macro and not a function, because GTEST_SKIP returns from the function it stands in. Inside a
// helper it would leave only the helper, and the test would go on without a display.
#define REQUIRE_DISPLAY()                                                              \
    if (!testsupport::HaveDisplay()) {                                                 \
        GTEST_SKIP() << "needs a display: scripts/test runs the tests under xvfb-run"; \
    }

std::unique_ptr<SdlWindow> OpenSmall(int w, int h) {
    WindowOptions options;
    options.Width = w;
    options.Height = h;
    options.Vsync = false;
    auto opened = SdlWindow::Open(options);
    // An ASSERT needs a function that returns void, so a failed open is only recorded here and
    // each caller checks the pointer itself.
    EXPECT_TRUE(opened.Window) << opened.Message;
    // The window is a member of `opened`, which a plain return would try to copy; a unique_ptr can
    // only be moved.
    return std::move(opened.Window);
}

// Polls until `done` says so, for at most half a second (the X server answers on its own time).
template <class Done>
WindowEvents PollUntil(SdlWindow& window, InputState& input, Done done) {
    WindowEvents all;
    // At most 50 rounds with 10 ms between them. Running out of rounds is not reported, so callers
    // check their condition again afterwards.
    for (int i = 0; i < 50; ++i) {
        const WindowEvents e = window.Poll(input);
        // Each poll reports only its own events, so a resize seen in an early round would be lost
        // without this. Resized is the only flag gathered; the others keep their initial values in
        // the result.
        all.Resized |= e.Resized;
        if (done()) {
            break;
        }
        SDL_Delay(10);
    }
    return all;
}

TEST(SdlWindow, OpensAGl33ContextWhoseClearsReadBackTopRowFirst) {
    REQUIRE_DISPLAY();
    auto window = OpenSmall(320, 200);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->PixelSize(), glm::ivec2(320, 200));
    EXPECT_EQ(window->PixelScale(), 1.0f);
    EXPECT_FALSE(window->GlVersion().empty());

    std::string error;
    // OpenGL calls need a current context, so the window has to be opened before the renderer is
    // created.
    auto gl = render::gl::GlRenderer::Create(error);
    ASSERT_TRUE(gl) << error;
    render::Renderer& renderer = *gl;
    EXPECT_FALSE(renderer.Name().empty());
    render::FrameData frame;
    render::RenderPass pass;
    pass.Width = 320;
    pass.Height = 200;
    pass.ClearColor = {1.0f, 0.0f, 0.0f, 1.0f};
    pass.DrawScene = false;
    render::UiQuad panel;
    panel.Rect = {10.0f, 20.0f, 30.0f, 40.0f};
    panel.Color = {0.0f, 1.0f, 0.0f, 1.0f};
    pass.Ui.push_back(panel);
    frame.Passes.push_back(pass);
    renderer.Render(frame);
    std::vector<std::uint8_t> rgba;
    int w = 0;
    int h = 0;
    ASSERT_TRUE(renderer.ReadPixels(rgba, w, h));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 200);
    // Rows are packed without padding, four bytes per pixel: (15, 25) starts at byte (25 * 320 +
    // 15) * 4 = 32060.
    const auto at = [&](int x, int y) { return rgba.data() + (y * w + x) * 4; };
    EXPECT_EQ(at(0, 0)[0], 255);
    EXPECT_EQ(at(0, 0)[1], 0);
    // OpenGL counts rows from the bottom. Without a flip, row 25 of the result would be row 174 of
    // the picture, which is below the panel and red.
    EXPECT_EQ(at(15, 25)[1], 255) << "the panel, counted from the top";
    EXPECT_EQ(at(15, 199)[1], 0);
    // Presented last, as the back buffer's content is undefined after a swap.
    window->Present();
}

TEST(SdlWindow, FollowsResizesFullscreenFocusAndClose) {
    REQUIRE_DISPLAY();
    auto window = OpenSmall(320, 200);
    ASSERT_TRUE(window);
    InputState input;
    // Opening the window made its context current on this thread, which is how the test gets at
    // the SDL handle underneath.
    SDL_Window* sdlWindow = SDL_GL_GetCurrentWindow();
    ASSERT_NE(sdlWindow, nullptr);

    SDL_SetWindowSize(sdlWindow, 400, 300);
    const WindowEvents resized =
        PollUntil(*window, input, [&] { return window->PixelSize() == glm::ivec2(400, 300); });
    EXPECT_EQ(window->PixelSize(), glm::ivec2(400, 300));
    EXPECT_TRUE(resized.Resized);

    window->SetFullscreen(true);
    EXPECT_TRUE(window->Fullscreen());
    window->SetFullscreen(false);
    EXPECT_FALSE(window->Fullscreen());

    SDL_Event lost;
    SDL_zero(lost);
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // Carries the window's own ID, as an event from the desktop would.
    lost.window.windowID = SDL_GetWindowID(sdlWindow);
    SDL_PushEvent(&lost);
    PollUntil(*window, input, [&] { return !window->Focused(); });
    EXPECT_FALSE(window->Focused());

    window->StartTextInput({10.0f, 10.0f, 100.0f, 20.0f});
    EXPECT_TRUE(SDL_IsTextInputActive());
    window->StopTextInput();
    EXPECT_FALSE(SDL_IsTextInputActive());

    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // A single poll is enough, since the event already waits in SDL's queue and no display server
    // has to answer.
    EXPECT_TRUE(window->Poll(input).CloseRequested);
}

TEST(SdlWindow, AVideoDriverWithoutOpenGlIsRefusedWithAReason) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    WindowOptions options;
    auto opened = SdlWindow::Open(options);
    // Reset before the checks, so that windows opened later in this process get the usual driver
    // again.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    EXPECT_FALSE(opened.Window);
    EXPECT_EQ(opened.Failure, WindowFailure::NoOpenGl);
    EXPECT_NE(opened.Message.find("OpenGL"), std::string::npos) << opened.Message;
}

}  // namespace
}  // namespace engine::sdl
