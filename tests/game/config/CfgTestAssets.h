// Test helper: a private copy of the authored assets that a test may break, made the
// resource root while it lives.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/resources/Resources.h"

namespace cfgtest {

class TempAssets {
public:
    // Copies the real assets (or starts empty) into a fresh folder and points Resources at it.
    explicit TempAssets(bool copyReal = true) {
        static int serial = 0;
        _root = std::filesystem::temp_directory_path() /
                ("valdrix-cfg-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root / "Cfgs");
        if (copyReal) {
            std::filesystem::copy(std::filesystem::path(VALDRIX_SOURCE_DIR) / "assets", _root,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
        }
        _previous = engine::Resources::Root();
        engine::Resources::SetRoot(_root);
    }
    ~TempAssets() {
        engine::Resources::SetRoot(_previous);
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    // Writes `text` as the resource file `relative` ("Cfgs/BattleCfg.json").
    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(_root / relative, std::ios::binary | std::ios::trunc) << text;
    }
    void Remove(const std::string& relative) const { std::filesystem::remove(_root / relative); }
    const std::filesystem::path& Root() const { return _root; }

private:
    std::filesystem::path _root;
    std::filesystem::path _previous;
};

}  // namespace cfgtest
