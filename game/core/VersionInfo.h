// The application's version and build number, read once from the version text the build
// writes ("Version_Ios" on iOS, "Version_Android" elsewhere: version line, build line), and
// the version as a comparable number (major x 100 + minor x 10 + patch).
#pragma once

#include <optional>
#include <string>

namespace game {

class VersionInfo {
public:
    // "" until a version resource has been read.
    static std::string GetAppVersion();
    // "" without a version resource; asks for the resource again on every call until found.
    static std::string GetBuildNumber();
    // 0 without a resource, for a version that is not three parts, or one that is unreadable
    // (logged).
    static int GetAppVersionNum();
    // "App:<version>Build:<build>".
    static std::string GetAppFullVerisonInfo();
    static std::string GetAppCode() { return "valdrix"; }

    static std::string ResourcePath();
    // Forgets what was read, so the next getter reads the resource again.
    static void Reset();

private:
    static void Initialize();

    static std::optional<std::string> _appVersion;
    static std::optional<std::string> _buildNumber;
    static int _appVersionNum;
};

}  // namespace game
