// The desktop analytics service: each event becomes one JSON line (event id, label or
// attributes, channel, user id, time) appended to "analytics.jsonl" in the data folder. The
// file is handed to a fresh one beside it (".1") once it grows past a few megabytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace game {

struct AnalyticsEvent {
    std::string EventId;
    std::optional<std::string> Label;
    std::optional<std::map<std::string, std::string>> Attributes;
    std::string Channel;
    std::string UserId;
};

class AnalyticsLog {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr std::uintmax_t kMaxFileBytes = 4u * 1024u * 1024u;

    static AnalyticsLog& Instance();

    // Appends one line; false (logged once per run of failures) when the file cannot be
    // written. Events with an empty id are not written.
    bool Append(const AnalyticsEvent& event);
    // The data folder's file, looked up on each write so a changed data folder is followed.
    static std::filesystem::path File();

    // The analytics SDK's own logging of each event.
    void SetLogEnabled(bool enabled) { _logEnabled = enabled; }
    bool LogEnabled() const { return _logEnabled; }

private:
    bool _logEnabled = true;
    bool _reportedFailure = false;
};

}  // namespace game
