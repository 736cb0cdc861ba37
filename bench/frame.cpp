// The drawn frame under load: a 1280×720 battle with 30 diggers, played undrawn until its ground
// is well carved, then drawn through the real view and the GL renderer (the null one without a
// display) for 1,000 frames. Prints name=value lines: frame and render times (median and 95th
// percentile), triangles, draw calls and interface quads per frame, the process's processor time
// per frame (all threads), the renderer's name.
//   bench_frame [--frames N] [--carve-seconds S] [--screenshot FILE.png]
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Window.h"
#include "engine/platform/sdl/SdlWindow.h"
#include "engine/render/Image.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/battle/match/BattleLogic.h"
#include "game/battle/view/TerrainView.h"
#include "game/battle/world/MapRoot.h"
#include "game/scenes/HeadlessSession.h"

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Forwards to the real renderer and times each frame's Render.
class TimedRenderer final : public engine::render::Renderer {
public:
    explicit TimedRenderer(engine::render::Renderer& inner) : _inner(inner) {}
    double LastRenderMs = 0.0;

    std::string Name() const override { return _inner.Name(); }
    engine::render::MeshId CreateMesh(const engine::render::MeshData& d,
                                      engine::render::MeshUsage u) override {
        return _inner.CreateMesh(d, u);
    }
    bool UpdateMesh(engine::render::MeshId m, const engine::render::MeshData& d) override {
        return _inner.UpdateMesh(m, d);
    }
    void DestroyMesh(engine::render::MeshId m) override { _inner.DestroyMesh(m); }
    int MeshCount() const override { return _inner.MeshCount(); }
    engine::render::TextureId CreateTexture(int w, int h, const std::uint8_t* p,
                                            const engine::render::TextureOptions& o) override {
        return _inner.CreateTexture(w, h, p, o);
    }
    bool UpdateTexture(engine::render::TextureId t, int x, int y, int w, int h,
                       const std::uint8_t* p) override {
        return _inner.UpdateTexture(t, x, y, w, h, p);
    }
    void DestroyTexture(engine::render::TextureId t) override { _inner.DestroyTexture(t); }
    engine::render::RenderTargetId CreateRenderTarget(int w, int h) override {
        return _inner.CreateRenderTarget(w, h);
    }
    engine::render::TextureId TargetTexture(engine::render::RenderTargetId t) const override {
        return _inner.TargetTexture(t);
    }
    void DestroyRenderTarget(engine::render::RenderTargetId t) override {
        _inner.DestroyRenderTarget(t);
    }
    void Render(const engine::render::FrameData& frame) override {
        const auto start = Clock::now();
        _inner.Render(frame);
        LastRenderMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& w, int& h) override {
        return _inner.ReadPixels(rgba, w, h);
    }
    const engine::render::RenderStats& LastStats() const override { return _inner.LastStats(); }

private:
    engine::render::Renderer& _inner;
};

// Forwards to the real window and times the swap, where a software renderer does its drawing.
class TimedWindow final : public engine::Window {
public:
    explicit TimedWindow(engine::Window& inner) : _inner(inner) {}
    double LastPresentMs = 0.0;

    engine::WindowEvents Poll(engine::InputState& input) override { return _inner.Poll(input); }
    glm::ivec2 PixelSize() const override { return _inner.PixelSize(); }
    float PixelScale() const override { return _inner.PixelScale(); }
    bool Focused() const override { return true; }
    bool Minimized() const override { return false; }
    void SetFullscreen(bool on) override { _inner.SetFullscreen(on); }
    bool Fullscreen() const override { return _inner.Fullscreen(); }
    bool SetVsync(bool on) override { return _inner.SetVsync(on); }
    void StartTextInput(const glm::vec4& area) override { _inner.StartTextInput(area); }
    void StopTextInput() override { _inner.StopTextInput(); }
    void Present() override {
        const auto start = Clock::now();
        _inner.Present();
        LastPresentMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

private:
    engine::Window& _inner;
};

// Drawing starts once the battle has run this long (its holes and falls under way).
// User and system time of the whole process (the software renderer's threads included): on a
// shared machine it moves less than wall time when other work competes for the cores.
double ProcessCpuMs() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

bool Carved(double seconds) {
    game::BattleLogic* battle = game::BattleLogic::Instance();
    return battle != nullptr && battle->HasBegun() &&
           battle->BattleDuration() - battle->BattleTimer().Remaining() >= seconds;
}

}  // namespace

int main(int argc, char** argv) {
    engine::SetConsoleLogLevel(spdlog::level::warn);
    int frames = 1000;
    double carveSeconds = 40.0;
    std::string screenshot;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--frames") {
            frames = std::max(1, std::atoi(argv[i + 1]));
        } else if (arg == "--carve-seconds") {
            carveSeconds = std::max(0.0, std::atof(argv[i + 1]));
        } else if (arg == "--screenshot") {
            screenshot = argv[i + 1];
        }
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "valdrix_bench_frame_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "bench_frame: cannot make a temporary data folder\n");
        return 1;
    }

    // The real window and renderer where there is a display (Xvfb in CI), else the null pair.
    engine::WindowOptions options;
    options.Width = 1280;
    options.Height = 720;
    options.Resizable = false;
    options.Vsync = false;
    auto opened = engine::sdl::SdlWindow::Open(options);
    std::unique_ptr<engine::render::gl::GlRenderer> gl;
    if (opened.Window) {
        std::string error;
        gl = engine::render::gl::GlRenderer::Create(error);
        if (!gl) {
            std::fprintf(stderr, "bench_frame: no GL 3.3 renderer: %s\n", error.c_str());
            return 1;
        }
        engine::render::SetCurrentRenderer(gl.get());
    }
    engine::NullWindow nullWindow({1280, 720});
    TimedWindow window(opened.Window ? static_cast<engine::Window&>(*opened.Window) : nullWindow);
    TimedRenderer renderer(engine::render::CurrentRenderer());
    engine::render::SetCurrentRenderer(&renderer);

    std::vector<double> frameMs;
    std::vector<double> renderMs;
    std::vector<double> triangles;
    std::vector<double> drawCalls;
    std::vector<double> terrainTriangles;
    std::vector<double> uiQuads;
    std::vector<double> submitMs;
    double cpuStartMs = -1.0;
    double cpuEndMs = 0.0;
    auto frameStart = Clock::now();
    // The render time covers submitting the frame and the swap (where llvmpipe draws).

    game::HeadlessConfig config;
    config.Battles = 1;
    config.Seed = 1;
    config.DataDir = pattern;
    config.HardLevel = 1 << 30;  // clamped to the hardest level: the most robots
    config.DrawInto = &window;
    config.AfterFrame = [&] {
        const auto now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - frameStart).count();
        frameStart = now;
        const engine::render::RenderStats& stats = renderer.LastStats();
        if (Carved(carveSeconds)) {
            // The first measured frame only starts the clock, so every counted frame is whole.
            cpuEndMs = ProcessCpuMs();
            if (cpuStartMs < 0.0) {
                cpuStartMs = cpuEndMs;
                return true;
            }
            frameMs.push_back(ms);
            uiQuads.push_back(static_cast<double>(stats.UiQuads));
            submitMs.push_back(renderer.LastRenderMs);
            renderMs.push_back(renderer.LastRenderMs + window.LastPresentMs);
            triangles.push_back(static_cast<double>(stats.Triangles));
            drawCalls.push_back(static_cast<double>(stats.DrawCalls));
            const game::MapRoot* map = game::MapRoot::Instance();
            const auto* terrain =
                map != nullptr ? map->GetGameObject().GetComponent<game::TerrainView>() : nullptr;
            terrainTriangles.push_back(
                terrain != nullptr ? static_cast<double>(terrain->TrianglesLastPass()) : 0.0);
        }
        return static_cast<int>(frameMs.size()) < frames;
    };
    const auto result = game::RunHeadlessBattles(config, [](const game::BattleReport&) {});
    if (!screenshot.empty()) {
        std::vector<std::uint8_t> rgba;
        engine::render::Image image;
        if (renderer.ReadPixels(image.Rgba, image.Width, image.Height)) {
            engine::render::SavePng(screenshot, image);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    const std::string name = renderer.Name();
    engine::render::SetCurrentRenderer(nullptr);
    gl.reset();
    if (static_cast<int>(frameMs.size()) < frames) {
        std::fprintf(stderr, "bench_frame: the battle ended after %zu measured frames: %s\n",
                     frameMs.size(), result.Error.c_str());
        return 1;
    }
    std::printf("frames=%zu\n", frameMs.size());
    std::printf("frame_ms_median=%.2f\n", Percentile(frameMs, 0.5));
    std::printf("frame_ms_p95=%.2f\n", Percentile(frameMs, 0.95));
    std::printf("render_ms_median=%.2f\n", Percentile(renderMs, 0.5));
    // Submitting runs the vertex work on this thread; the swap waits for the pixel threads.
    std::printf("submit_ms_median=%.2f\n", Percentile(submitMs, 0.5));
    std::printf("triangles_median=%.0f\n", Percentile(triangles, 0.5));
    std::printf("terrain_triangles_median=%.0f\n", Percentile(terrainTriangles, 0.5));
    std::printf("draw_calls_median=%.0f\n", Percentile(drawCalls, 0.5));
    std::printf("ui_quads_median=%.0f\n", Percentile(uiQuads, 0.5));
    std::printf("cpu_ms_per_frame=%.2f\n",
                (cpuEndMs - cpuStartMs) / static_cast<double>(frameMs.size()));
    std::printf("gl_renderer=%s\n", name.c_str());
    return 0;
}
