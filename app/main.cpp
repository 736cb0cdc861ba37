// valdrix program entry: parses the command line, picks backends and runs the loop.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <random>
#include <string>

#include "app/Diagnostics.h"
#include "app/Headless.h"
#include "app/Windowed.h"
#include "engine/core/Log.h"
#include "engine/io/AppDirs.h"
#include "engine/resources/Resources.h"
#include "game/config/CfgCheck.h"

int main(int argc, char** argv) {
    CLI::App app{"valdrix - dig holes, topple rivals, climb the ranking"};
    std::string assetsDir;
    std::string dataDir;
    app.add_option("--assets", assetsDir,
                   "Folder of authored content (default: found next to the binary)");
    app.add_option("--data-dir", dataDir,
                   "Folder for saves and settings (default: $XDG_DATA_HOME/valdrix)");
    app::HeadlessOptions headless;
    app::AddHeadlessOptions(app, headless);
    app::WindowedOptions windowed;
    app::AddWindowedOptions(app, windowed,
                            {app.get_option("--headless"), app.get_option("--replay")});
    DiagnosticOptions diagnostics;
    AddDiagnosticOptions(app, diagnostics);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) {
            return app.exit(e);
        }
        std::fprintf(stderr, "valdrix: %s\n", e.what());
        return 2;
    }
    if (!assetsDir.empty()) {
        engine::Resources::SetRoot(assetsDir);
    } else {
        engine::Resources::FindRoot(argv[0]);
    }
    if (!dataDir.empty()) {
        engine::AppDirs::SetDataDir(dataDir);
    }
    if (auto exitCode = RunDiagnostics(diagnostics)) {
        return *exitCode;
    }
    if (headless.Wanted() || !windowed.Script.empty()) {
        // stdout carries the battle lines; only warnings and errors reach the console. Scripted
        // runs are automation too.
        engine::SetConsoleLogLevel(spdlog::level::warn);
    }
    engine::Log().info("valdrix: assets at {}", engine::Resources::Root().string());
    // Broken authored content stops here, before any scene starts; each problem is logged.
    if (!game::CheckRequiredContent()) {
        std::fprintf(stderr, "valdrix: authored content under %s is broken\n",
                     engine::Resources::Root().string().c_str());
        return 1;
    }
    if (headless.Wanted()) {
        headless.WindowSize = windowed.Size;
        return app::RunHeadless(headless);
    }
    if (app.count("--seed") > 0) {
        windowed.Seed = headless.Seed;
    }
    windowed.BattleSeconds = headless.BattleSeconds;
    // Without a display a plain launch still plays: one short battle headless (the master on
    // autopilot) with the player's real progress, saying what happened.
    return app::RunWindowed(windowed, [] {
        app::HeadlessOptions demo;
        demo.Headless = true;
        demo.Seed = std::random_device{}() & 0x7fffffffu;
        demo.BattleSeconds = 30.0f;
        std::printf("valdrix: no display - playing one 30 s battle headless instead (seed %llu)\n",
                    static_cast<unsigned long long>(demo.Seed));
        std::fflush(stdout);
        return app::RunHeadless(demo);
    });
}
