// A temporary assets folder made the resource root for one test, then put back and removed,
// so tests can author their own settings files without touching the shipped ones.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/resources/Resources.h"

namespace testsupport {

class TempAssetsRoot {
public:
    // `tag` names the folder (valdrix_<tag>_XXXXXX) so a leftover one says whose it is.
    explicit TempAssetsRoot(const std::string& tag) : _savedRoot(engine::Resources::Root()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("valdrix_" + tag + "_XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            _root = pattern;
            engine::Resources::SetRoot(_root);
        }
    }
    ~TempAssetsRoot() { Restore(); }
    TempAssetsRoot(const TempAssetsRoot&) = delete;
    TempAssetsRoot& operator=(const TempAssetsRoot&) = delete;

    // False when the folder could not be made (the root was left as it was).
    bool Made() const { return !_root.empty(); }
    const std::filesystem::path& Path() const { return _root; }

    // Puts the previous root back and removes the folder; later calls do nothing.
    void Restore() {
        if (_root.empty()) {
            return;
        }
        engine::Resources::SetRoot(_savedRoot);
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
        _root.clear();
    }

private:
    std::filesystem::path _savedRoot;
    std::filesystem::path _root;
};

}  // namespace testsupport
