// Analytics events as JSON lines in the data folder.
#include "game/platform/AnalyticsLog.h"

#include <fmt/chrono.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/io/AppDirs.h"

namespace game {

// Appends each event as one JSON line to a log file and moves the file aside once it reaches the
// size limit. Append builds the line, echoes it to the debug log if enabled, rotates, then opens,
// writes and flushes, so no file stays open between calls.
AnalyticsLog& AnalyticsLog::Instance() {
    static AnalyticsLog log;
    return log;
}

std::filesystem::path AnalyticsLog::File() {
    return engine::AppDirs::DataDir() / kFileName;
}

bool AnalyticsLog::Append(const AnalyticsEvent& event) {
    if (event.EventId.empty()) {
        return false;
    }
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    nlohmann::json line{{"event", event.EventId}};
    // Attributes win over a label when both are set; with neither, an empty label is written.
    if (event.Attributes) {
        line["attributes"] = *event.Attributes;
    } else {
        line["label"] = event.Label.value_or(std::string());
    }
    line["channel"] = event.Channel;
    line["user_id"] = event.UserId;
    line["time"] = fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", now);
    line["unix"] = now.time_since_epoch().count();
    // Texts that are not UTF-8 are written with replacement characters instead of failing.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (_logEnabled) {
        engine::Log().debug("analytics: {}", text);
    }

    const std::filesystem::path file = File();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The size is tested before writing, so a file may pass the limit by its last line. A missing
    // file sets `ec` and skips the rotation. The rename replaces an earlier ".1", so one older
    // file is kept.
    if (const auto size = std::filesystem::file_size(file, ec); !ec && size >= kMaxFileBytes) {
        std::filesystem::path older = file;
        older += ".1";
        std::filesystem::rename(file, older, ec);
    }
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << text << '\n';
    // Flushing first brings a buffered write error into the stream state tested next.
    out.flush();
    if (!out) {
        if (!_reportedFailure) {
            engine::Log().warn("analytics: cannot write {}; events are dropped", file.string());
            _reportedFailure = true;
        }
        return false;
    }
    _reportedFailure = false;
    return true;
}

}  // namespace game
