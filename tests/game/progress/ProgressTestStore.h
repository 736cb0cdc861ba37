// Test helper: a real preference file in a fresh folder with a save store over it, and a
// simulated restart (everything closed, unsaved changes dropped, the file opened again).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/prefs/PrefStore.h"
#include "game/core/SaveSys.h"

namespace progresstest {

class TestStore {
public:
    TestStore() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "valdrix_progress_XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            _dir = pattern;
        }
        Open();
    }
    ~TestStore() {
        _save.reset();
        _prefs.reset();
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;

    // The process ends without any further save, then starts again on the same file.
    void Restart() {
        _save.reset();
        _prefs.reset();
        Open();
    }

    game::SaveSys& Save() { return *_save; }
    engine::PrefStore& Prefs() { return *_prefs; }
    // What a fresh process would read for `key` from the file right now.
    std::string OnDisk(const std::string& key) const {
        engine::PrefStore reader(_dir / engine::PrefStore::kFileName);
        return reader.GetString(key);
    }

private:
    void Open() {
        _prefs = std::make_unique<engine::PrefStore>(_dir / engine::PrefStore::kFileName);
        _save = std::make_unique<game::SaveSys>(*_prefs);
    }

    std::filesystem::path _dir;
    std::unique_ptr<engine::PrefStore> _prefs;
    std::unique_ptr<game::SaveSys> _save;
};

}  // namespace progresstest
