// Where the program keeps its writable files: the user data folder (saves, analytics) and the
// cache folder. Follows the XDG base directories; `--data-dir` overrides the data folder.
#pragma once

#include <filesystem>

namespace engine {

class AppDirs {
public:
    // $XDG_DATA_HOME/valdrix, else ~/.local/share/valdrix, unless SetDataDir chose another.
    // Not created here; writers create it when they first need it.
    static std::filesystem::path DataDir();
    // An empty path brings back the XDG default.
    static void SetDataDir(const std::filesystem::path& dir);

    // $XDG_CACHE_HOME/valdrix, else ~/.cache/valdrix.
    static std::filesystem::path CacheDir();

private:
    static std::filesystem::path& Override();
};

}  // namespace engine
