// Preference store against real SQLite files: values across reopen, the stored shape, unsaved
// changes, and recovery from damaged or unusable files.
#include "engine/prefs/PrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/AppDirs.h"
#include "support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;

class PrefStoreTest : public testing::Test {
public:  // the damage table below reaches in through a reference
    void SetUp() override {
        // mkdtemp replaces the six X characters in place with a unique ending, so it needs a
        // writable string. Each test thus works in a folder of its own.
        std::string pattern = (fs::temp_directory_path() / "valdrix_prefs_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
        _file = _dir / engine::PrefStore::kFileName;
    }
    void TearDown() override {
        // With an error code, a failed removal is ignored instead of throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    // Every call makes a separate store on the same file. Opening a new one is how the tests see
    // what reached the disk and not what an older store holds in memory.
    std::unique_ptr<engine::PrefStore> Open() { return std::make_unique<engine::PrefStore>(_file); }

    // Runs one statement on the file with SQLite itself, bypassing the store.
    void Sql(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(_file.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        // Expected and not asserted, so that a failing statement still gets to the free and the
        // close below. `error` stays null on success, which sqlite3_free accepts.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    std::string SqlText(const std::string& sql) {
        // Returns all rows as one string, with "|" between columns, ";" after each row and NULL
        // spelled out: two rows of two columns read "a|b;c|d;".
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(_file.c_str(), &db), SQLITE_OK);
        std::string out;
        sqlite3_exec(
            db, sql.c_str(),
            [](void* o, int n, char** values, char**) {
                // `o` is the address of `out`, handed through sqlite3_exec as its fourth argument.
                // The callback must not capture anything, since SQLite takes a plain function
                // pointer.
                auto& text = *static_cast<std::string*>(o);
                for (int i = 0; i < n; ++i) {
                    text += (values[i] ? values[i] : "NULL");
                    text += i + 1 < n ? "|" : ";";
                }
                // Any other value would make SQLite stop the query after this row.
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
        // Text beyond ASCII, quotes and a newline would show up any mistake in quoting or encoding
        // on the way to the file and back.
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
    // An empty string is a stored value and not a missing one, so the default "d" must not be
    // returned for it.
    EXPECT_TRUE(store->HasKey("Empty"));
    EXPECT_EQ(store->GetString("Empty", "d"), "");
}

TEST_F(PrefStoreTest, MissingKeyAndOtherKindAnswerTheDefault) {
    auto store = Open();
    store->SetInt("Count", 5);
    store->SetString("Label", "5");
    EXPECT_EQ(store->GetInt("Nope", 9), 9);
    // A value of another kind counts as missing and is not converted: the int 5 is not read as
    // 5.0, and the string "5" below is not read as a number.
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
        // From here on the store is changed only in memory. The reopened store must therefore show
        // the saved 1, neither the 2 nor the deletion.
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
        // Deleted after it was saved, so the next save has to remove an existing row and not
        // merely leave a value unwritten.
        store->DeleteKey("A");
        ASSERT_TRUE(store->Save());
    }
    {
        auto store = Open();
        EXPECT_FALSE(store->HasKey("A"));
        EXPECT_EQ(store->GetInt("B"), 2);
        // The wipe covers B and C, which were loaded from the file and not set in this session.
        // Order matters within one save: were the wipe applied after the new value, D would be
        // gone too.
        store->DeleteAll();
        store->SetInt("D", 4);  // written after the wipe, so it must survive it
        ASSERT_TRUE(store->Save());
    }
    // Read through SQLite itself, so the file is judged without the store's own loading code.
    EXPECT_EQ(SqlText("SELECT key, value FROM prefs ORDER BY key"), "D|4;");
}

TEST_F(PrefStoreTest, ASealedStoreIgnoresEveryWriteButStillCommitsItsWipe) {
    {
        auto store = Open();
        store->SetInt("A", 1);
        store->SetString("B", "b");
        ASSERT_TRUE(store->Save());
        // The wipe is asked for before the store is sealed and is still unsaved at that point.
        // Sealing must stop later changes without dropping this one.
        store->DeleteAll();
        store->RefuseWrites();
        // Late writers (a volume dump, a counter, a quit save) must not bring keys back.
        store->SetInt("A", 2);
        store->SetFloat("F", 0.5f);
        store->SetString("S", "s");
        store->DeleteKey("B");
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("A"));
        EXPECT_TRUE(store->RefusesWrites());
        // Saving is not refused, only changing. It commits the wipe, and the two rows saved
        // earlier become none.
        ASSERT_TRUE(store->Save());
    }
    EXPECT_EQ(SqlText("SELECT count(*) FROM prefs"), "0;");
}

TEST_F(PrefStoreTest, FileHoldsTheDocumentedTableInWalMode) {
    {
        auto store = Open();
        store->SetInt("i", 1);
        store->SetFloat("f", 0.5f);
        store->SetString("s", "x");
        ASSERT_TRUE(store->Save());
        // A second connection reads here while the store is still open, so it sees what Save()
        // committed and not what closing might add. typeof shows the storage class, which has to
        // agree with the kind column.
        EXPECT_EQ(SqlText("SELECT key, kind, typeof(value), value FROM prefs ORDER BY key"),
                  "f|float|real|0.5;i|int|integer|1;s|string|text|x;");
    }
    // WAL mode is recorded in the database file, so a new connection still reports it after the
    // store has closed.
    EXPECT_EQ(SqlText("PRAGMA journal_mode"), "wal;");
    const std::string schema = SqlText("SELECT sql FROM sqlite_master WHERE name = 'prefs'");
    EXPECT_NE(schema.find("key TEXT PRIMARY KEY"), std::string::npos) << schema;
    EXPECT_NE(schema.find("CHECK(kind IN ('int','float','string'))"), std::string::npos) << schema;
}

TEST_F(PrefStoreTest, RowsThatDoNotMatchTheirKindAreSkipped) {
    { Open(); }
    // The store was opened once before this to create the table. These rows carry permitted kinds
    // and the table accepts them, so the mismatch can only be found on loading. 4294967296 is
    // 2^32, which does not fit a 32-bit int and would be cut to 0 if merely cast.
    Sql("INSERT INTO prefs VALUES('good', 'int', 4), ('text_as_int', 'int', 'abc'), "
        "('too_big', 'int', 4294967296), ('blob', 'string', x'00ff')");
    // Set up before the store is opened, because the skipped rows are reported while it loads.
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
        // Takes the fixture as an argument, so that each entry can use its file, Open() and Sql().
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
                 // 400 values of 200 bytes come to 80,000 bytes, far more than the 12,288
                 // overwritten below. The block closes the store first, since closing the last
                 // connection moves the contents of the WAL into the main file, where the damage
                 // has to land.
                 auto store = t.Open();
                 for (int i = 0; i < 400; ++i) {
                     store->SetString("k" + std::to_string(i), std::string(200, 'v'));
                 }
                 ASSERT_TRUE(store->Save());
             }
             // Keep the header, smash the pages after it.
             std::fstream f(t._file, std::ios::in | std::ios::out | std::ios::binary);
             // Bytes 4096 to 16383 are replaced while the start of the file stays intact, so it
             // still looks like an SQLite database and the damage shows only when its contents are
             // read.
             f.seekp(4096);
             const std::string junk(3 * 4096, '\x5a');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share the fixture's folder, so each one starts by emptying it; moved copies
        // from the previous case would otherwise remain.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        c.Damage(*this);
        // Read after the damage and before the store opens, because opening moves the file away
        // from this path.
        const std::string original = ReadAll(_file);
        engine::LogCapture capture;
        {
            auto store = Open();
            // Persistent here means that a new file took the place of the damaged one, not that
            // the damaged one was accepted.
            ASSERT_TRUE(store->IsPersistent());
            ASSERT_FALSE(store->MovedAsideTo().empty());
            // Compared inside EXPECT_TRUE, so that a failure does not print both files' binary
            // contents.
            EXPECT_TRUE(ReadAll(store->MovedAsideTo()) == original)
                << "moved copy differs from the damaged file";
            // Searching backwards from position 0 can match only at the start, so this checks that
            // the name begins with the prefix.
            EXPECT_EQ(store->MovedAsideTo().filename().string().rfind("prefs.sqlite.corrupt-", 0),
                      0u);
            EXPECT_TRUE(capture.Contains("moved it aside to " + store->MovedAsideTo().string()));
            // In the broken page case this key was saved before the damage. Nothing is carried
            // over from the damaged file.
            EXPECT_FALSE(store->HasKey("k1"));
            store->SetInt("After", 1);
            EXPECT_TRUE(store->Save());
        }
        // The fresh file must itself pass as a valid store: it opens without being moved aside and
        // holds the value saved into it.
        auto reopened = Open();
        EXPECT_TRUE(reopened->MovedAsideTo().empty());
        EXPECT_EQ(reopened->GetInt("After"), 1);
    }
}

TEST_F(PrefStoreTest, SecondDamageInOneSecondGetsItsOwnName) {
    std::ofstream(_file) << "junk one";
    // The temporary store is destroyed at the end of this statement, so the file is closed before
    // the next lines replace it.
    auto first = Open()->MovedAsideTo();
    // Opening left a fresh store at this path. It is removed so that the second damage starts from
    // plain junk again.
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
    // A plain file in the path keeps the folder from being created for any user, even root, whom
    // permission bits would not stop.
    std::ofstream(_dir / "file") << "a file where a folder should be";
    engine::LogCapture capture;
    engine::PrefStore store(_dir / "file" / "sub" / engine::PrefStore::kFileName);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(capture.Contains("preferences live in memory only"));
    store.SetInt("Volume", 3);
    EXPECT_EQ(store.GetInt("Volume"), 3);
    // A store in memory works for reading and writing, but a save must not claim that anything was
    // kept.
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(ReadAll(_dir / "file"), "a file where a folder should be");
}

// Lines the store logged that name its file.
int LinesNaming(const engine::LogCapture& capture, const fs::path& file) {
    int n = 0;
    for (const auto& line : capture.Lines()) {
        // Counts lines and not occurrences: a line that names the file twice adds 1.
        n += line.Text.find(file.string()) != std::string::npos ? 1 : 0;
    }
    return n;
}

std::vector<std::string> FolderListing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order; sorted names let two listings be compared directly.
    std::sort(names.begin(), names.end());
    return names;
}

// Checks gathered where gtest cannot report (a child process): what failed, one per line.
struct Checks {
    // Empty when every check passed, so callers compare it with "".
    std::string Failed;
    void Expect(bool ok, const std::string& what) {
        if (!ok) {
            Failed += what + "\n";
        }
    }
};

// A saved store with one value, then the permissions of `mode` on the file and `folderMode` on
// its folder (which another user must be able to reach).
void SavedStoreWithPermissions(const fs::path& file, fs::perms mode, fs::perms folderMode) {
    {
        engine::PrefStore store(file);
        store.SetInt("HardLevel", 7);
        store.SetString("Name", "Tumblewick");
        ASSERT_TRUE(store.Save());
    }
    // Closing the last connection folds the WAL into the main file and removes it. A leftover one
    // would hold values outside the file whose permissions are being set.
    ASSERT_FALSE(fs::exists(file.string() + "-wal"));
    if (testing_support::PermissionsNeedAnotherUser()) {
        // Adds only the right to pass through the folder above the store's own, and leaves its
        // other bits as they are.
        fs::permissions(file.parent_path().parent_path(), fs::perms::others_exec,
                        fs::perm_options::add);
    }
    fs::permissions(file, mode);
    fs::permissions(file.parent_path(), folderMode);
}

TEST_F(PrefStoreTest, StoreWithoutReadPermissionIsLeftAloneAndRunsOnDefaults) {
    SavedStoreWithPermissions(_file, fs::perms::none, fs::perms::all);
    // Readable just long enough to copy the contents for the comparison at the end, then closed to
    // everyone again.
    fs::permissions(_file, fs::perms::owner_read);
    const std::string original = ReadAll(_file);
    fs::permissions(_file, fs::perms::none);
    const auto before = FolderListing(_dir);

    // Root is not held back by permission bits, so the checks run where they do apply. The result
    // is empty if that cannot be arranged, and the test is skipped; otherwise it is the text of
    // the failed checks.
    const auto failed = testing_support::RunWherePermissionsApply([&] {
        Checks c;
        engine::LogCapture capture;
        {
            engine::PrefStore store(_file);
            c.Expect(!store.IsPersistent(), "store claims to be persistent");
            c.Expect(store.MovedAsideTo().empty(), "store was moved aside");
            c.Expect(store.GetInt("HardLevel", 1) == 1, "a value came from an unreadable file");
            c.Expect(capture.Contains("no permission to read " + _file.string()),
                     "no line says the file may not be read");
            store.SetInt("HardLevel", 2);
            c.Expect(store.GetInt("HardLevel") == 2, "values in memory do not work");
            c.Expect(!store.Save(), "first save reported success");
            c.Expect(!store.Save(), "second save reported success");
        }
        // Counted after the store is gone, so lines logged while it closes are included. One line
        // must cover the opening and both failed saves.
        c.Expect(LinesNaming(capture, _file) == 1, "the store did not say so exactly once");
        return c.Failed;
    });
    if (!failed) {
        GTEST_SKIP() << "cannot drop root privileges here";
    }
    EXPECT_EQ(*failed, "");
    EXPECT_EQ(FolderListing(_dir), before);
    // Needed before the contents can be read back. It comes after the folder listing, so that
    // comparison sees the folder just as the store left it.
    fs::permissions(_file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(ReadAll(_file) == original) << "the unreadable store was written";
}

TEST_F(PrefStoreTest, ReadOnlyStoreKeepsItsValuesAndSaveReportsFalse) {
    // Granted to owner, group and others alike, so the file stays readable to whichever user the
    // checks run as.
    const fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    // The execute bits are needed to reach a file inside the folder at all; without them the store
    // would be unreadable instead of read-only.
    const fs::perms readOnlyFolder =
        readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    struct Case {
        const char* Name;
        fs::perms File;
        fs::perms Folder;
    };
    // The second case has a writable file in a folder that is not. SQLite keeps its journal files
    // beside the database, so without the right to create them there the store cannot be saved
    // either.
    const Case cases[] = {
        {"read-only file", readOnly, fs::perms::all},
        {"read-only folder",
         readOnly | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
         readOnlyFolder},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        // The previous case may have left the folder without write permission, and then its
        // entries could not be removed.
        fs::permissions(_dir, fs::perms::all);
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        SavedStoreWithPermissions(_file, k.File, k.Folder);
        const std::string original = ReadAll(_file);
        const auto before = FolderListing(_dir);

        const auto failed = testing_support::RunWherePermissionsApply([&] {
            Checks c;
            engine::LogCapture capture;
            // Persistent and writable are separate answers. This store loaded its values from the
            // file, so it is persistent although it cannot save, while an unreadable store is
            // neither loaded nor persistent.
            engine::PrefStore store(_file);
            c.Expect(store.IsPersistent(), "the read-only store's values were dropped");
            c.Expect(!store.IsWritable(), "the read-only store claims to be writable");
            c.Expect(store.MovedAsideTo().empty(), "store was moved aside");
            c.Expect(store.GetInt("HardLevel") == 7, "the player's hard level was reset");
            c.Expect(store.GetString("Name") == "Tumblewick", "the player's name was reset");
            store.SetInt("HardLevel", 8);
            c.Expect(!store.Save(), "save reported success");
            c.Expect(capture.Contains(_file.string() + " is read-only; changes were not saved"),
                     "no line says the save failed");
            // A failed save leaves the change both pending and visible, so the session goes on
            // with the new value.
            c.Expect(store.HasUnsavedChanges(), "the change was dropped");
            c.Expect(store.GetInt("HardLevel") == 8, "the change is not in memory");
            return c.Failed;
        });
        if (!failed) {
            GTEST_SKIP() << "cannot drop root privileges here";
        }
        EXPECT_EQ(*failed, "");
        // Nothing appears beside it either: no journal files that would belong to another user.
        EXPECT_EQ(FolderListing(_dir), before);
        EXPECT_TRUE(ReadAll(_file) == original) << "the read-only store was written";
    }
    // Write permission is given back so that the teardown can delete the folder.
    fs::permissions(_dir, fs::perms::all);
}

// Another connection holding the store's write lock, as a second copy of the program would.
class LockHolder {
public:
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
    // write. In WAL mode others can still read meanwhile.
    explicit LockHolder(const fs::path& file, const char* lockSql = "BEGIN IMMEDIATE") {
        EXPECT_EQ(sqlite3_open(file.c_str(), &_db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(_db, lockSql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(_db);
    }
    ~LockHolder() {
        Release();
        sqlite3_close(_db);
    }
    void Release() {
        // Autocommit is off only inside a transaction, so a second call does nothing. The
        // destructor relies on this when the lock was already let go.
        if (sqlite3_get_autocommit(_db) == 0) {
            sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
        }
    }

private:
    sqlite3* _db = nullptr;
};

TEST_F(PrefStoreTest, BusyStoreWaitsForTheLockWithATimeOut) {
    {
        auto store = Open();
        store->SetInt("A", 1);
        ASSERT_TRUE(store->Save());
    }
    // A lock let go while the save waits: the save goes through.
    {
        // The 30 seconds are only a ceiling, as the lock is let go after about 200 ms. The store
        // is opened before the lock is taken, so that only the save has to wait.
        engine::PrefStore store(_file, std::chrono::seconds(30));
        store.SetInt("A", 2);
        LockHolder other(_file);
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            other.Release();
        });
        EXPECT_TRUE(store.Save());
        // The thread uses `other` by reference, so it has to end before the block destroys it.
        release.join();
    }
    EXPECT_EQ(Open()->GetInt("A"), 2);

    // A lock held past the time-out: the save gives up, says so and keeps the change.
    {
        engine::LogCapture capture;
        engine::PrefStore store(_file, std::chrono::milliseconds(100));
        store.SetInt("A", 3);
        {
            LockHolder other(_file);
            EXPECT_FALSE(store.Save());
            EXPECT_TRUE(capture.Contains("changes are kept for the next save"));
            EXPECT_TRUE(store.HasUnsavedChanges());
        }
        // The lock is gone and the value was not set again, so this save writes the change kept
        // from the failed one.
        EXPECT_TRUE(store.Save());
    }
    EXPECT_EQ(Open()->GetInt("A"), 3);

    // Locked against readers too while opening: memory only after the time-out, nothing moved
    // aside, the file kept as it is.
    {
        // In WAL mode BEGIN EXCLUSIVE alone still lets others read; the exclusive locking mode,
        // set before the transaction starts, is what shuts readers out.
        LockHolder other(_file, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE");
        engine::LogCapture capture;
        engine::PrefStore store(_file, std::chrono::milliseconds(100));
        EXPECT_FALSE(store.IsPersistent());
        EXPECT_TRUE(store.MovedAsideTo().empty());
        EXPECT_TRUE(capture.Contains("preferences live in memory only"));
    }
    // A busy file is not a damaged one: once the lock is gone, the earlier value is still there.
    EXPECT_EQ(Open()->GetInt("A"), 3);
}

TEST(PrefStoreDefault, LivesInTheDataDirAndTheQuitHookSavesIt) {
    // The default store is shared by the whole process, so one that an earlier test opened is
    // closed before its file is removed.
    engine::PrefStore::CloseDefault();
    const auto file = engine::AppDirs::DataDir() / engine::PrefStore::kFileName;
    std::error_code ec;
    // The file may not exist yet; with an error code a failed removal does not throw.
    fs::remove(file, ec);
    EXPECT_TRUE(engine::PrefStore::SaveDefault());  // nothing opened: nothing to do, no file made
    EXPECT_FALSE(fs::exists(file));
    engine::PrefStore::Default().SetInt("QuitHook", 11);
    EXPECT_EQ(engine::PrefStore::Default().File(), file);
    EXPECT_TRUE(engine::PrefStore::SaveDefault());
    // Closed so that the next Default() opens the file again and the value has to come from disk.
    engine::PrefStore::CloseDefault();
    EXPECT_EQ(engine::PrefStore::Default().GetInt("QuitHook"), 11);
    // The data folder is not a scratch folder of this test, so the key is taken out again and that
    // removal is saved.
    engine::PrefStore::Default().DeleteKey("QuitHook");
    engine::PrefStore::SaveDefault();
}

}  // namespace
