// Version text parsing.
#include "game/core/VersionInfo.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/core/RuntimePlatform.h"

namespace game {

// Loads the version text on demand and keeps the version, the build number and a comparable number
// in static fields. A getter that finds its field unset runs Initialize, which splits the text
// into lines, trims the first two and passes the dot-separated parts of the version to
// VersionNumber. The fields have no lock, so getters and Reset must not run on several threads at
// once.
std::optional<std::string> VersionInfo::_appVersion;
std::optional<std::string> VersionInfo::_buildNumber;
int VersionInfo::_appVersionNum = 0;

namespace {

std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r\n\f\v");
    return std::string(s.substr(first, last - first + 1));
}

// Pieces between every "\r\n" and "\n", empty pieces kept.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            // Drops the '\r' of a "\r\n" pair; the i > start test comes first, so text[i - 1] is
            // never read before the current line.
            std::size_t end = (i > start && text[i - 1] == '\r') ? i - 1 : i;
            lines.push_back(text.substr(start, end - start));
            start = i + 1;
        }
    }
    // A text that ends in a newline yields a last empty piece, so "1.2.3\n" counts as two lines in
    // Initialize, with an empty build number.
    lines.push_back(text.substr(start));
    return lines;
}

// major x 100 + minor x 10 + patch; none when a part is not a plain decimal number or the
// result does not fit an int.
std::optional<int> VersionNumber(const std::vector<std::string_view>& parts) {
    // Needs at least three parts, which the caller checks; "1.2.13" gives 100 + 20 + 13 = 133.
    static constexpr std::int64_t kWeights[] = {100, 10, 1};
    std::int64_t total = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string part = Trim(parts[i]);
        std::int64_t value = 0;
        const char* end = part.data() + part.size();
        auto [ptr, ec] = std::from_chars(part.data(), end, value);
        // from_chars stops at the first non-digit, so ptr != end refuses "3b". It would accept a
        // minus sign, hence the separate test. The limit on each value keeps the weighted sum far
        // inside 64 bits.
        if (part.empty() || part[0] == '-' || ec != std::errc() || ptr != end ||
            value > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        total += value * kWeights[i];
    }
    if (total > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(total);
}

}  // namespace

std::string VersionInfo::ResourcePath() {
    return GetRuntimePlatform() == RuntimePlatform::IPhonePlayer ? "Version_Ios"
                                                                 : "Version_Android";
}

void VersionInfo::Reset() {
    _appVersion.reset();
    _buildNumber.reset();
    _appVersionNum = 0;
}

void VersionInfo::Initialize() {
    // Set before loading so the getters can dereference it even when there is no resource.
    // _buildNumber stays unset in that case, which makes GetBuildNumber try again.
    _appVersion = "";
    auto text = engine::Resources::LoadText(ResourcePath());
    if (!text) {
        return;
    }
    const auto lines = Lines(*text);
    int number = 0;
    if (lines.size() >= 2) {
        _appVersion = Trim(lines[0]);
        _buildNumber = Trim(lines[1]);
        std::vector<std::string_view> parts;
        std::string_view version = *_appVersion;
        std::size_t start = 0;
        // Runs one step past the last character to push the final part. "1.2" gives two parts and
        // the number 0 without a log line, while "1.2." gives three, the last one empty, and is
        // logged.
        for (std::size_t i = 0; i <= version.size(); ++i) {
            if (i == version.size() || version[i] == '.' || version[i] == '\n') {
                parts.push_back(version.substr(start, i - start));
                start = i + 1;
            }
        }
        if (parts.size() == 3) {
            if (auto parsed = VersionNumber(parts)) {
                number = *parsed;
            } else {
                engine::Log().error(
                    "VersionInfo: version \"{}\" in {} is not three decimal numbers; using 0",
                    *_appVersion, ResourcePath());
            }
        }
    } else {
        _appVersion = "0.0.0";
        _buildNumber = "0";
    }
    _appVersionNum = number;
}

std::string VersionInfo::GetAppVersion() {
    if (!_appVersion) {
        Initialize();
    }
    return *_appVersion;
}

std::string VersionInfo::GetBuildNumber() {
    if (!_buildNumber) {
        Initialize();
    }
    return _buildNumber.value_or("");
}

int VersionInfo::GetAppVersionNum() {
    if (!_appVersion) {
        Initialize();
    }
    return _appVersionNum;
}

std::string VersionInfo::GetAppFullVerisonInfo() {
    if (!_appVersion) {
        Initialize();
    }
    return "App:" + *_appVersion + "Build:" + _buildNumber.value_or("");
}

}  // namespace game
