// The windowed program: window, renderer, progress store, engine and scene flow, the loop on
// the real clock (or on a fixed frame time for scripts), and teardown in the reverse order.
#include "app/Windowed.h"

#include <cstdio>
#include <memory>
#include <random>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/AppDirs.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/FrameCap.h"
#include "engine/platform/Presenter.h"
#include "engine/platform/Script.h"
#include "engine/platform/ScriptPlayer.h"
#include "engine/platform/sdl/SdlWindow.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/ttf/TtfFontSystem.h"
#include "game/battle/match/BattleScene.h"
#include "game/scenes/GameSession.h"
#include "game/scenes/SceneFlow.h"
#include "game/ui/DisplaySettings.h"

namespace app {

namespace {

// Both bounds are allowed sizes. The upper one has five digits, which is why ParseWindowSize takes
// at most five per side.
constexpr int kMinSide = 64;
constexpr int kMaxSide = 16384;

}  // namespace

std::optional<glm::ivec2> ParseWindowSize(const std::string& text) {
    const auto x = text.find('x');
    // The position of the 'x' is also the number of width digits: in "1280x720" it is 4, leaving 8
    // - 4 - 1 = 3 for the height. The missing 'x' must be tested first, as the later terms do
    // arithmetic on the position. Only digits around a single 'x' get through, at most 99999 per
    // side, so stoi below can't throw.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size() || x > 5 ||
        text.size() - x - 1 > 5 || text.find_first_not_of("0123456789x") != std::string::npos ||
        text.find('x', x + 1) != std::string::npos) {
        return std::nullopt;
    }
    const int w = std::stoi(text.substr(0, x));
    const int h = std::stoi(text.substr(x + 1));
    // The length test still lets "99999x720" or "10x10" through; the range is settled here.
    if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide) {
        return std::nullopt;
    }
    return glm::ivec2(w, h);
}

// Cuts the text at its commas, one inset per round. "44,0,44,21" has its parts starting at 0, 3, 5
// and 8.
std::optional<glm::vec4> ParseSafeAreaInsets(const std::string& text) {
    glm::vec4 insets(0.0f);
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The last part runs to the end of the text, so a fifth inset leaves a comma inside it and
        // fails the digit test below. With too few commas, find returns npos and the text is
        // refused.
        const std::size_t end = i < 3 ? text.find(',', start) : text.size();
        if (end == std::string::npos) {
            return std::nullopt;
        }
        const std::string part = text.substr(start, end - start);
        // Four digits at most keep stoi in range. The empty test refuses "44,,44,21" and a
        // trailing comma; signs and spaces fail the digit test.
        if (part.empty() || part.size() > 4 ||
            part.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        const int value = std::stoi(part);
        if (value > 4096) {
            return std::nullopt;
        }
        insets[i] = static_cast<float>(value);
        start = end + 1;
    }
    return insets;
}

// The callbacks keep a reference to `options`, so it must outlive the parse. The entries of
// `headlessModes` must already be registered, because the exclusions are set on them here.
void AddWindowedOptions(CLI::App& cli, WindowedOptions& options,
                        const std::vector<CLI::Option*>& headlessModes) {
    cli.add_option_function<std::string>(
           "--size", [&options](const std::string& text) { options.Size = ParseWindowSize(text); },
           "Window size WIDTHxHEIGHT in screen points; with --headless, the simulated "
           "window's pixels")
        ->check(
            [](const std::string& text) -> std::string {
                // The check and the callback use the same parser, so they can't disagree on what
                // is valid. CLI11 runs the check first, and a refused text never reaches the
                // callback.
                return ParseWindowSize(text)
                           ? std::string()
                           : "--size must be WIDTHxHEIGHT with sides from 64 to 16384, e.g. "
                             "1280x720, got '" +
                                 text + "'";
            },
            "WxH");
    auto* safeArea =
        cli.add_option_function<std::string>(
               "--safe-area",
               [&options](const std::string& text) {
                   options.SafeAreaInsets = ParseSafeAreaInsets(text).value_or(glm::vec4(0.0f));
               },
               "Simulate a phone's safe-area insets L,T,R,B in screen points")
            ->check(
                [](const std::string& text) -> std::string {
                    return ParseSafeAreaInsets(text)
                               ? std::string()
                               : "--safe-area must be four insets L,T,R,B from 0 to 4096, e.g. "
                                 "44,0,44,21, got '" +
                                     text + "'";
                },
                "L,T,R,B");
    auto* fullscreen =
        cli.add_flag("--fullscreen", options.Fullscreen, "Start in fullscreen (F11 toggles)");
    auto* script =
        cli.add_option("--script", options.Script,
                       "Play the timed steps of FILE in the window, then exit (see the README)");
    // --size is left out on purpose: headless runs use it for the simulated window.
    for (CLI::Option* mode : headlessModes) {
        safeArea->excludes(mode);
        fullscreen->excludes(mode);
        script->excludes(mode);
    }
}

// Builds window, renderer, fonts, progress store and engine in that order, runs the loop and takes
// them down in reverse. Later parts use earlier ones, so the order matters both ways.
int RunWindowed(const WindowedOptions& options, const std::function<int()>& withoutDisplay) {
    const bool scripted = !options.Script.empty();
    std::optional<engine::Script> script;
    // Read before the window opens, so a malformed script ends with exit code 2 even where there
    // is no display.
    if (scripted) {
        std::string error;
        script = engine::LoadScript(options.Script, error);
        if (!script) {
            std::fprintf(stderr, "valdrix: script %s: %s\n", options.Script.c_str(), error.c_str());
            return 2;
        }
    }

    engine::WindowOptions windowOptions;
    if (options.Size) {
        windowOptions.Width = options.Size->x;
        windowOptions.Height = options.Size->y;
    }
    windowOptions.Fullscreen = options.Fullscreen;
    // A script is paced by its own frame count; vsync would only slow it down.
    windowOptions.Vsync = !scripted;
    auto opened = engine::sdl::SdlWindow::Open(windowOptions);
    // Only a missing display leads to the fallback, whose exit code becomes the program's. Any
    // other failure to open the window is an error below.
    if (opened.Failure == engine::sdl::WindowFailure::NoDisplay) {
        if (scripted) {
            std::fprintf(stderr, "valdrix: --script needs a display: %s\n", opened.Message.c_str());
            return 1;
        }
        return withoutDisplay();
    }
    if (!opened.Window) {
        std::fprintf(stderr, "valdrix: cannot start the game window: %s\n", opened.Message.c_str());
        return 1;
    }
    // `opened` keeps the window until this function returns, so it outlives the renderer and
    // everything built on it.
    engine::sdl::SdlWindow& window = *opened.Window;
    std::string rendererError;
    // Created after the window because OpenGL needs the window's context.
    std::unique_ptr<engine::render::gl::GlRenderer> renderer =
        engine::render::gl::GlRenderer::Create(rendererError);
    if (!renderer) {
        std::fprintf(stderr, "valdrix: cannot start the game window: %s\n", rendererError.c_str());
        return 1;
    }
    // Only a raw pointer is handed over; ownership stays here, so it is cleared before the
    // renderer is destroyed.
    engine::render::SetCurrentRenderer(renderer.get());
    // Without a usable font the text system says so once and draws placeholder boxes.
    auto fonts = std::make_unique<engine::render::ttf::TtfFontSystem>(*renderer);
    engine::render::SetCurrentFonts(fonts.get());

    // A store that can't be opened is not fatal: the game warns and plays on.
    if (!game::OpenProgressStore(engine::AppDirs::DataDir())) {
        std::fprintf(stderr, "valdrix: progress cannot be saved in %s; playing without saving\n",
                     engine::AppDirs::DataDir().string().c_str());
    }
    engine::Log().info("valdrix: playing in a window ({})", renderer->Name());

    // The presenter's callbacks refer to this variable, so it is declared outside the block below
    // and outlives the presenter.
    std::unique_ptr<engine::ScriptPlayer> player;
    int exitCode = 0;
    {
        // The inner block ends the life of the presenter, physics and engine, in that order,
        // before the progress store closes and the fonts and renderer go.
        engine::EngineOptions engineOptions;
        // A seed given on the command line wins, then 1 for a script, else a random one. The mask
        // keeps the random seed between 0 and 2147483647.
        engineOptions.Seed = options.Seed ? *options.Seed
                             : scripted   ? 1
                                          : std::random_device{}() & 0x7fffffffu;
        if (!scripted) {
            engineOptions.TimeSource = std::make_unique<engine::RealClock>();
        }
        engine::Engine engine(std::move(engineOptions));
        engine::PhysicsSystem physics(engine);
        // Sound through the device; without one the game runs silent (said once in the log).
        engine::InstallDeviceAudio(engine);
        game::BattleSceneOptions battle;
        battle.BattleSeconds = options.BattleSeconds;
        game::RegisterSceneFlow(battle);

        engine::PresenterOptions presenterOptions;
        presenterOptions.ScriptedInput = scripted;
        presenterOptions.SafeAreaInsets = options.SafeAreaInsets;
        engine::Presenter presenter(engine, window, presenterOptions);
        // The interface scale the player chose, now and whenever it changes.
        game::DisplaySettings& display = game::DisplaySettings::Instance();
        display.Reload();
        presenter.SetUiScale(display.UiScale());
        // The settings object outlives this block while the handler refers to the local presenter.
        // The presenter's address is the key by which the handler is removed after the loop.
        display.ChangedEvent.Add(
            &presenter, [&presenter, &display] { presenter.SetUiScale(display.UiScale()); });
        if (script) {
            // The script is moved out here, so from now on the code tests `player` instead. Both
            // hooks are set before the scene flow starts, so they are in place for the first
            // frame.
            player = std::make_unique<engine::ScriptPlayer>(std::move(*script));
            presenter.SetInputFeed([&player](engine::InputState& input) { player->Feed(input); });
            presenter.SetAfterRender([&player] { player->AfterRender(); });
        }

        game::StartSceneFlow();
        engine::FrameCap cap;
        while (!presenter.QuitRequested()) {
            // While suspended no frame runs, so neither the game nor a script advances.
            if (presenter.Suspended()) {
                presenter.PollWhileSuspended();
                continue;
            }
            if (scripted) {
                engine.Step();  // fixed frame time: the same script plays the same way
            } else {
                engine.RunFrame();
                // The boot scene sets the target frame rate through the frame time.
                cap.Wait(engine.FrameSeconds());
            }
            // The loop watches only the presenter, so a quit asked for inside the game is passed
            // on to it.
            if (engine.QuitRequested()) {
                presenter.RequestQuit();
            }
            // Failure is tested before completion, so a script that fails on its last step still
            // exits with 1.
            if (player && player->Failed()) {
                std::fprintf(stderr, "valdrix: script %s: %s\n", options.Script.c_str(),
                             player->Error().c_str());
                exitCode = 1;
                presenter.RequestQuit();
            } else if (player && player->Finished()) {
                presenter.RequestQuit();
            }
        }
        // Must come before the block ends, or a later change would call into a destroyed
        // presenter.
        display.ChangedEvent.Remove(&presenter);
        // The scenes end while the engine they run on is still alive.
        game::EndScenes(engine);
    }
    game::CloseProgressStore();
    // Glyph atlases and GL objects go while the window's context is still current.
    engine::render::SetCurrentFonts(nullptr);
    // The font system was built on the renderer, so it is destroyed first.
    fonts.reset();
    engine::render::SetCurrentRenderer(nullptr);
    renderer.reset();
    return exitCode;
}

}  // namespace app
