// Fuzzes opening the preference store over an arbitrary file: whatever the bytes, opening must
// not crash, must either read the file or move it aside intact, and must leave a store that
// takes a value and saves it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

namespace {

// Never destroyed, so the exit handler that removes the folder can still read its name.
const std::filesystem::path& Folder() {
    static const std::filesystem::path* const dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "valdrix_fuzz_prefs_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Folder(), ec);
        });
        return new std::filesystem::path(pattern);
    }();
    return *dir;
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::SetConsoleLogLevel(spdlog::level::off);
        return true;
    }();
    (void)quiet;
    const auto dir = Folder();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::filesystem::remove_all(entry.path(), ec);
    }
    const auto file = dir / engine::PrefStore::kFileName;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << bytes;
    {
        engine::PrefStore store(file);
        if (!store.IsPersistent()) {
            std::abort();  // a writable folder must always give a working store
        }
        if (!store.MovedAsideTo().empty() && ReadAll(store.MovedAsideTo()) != bytes) {
            std::abort();  // the damaged copy must be kept exactly
        }
        store.SetString("fuzz", "value");
        if (!store.Save()) {
            std::abort();
        }
    }
    engine::PrefStore reopened(file);
    if (reopened.GetString("fuzz") != "value") {
        std::abort();
    }
    return 0;
}
