// Engine log implementation: a stderr sink plus any number of capture sinks.
#include "engine/core/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>

namespace engine {

namespace {

// Builds one logger on first use and lets captures join and leave its sink list. The stderr sink
// is kept in a static of its own, so its level can change without affecting what captures receive.
// Captured lines are written and read under the capture sink's mutex.
std::shared_ptr<spdlog::sinks::stderr_color_sink_mt>& ConsoleSink() {
    static auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    return sink;
}

}  // namespace

spdlog::logger& Log() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = std::make_shared<spdlog::logger>("valdrix", ConsoleSink());
        // Nothing is filtered at the logger, so each sink's own level decides.
        l->set_level(spdlog::level::trace);
        l->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        return l;
    }();
    return *logger;
}

void SetConsoleLogLevel(spdlog::level::level_enum level) {
    ConsoleSink()->set_level(level);
}

// base_sink holds mutex_ around sink_it_, so the push there takes no lock itself; locking again
// would deadlock.
struct LogCapture::Sink : spdlog::sinks::base_sink<std::mutex> {
    std::vector<Line> Lines;
    std::mutex& Mutex() { return mutex_; }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The payload is a view into the caller's message, hence the copy; it lacks the pattern's
        // time and level.
        Lines.push_back({msg.level, std::string(msg.payload.begin(), msg.payload.end())});
    }
    void flush_() override {}
};

LogCapture::LogCapture() : _sink(std::make_shared<Sink>()) {
    auto& sinks = Log().sinks();
    sinks.push_back(_sink);
}

LogCapture::~LogCapture() {
    auto& sinks = Log().sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), _sink), sinks.end());
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(_sink->Mutex());
    return _sink->Lines;
}

bool LogCapture::Contains(const std::string& fragment) const {
    // Lines() returns a copy, so the search runs without holding up logging.
    for (const auto& line : Lines()) {
        if (line.Text.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

int LogCapture::Count(const std::string& text) const {
    int n = 0;
    for (const auto& line : Lines()) {
        n += line.Text == text ? 1 : 0;
    }
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(_sink->Mutex());
    _sink->Lines.clear();
}

}  // namespace engine
