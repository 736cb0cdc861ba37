// Engine log: one spdlog logger for the whole program. Tests attach a capture sink to
// read back what was logged; nothing here knows the game.
#pragma once

#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// The process-wide logger ("valdrix"). Created on first use with a stderr sink.
spdlog::logger& Log();

// Collects every message logged while it lives; used by tests to check exact log lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        spdlog::level::level_enum Level;
        std::string Text;
    };

    std::vector<Line> Lines() const;
    // True when some captured message contains `fragment`.
    bool Contains(const std::string& fragment) const;
    // Number of captured messages that equal `text` exactly.
    int Count(const std::string& text) const;
    void Clear();

private:
    struct Sink;
    std::shared_ptr<Sink> _sink;
};

// Silences the stderr sink (headless JSON output keeps stdout/stderr clean) or brings it back.
void SetConsoleLogLevel(spdlog::level::level_enum level);

}  // namespace engine
