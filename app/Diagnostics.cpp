// --check-name: the name screen's cleaning and vetting; --sync-time: one direct synchronisation
// of the trusted clock. Each prints one JSON line on stdout.
#include "app/Diagnostics.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>

#include "engine/core/Log.h"
#include "game/config/CfgLoader.h"
#include "game/config/CommonCfg.h"
#include "game/nettime/NTPMgr.h"
#include "game/nettime/NetTimeSettings.h"
#include "game/words/NameCheck.h"

namespace {

// Dumps with no indent so the object stays on one line, and flushes so a reader on a pipe has it
// before the process ends.
void PrintJson(const nlohmann::json& j) {
    // Names may hold ill-formed UTF-8; it is shown replaced rather than aborting the dump.
    std::printf("%s\n", j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    std::fflush(stdout);
}

// Returns 0 for a refused name too: the verdict is in "accepted" and "reason", not in the exit
// code.
int CheckName(const std::string& text) {
    // The width limit is authored in the common table; its default holds when that is broken.
    game::CommonCfg common;
    game::LoadCfg(common);
    const auto r = game::NameCheck::Check(text, common.MasterNameMaxLength);
    PrintJson({{"input", r.Input},
               {"cleaned", r.Cleaned},
               {"accepted", r.Accepted},
               {"reason", r.Reason}});
    return 0;
}

// Starts from the loaded settings, lets each given option replace its own field, then syncs once.
// Exits 2 for a malformed --ntp, 1 when the sync fails and 0 when it succeeds.
int SyncTime(const DiagnosticOptions& options) {
    game::NetTimeSettings settings = game::LoadNetTimeSettings();
    if (options.Ntp && !game::ParseNtpServer(*options.Ntp, settings)) {
        std::fprintf(stderr, "valdrix: --ntp '%s' is not HOST[:PORT]\n", options.Ntp->c_str());
        return 2;
    }
    if (options.TimeUrl) {
        settings.HttpTimeUrl = *options.TimeUrl;
    }
    if (options.CaFile) {
        settings.CaFile = *options.CaFile;
    }
    // The clock takes the settings when it is built, so the overrides must be in place by now.
    game::NTPMgr clock(settings);
    bool ok = false;
    // The callback writes to a local that is read straight after, so the result has to arrive
    // before this call returns. Without a callback it stays false and the exit code is 1.
    clock.DoSyncSessionDirect([&](bool result) { ok = result; });
    // Both clocks are read back to back so that little time slips into the offset.
    const auto system = std::chrono::system_clock::now();
    const int64_t deviceMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
    const int64_t trustedMs = clock.GetCurNTPDateTime().time_since_epoch().count();
    // A positive offset means the trusted clock is ahead: 5000 ms against 3500 ms gives 1.5. After
    // a failed sync it is a plain 0.0, so read "ok" first.
    PrintJson({{"ok", ok},
               {"source", clock.LastDirectSource()},
               {"unix", clock.GetCurNTPTimeStampSec()},
               {"offset_s", ok ? static_cast<double>(trustedMs - deviceMs) / 1000.0 : 0.0}});
    return ok ? 0 : 1;
}

}  // namespace

void AddDiagnosticOptions(CLI::App& app, DiagnosticOptions& options) {
    app.add_option("--check-name", options.CheckName,
                   "Clean and vet TEXT as the name screen does; prints one JSON line")
        ->type_name("TEXT");
    // Kept so the three options below can require it; the parser refuses them without --sync-time.
    auto* sync = app.add_flag("--sync-time", options.SyncTime,
                              "Synchronise the trusted clock once (SNTP, then HTTPS); prints one "
                              "JSON line");
    app.add_option("--ntp", options.Ntp, "SNTP server for --sync-time")
        ->type_name("HOST[:PORT]")
        ->needs(sync);
    app.add_option("--time-url", options.TimeUrl, "HTTPS time endpoint for --sync-time")
        ->type_name("URL")
        ->needs(sync);
    app.add_option("--ca-file", options.CaFile, "Extra CA certificates (PEM) for --time-url")
        ->type_name("FILE")
        ->needs(sync);
}

// The name check wins when both diagnostics are requested. An empty TEXT still counts as a
// request, because the optional is set.
std::optional<int> RunDiagnostics(const DiagnosticOptions& options) {
    if (options.CheckName) {
        return CheckName(*options.CheckName);
    }
    if (options.SyncTime) {
        return SyncTime(options);
    }
    return std::nullopt;
}
