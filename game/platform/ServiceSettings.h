// Where the platform services reach their peers, read from the "Services" member of the build
// settings: the clock guard's switch, the real-name service's address and endpoints, the store
// login's address, extra trust anchors, and the file that holds the services' credentials (kept
// outside the repository, never committed).
#pragma once

#include <string>

#include "game/core/BuildConfig.h"

namespace game {

struct RealNameServiceSettings {
    // Base address, ending in "/"; empty: no service (every request fails as offline).
    std::string BaseUrl;
    std::string AuthPath = "authentication/check";
    std::string StatusPath = "authentication/query";
    std::string HolidayPath = "holiday/query";
    std::string TimePath = "time/now";
    int TimeoutMs = 15000;
};

struct ServiceCredentials {
    std::string GameId;      // "game_id" of the real-name service
    std::string GameSecret;  // "game_secret"
    std::string StoreClientId;
    std::string StoreClientToken;
};

struct ServiceSettings {
    // Freeze the game while offline or while the device clock is wrong. On for phone
    // channels; the desktop settings turn it off so desktop play works offline.
    bool ClockGuard = true;
    // Extra trust anchors (PEM) for the services' HTTPS; empty: the system's CA bundle.
    std::string CaFile;
    // JSON file with "game_id", "game_secret", "store_client_id", "store_client_token";
    // a relative path is taken from the data folder. Empty: no credentials.
    std::string CredentialsFile;
    // Plain http to loopback addresses; for test peers only.
    bool AllowLoopbackHttp = false;
    RealNameServiceSettings RealName;
    std::string StoreServiceUrl;

    static constexpr const char* kMember = "Services";
    // Reads the build settings; unusable values are logged and keep their defaults.
    static ServiceSettings Load();
    // The settings of this run, loaded on first use; tests set their own.
    static ServiceSettings& Current();
    static void SetCurrent(ServiceSettings settings);
    // Back to the build settings on the next Current().
    static void ResetCurrent();
};

// Reads the credentials file of `settings`; empty values (logged once per reason) when it is
// missing or unreadable. Never logs a value.
ServiceCredentials LoadServiceCredentials(const ServiceSettings& settings);

}  // namespace game
