// Player and maintainer diagnostics that print one JSON line and exit, without starting the game.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

struct DiagnosticOptions {
    std::optional<std::string> CheckName;
    bool SyncTime = false;
    std::optional<std::string> Ntp;      // HOST[:PORT]
    std::optional<std::string> TimeUrl;  // HTTPS time endpoint
    std::optional<std::string> CaFile;   // extra trust anchors for it
};

void AddDiagnosticOptions(CLI::App& app, DiagnosticOptions& options);

// Runs the requested diagnostic and returns its exit code; none when no diagnostic was asked for.
std::optional<int> RunDiagnostics(const DiagnosticOptions& options);
