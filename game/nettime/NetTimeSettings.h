// Where the trusted clock asks for the time: read from the build settings resource.
#pragma once

#include "game/nettime/NTPTypes.h"

namespace game {

// Reads "NtpServer" (HOST or HOST:PORT), "HttpTimeUrl" and "TimeCaFile" from the "BuildConfig"
// resource; absent or unusable keys keep the defaults (logged when unusable).
NetTimeSettings LoadNetTimeSettings();

// Splits "HOST", "HOST:PORT" or "[V6]:PORT" into `settings`; false (unchanged) when malformed.
bool ParseNtpServer(const std::string& text, NetTimeSettings& settings);

}  // namespace game
