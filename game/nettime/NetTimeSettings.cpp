// Network time settings from the build's settings record.
#include "game/nettime/NetTimeSettings.h"

#include <nlohmann/json.hpp>

#include <charconv>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace game {

// Turns the build's settings text into the time servers the clock asks. LoadNetTimeSettings starts
// from the defaults and replaces a value only when its key holds a string. The server text goes
// through ParseNtpServer, which works on local copies and writes host and port together once every
// check has passed, so a refused text changes nothing. A text without a port keeps the port
// already in `settings`.
bool ParseNtpServer(const std::string& text, NetTimeSettings& settings) {
    std::string host = text;
    std::string port;
    bool hasPort = false;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos) {
            return false;
        }
        // For "[::1]:123" `close` is 4, so the host is "::1" and the port text starts at index 6.
        host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') {
                return false;
            }
            port = text.substr(close + 2);
            hasPort = true;
        }
    } else if (const size_t colon = text.find(':'); colon != std::string::npos) {
        if (text.find(':', colon + 1) != std::string::npos) {
            host = text;  // a bare IPv6 literal
        } else {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            hasPort = true;
        }
    }
    // `hasPort` tells "host:", which is refused, from "host", which is fine without a port.
    if (host.empty() || (hasPort && port.empty())) {
        return false;
    }
    uint16_t number = settings.NtpPort;
    if (!port.empty()) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // Parsing stops at the first non-digit without an error, so "123x" is caught by comparing
        // `end`. 70000 fits an unsigned and is caught by the range test.
        if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) {
            return false;
        }
        number = static_cast<uint16_t>(value);
    }
    settings.NtpHost = host;
    settings.NtpPort = number;
    return true;
}

NetTimeSettings LoadNetTimeSettings() {
    NetTimeSettings settings;
    const auto text = engine::Resources::LoadText("BuildConfig");
    if (!text) {
        return settings;
    }
    // With exceptions switched off, broken text yields a discarded value instead of throwing.
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return settings;  // the build settings owner reports a broken record
    }
    auto readString = [&](const char* key, std::string& out) {
        const auto it = json.find(key);
        // A null value counts as absent and is not logged.
        if (it == json.end() || it->is_null()) {
            return false;
        }
        if (!it->is_string()) {
            engine::Log().error("NetTimeSettings: BuildConfig \"{}\" is not a string", key);
            return false;
        }
        out = it->get<std::string>();
        return true;
    };
    std::string server;
    if (readString("NtpServer", server) && !ParseNtpServer(server, settings)) {
        engine::Log().error("NetTimeSettings: BuildConfig \"NtpServer\" '{}' is not HOST[:PORT]",
                            server);
    }
    readString("HttpTimeUrl", settings.HttpTimeUrl);
    readString("TimeCaFile", settings.CaFile);
    return settings;
}

}  // namespace game
