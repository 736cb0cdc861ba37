// --check-name: the name screen's cleaning and vetting, printed as one JSON line on stdout.
#include "app/Diagnostics.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "engine/core/Log.h"
#include "game/words/NameCheck.h"

namespace {

void PrintJson(const nlohmann::json& j) {
    // Names may hold ill-formed UTF-8; it is shown replaced rather than aborting the dump.
    std::printf("%s\n", j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    std::fflush(stdout);
}

int CheckName(const std::string& text) {
    const auto r = game::NameCheck::Check(text);
    PrintJson({{"input", r.Input},
               {"cleaned", r.Cleaned},
               {"accepted", r.Accepted},
               {"reason", r.Reason}});
    return 0;
}

}  // namespace

void AddDiagnosticOptions(CLI::App& app, DiagnosticOptions& options) {
    app.add_option("--check-name", options.CheckName,
                   "Clean and vet TEXT as the name screen does; prints one JSON line")
        ->type_name("TEXT");
}

std::optional<int> RunDiagnostics(const DiagnosticOptions& options) {
    if (options.CheckName) {
        return CheckName(*options.CheckName);
    }
    return std::nullopt;
}
