// XDG look-up of the data and cache folders.
#include "engine/io/AppDirs.h"

#include <cstdlib>
#include <system_error>

namespace engine {

namespace {

// The XDG rules: a variable that is unset, empty or relative is ignored.
std::filesystem::path XdgBase(const char* variable, const char* homeFallback) {
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
        return std::filesystem::path(value);
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return std::filesystem::path(home) / homeFallback;
    }
    // No home at all (a bare service account): the working folder is the only sane place.
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    return (ec ? std::filesystem::path(".") : cwd) / homeFallback;
}

}  // namespace

std::filesystem::path& AppDirs::Override() {
    static std::filesystem::path dir;
    return dir;
}

std::filesystem::path AppDirs::DataDir() {
    if (!Override().empty()) {
        return Override();
    }
    return XdgBase("XDG_DATA_HOME", ".local/share") / "valdrix";
}

void AppDirs::SetDataDir(const std::filesystem::path& dir) {
    Override() = dir;
}

std::filesystem::path AppDirs::CacheDir() {
    return XdgBase("XDG_CACHE_HOME", ".cache") / "valdrix";
}

}  // namespace engine
