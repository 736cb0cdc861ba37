// Points the whole test runner's data folder (and with it the program's preference store) at a
// private temporary folder, so no test reads or writes the real user's saves. Removed at exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/io/AppDirs.h"
#include "engine/prefs/PrefStore.h"

namespace {

class PrivateDataDir : public testing::Environment {
public:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "valdrix_test_data_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();  // running against the real data folder would be worse than not running
        }
        _dir = pattern;
        engine::AppDirs::SetDataDir(_dir);
    }
    void TearDown() override {
        engine::PrefStore::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }

private:
    std::filesystem::path _dir;
};

[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new PrivateDataDir);

}  // namespace
