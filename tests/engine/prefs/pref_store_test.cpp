// Preference store against real SQLite files: values across reopen, the stored shape, unsaved
// changes, and recovery from damaged or unusable files.
#include "engine/prefs/PrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/io/AppDirs.h"

namespace {

namespace fs = std::filesystem;

class PrefStoreTest : public testing::Test {
public:  // the damage table below reaches in through a reference
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "valdrix_prefs_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
        _file = _dir / engine::PrefStore::kFileName;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    std::unique_ptr<engine::PrefStore> Open() { return std::make_unique<engine::PrefStore>(_file); }

    // Runs one statement on the file with SQLite itself, bypassing the store.
    void Sql(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(_file.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    std::string SqlText(const std::string& sql) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(_file.c_str(), &db), SQLITE_OK);
        std::string out;
        sqlite3_exec(
            db, sql.c_str(),
            [](void* o, int n, char** values, char**) {
                auto& text = *static_cast<std::string*>(o);
                for (int i = 0; i < n; ++i) {
                    text += (values[i] ? values[i] : "NULL");
                    text += i + 1 < n ? "|" : ";";
                }
                return 0;
            },
            &out, nullptr);
        sqlite3_close(db);
        return out;
    }

    static std::string ReadAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path _dir;
    fs::path _file;
};

TEST_F(PrefStoreTest, SavedValuesOfEachKindSurviveReopen) {
    {
        auto store = Open();
        ASSERT_TRUE(store->IsPersistent());
        store->SetInt("Volume", -7);
        store->SetFloat("Music", 0.3f);
        store->SetString("Name", "掘地者 \"x\"\n");
        store->SetString("Empty", "");
        EXPECT_TRUE(store->HasUnsavedChanges());
        ASSERT_TRUE(store->Save());
        EXPECT_FALSE(store->HasUnsavedChanges());
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("Volume"), -7);
    EXPECT_EQ(store->GetFloat("Music"), 0.3f);  // float -> REAL -> float is exact
    EXPECT_EQ(store->GetString("Name"), "掘地者 \"x\"\n");
    EXPECT_TRUE(store->HasKey("Empty"));
    EXPECT_EQ(store->GetString("Empty", "d"), "");
}

TEST_F(PrefStoreTest, MissingKeyAndOtherKindAnswerTheDefault) {
    auto store = Open();
    store->SetInt("Count", 5);
    store->SetString("Label", "5");
    EXPECT_EQ(store->GetInt("Nope", 9), 9);
    EXPECT_EQ(store->GetFloat("Count", 1.5f), 1.5f);
    EXPECT_EQ(store->GetString("Count", "d"), "d");
    EXPECT_EQ(store->GetInt("Label", -1), -1);
    store->SetFloat("Count", 2.5f);  // a key changes kind when written with another one
    EXPECT_EQ(store->GetInt("Count", -1), -1);
    EXPECT_EQ(store->GetFloat("Count"), 2.5f);
}

TEST_F(PrefStoreTest, ChangesNotSavedAreLostOnReopen) {
    {
        auto store = Open();
        store->SetInt("Kept", 1);
        ASSERT_TRUE(store->Save());
        store->SetInt("Kept", 2);
        store->SetInt("Lost", 3);
        store->DeleteKey("Kept");
    }  // closed without Save(), as a crash would
    auto store = Open();
    EXPECT_EQ(store->GetInt("Kept"), 1);
    EXPECT_FALSE(store->HasKey("Lost"));
}

TEST_F(PrefStoreTest, DeleteKeyAndDeleteAllReachTheFile) {
    {
        auto store = Open();
        store->SetInt("A", 1);
        store->SetInt("B", 2);
        store->SetInt("C", 3);
        ASSERT_TRUE(store->Save());
        store->DeleteKey("A");
        ASSERT_TRUE(store->Save());
    }
    {
        auto store = Open();
        EXPECT_FALSE(store->HasKey("A"));
        EXPECT_EQ(store->GetInt("B"), 2);
        store->DeleteAll();
        store->SetInt("D", 4);  // written after the wipe, so it must survive it
        ASSERT_TRUE(store->Save());
    }
    EXPECT_EQ(SqlText("SELECT key, value FROM prefs ORDER BY key"), "D|4;");
}

TEST_F(PrefStoreTest, FileHoldsTheDocumentedTableInWalMode) {
    {
        auto store = Open();
        store->SetInt("i", 1);
        store->SetFloat("f", 0.5f);
        store->SetString("s", "x");
        ASSERT_TRUE(store->Save());
        EXPECT_EQ(SqlText("SELECT key, kind, typeof(value), value FROM prefs ORDER BY key"),
                  "f|float|real|0.5;i|int|integer|1;s|string|text|x;");
    }
    EXPECT_EQ(SqlText("PRAGMA journal_mode"), "wal;");
    const std::string schema = SqlText("SELECT sql FROM sqlite_master WHERE name = 'prefs'");
    EXPECT_NE(schema.find("key TEXT PRIMARY KEY"), std::string::npos) << schema;
    EXPECT_NE(schema.find("CHECK(kind IN ('int','float','string'))"), std::string::npos) << schema;
}

TEST_F(PrefStoreTest, RowsThatDoNotMatchTheirKindAreSkipped) {
    { Open(); }
    Sql("INSERT INTO prefs VALUES('good', 'int', 4), ('text_as_int', 'int', 'abc'), "
        "('too_big', 'int', 4294967296), ('blob', 'string', x'00ff')");
    engine::LogCapture capture;
    auto store = Open();
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->GetInt("good"), 4);
    for (const char* key : {"text_as_int", "too_big", "blob"}) {
        EXPECT_FALSE(store->HasKey(key)) << key;
        EXPECT_TRUE(capture.Contains(std::string("ignoring key \"") + key + "\"")) << key;
    }
}

// Every way a file can be something other than our store: it is moved aside byte for byte,
// the problem is logged, and a fresh store works and saves.
TEST_F(PrefStoreTest, DamagedFileIsMovedAsideAndAFreshStoreStarted) {
    struct Case {
        const char* Name;
        std::function<void(PrefStoreTest&)> Damage;
    };
    const Case cases[] = {
        {"garbage",
         [](PrefStoreTest& t) {
             std::ofstream(t._file, std::ios::binary) << "not a database at all\n";
         }},
        {"foreign prefs table", [](PrefStoreTest& t) { t.Sql("CREATE TABLE prefs(a, b)"); }},
        {"broken page",
         [](PrefStoreTest& t) {
             {
                 auto store = t.Open();
                 for (int i = 0; i < 400; ++i) {
                     store->SetString("k" + std::to_string(i), std::string(200, 'v'));
                 }
                 ASSERT_TRUE(store->Save());
             }
             // Keep the header, smash the pages after it.
             std::fstream f(t._file, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(4096);
             const std::string junk(3 * 4096, '\x5a');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        c.Damage(*this);
        const std::string original = ReadAll(_file);
        engine::LogCapture capture;
        {
            auto store = Open();
            ASSERT_TRUE(store->IsPersistent());
            ASSERT_FALSE(store->MovedAsideTo().empty());
            EXPECT_TRUE(ReadAll(store->MovedAsideTo()) == original)
                << "moved copy differs from the damaged file";
            EXPECT_EQ(store->MovedAsideTo().filename().string().rfind("prefs.sqlite.corrupt-", 0),
                      0u);
            EXPECT_TRUE(capture.Contains("moved it aside to " + store->MovedAsideTo().string()));
            EXPECT_FALSE(store->HasKey("k1"));
            store->SetInt("After", 1);
            EXPECT_TRUE(store->Save());
        }
        auto reopened = Open();
        EXPECT_TRUE(reopened->MovedAsideTo().empty());
        EXPECT_EQ(reopened->GetInt("After"), 1);
    }
}

TEST_F(PrefStoreTest, SecondDamageInOneSecondGetsItsOwnName) {
    std::ofstream(_file) << "junk one";
    auto first = Open()->MovedAsideTo();
    fs::remove(_file);
    std::ofstream(_file) << "junk two";
    auto second = Open()->MovedAsideTo();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);  // the first copy is never overwritten, whatever the clock says
    EXPECT_EQ(ReadAll(first), "junk one");
    EXPECT_EQ(ReadAll(second), "junk two");
}

TEST_F(PrefStoreTest, UnusableFolderRunsInMemoryAndSaveReportsFailure) {
    std::ofstream(_dir / "file") << "a file where a folder should be";
    engine::LogCapture capture;
    engine::PrefStore store(_dir / "file" / "sub" / engine::PrefStore::kFileName);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(capture.Contains("preferences live in memory only"));
    store.SetInt("Volume", 3);
    EXPECT_EQ(store.GetInt("Volume"), 3);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadAll(_dir / "file"), "a file where a folder should be");
}

TEST(PrefStoreDefault, LivesInTheDataDirAndTheQuitHookSavesIt) {
    engine::PrefStore::CloseDefault();
    const auto file = engine::AppDirs::DataDir() / engine::PrefStore::kFileName;
    std::error_code ec;
    fs::remove(file, ec);
    EXPECT_TRUE(engine::PrefStore::SaveDefault());  // nothing opened: nothing to do, no file made
    EXPECT_FALSE(fs::exists(file));
    engine::PrefStore::Default().SetInt("QuitHook", 11);
    EXPECT_EQ(engine::PrefStore::Default().File(), file);
    EXPECT_TRUE(engine::PrefStore::SaveDefault());
    engine::PrefStore::CloseDefault();
    EXPECT_EQ(engine::PrefStore::Default().GetInt("QuitHook"), 11);
    engine::PrefStore::Default().DeleteKey("QuitHook");
    engine::PrefStore::SaveDefault();
}

}  // namespace
