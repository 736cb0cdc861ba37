// The key-value preference store (int, float and string values) kept in one SQLite file.
// Writes stay in memory until Save() commits them in one transaction; nothing else in the
// program touches SQLite for preferences. Main thread only.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefStore {
public:
    // Waits this long for another program holding the store's lock, when opening and saving.
    static constexpr std::chrono::milliseconds kBusyTimeout{2000};

    // Opens `file`, creating it and its folder when missing. A file that cannot be read as a
    // store is renamed "<name>.corrupt-<UTC yyyymmdd-hhmmss>" (with its -wal/-shm companions)
    // and a fresh store takes its place. A file this program may not read is not damage: the
    // store runs in memory on defaults, says so once and leaves the file exactly as it is. A
    // file (or folder) it may read but not write keeps its values readable; Save() then
    // reports false. When the file cannot be used at all (or stays locked by another program
    // past `busyTimeout`) the store runs in memory only: values work for this run, Save()
    // reports false, the file is left alone.
    explicit PrefStore(std::filesystem::path file,
                       std::chrono::milliseconds busyTimeout = kBusyTimeout);
    // Closes without saving: whatever was not saved is dropped, exactly as a crash would.
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // From now on every Set, DeleteKey and DeleteAll is ignored (said once in the log); what is
    // already pending, a wipe included, still reaches the file at the next Save(). An account
    // deletion seals the store this way, so no writer can bring a key back before the quit.
    void RefuseWrites() { _refusingWrites = true; }
    bool RefusesWrites() const { return _refusingWrites; }

    // A key holding another kind of value answers the default, as a missing key does.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    // Commits every change since the last successful Save() in one transaction. False when
    // nothing could be written (logged, except for a store in memory only, which said so when
    // it opened); the changes stay pending for the next try.
    bool Save();
    // True while there are changes that Save() has not committed yet.
    bool HasUnsavedChanges() const { return _wipe || !_dirty.empty(); }

    const std::filesystem::path& File() const { return _file; }
    // False when the store runs in memory only (see the constructor).
    bool IsPersistent() const { return _db != nullptr; }
    // True when Save() can reach the file: persistent and not read-only.
    bool IsWritable() const { return _db != nullptr && !_readOnly; }
    // Where a damaged file was moved during opening; empty when nothing was moved.
    const std::filesystem::path& MovedAsideTo() const { return _movedAside; }

    // The program's store, AppDirs::DataDir()/prefs.sqlite, opened on first use.
    static PrefStore& Default();
    // Drops the program's store without saving; the next Default() opens the file again.
    static void CloseDefault();
    // Saves the program's store if anything opened it (true when there was nothing to do).
    // The hook for quitting and for losing focus or going to the background.
    static bool SaveDefault();
    static constexpr const char* kFileName = "prefs.sqlite";

private:
    using Value = std::variant<int, float, std::string>;
    enum class OpenResult { Ok, Damaged, Unavailable, ReadOnly };

    OpenResult TryOpen(std::string& why);
    // Opens the file for reading only and loads its rows, without creating anything beside it.
    OpenResult TryOpenReadOnly(std::string& why);
    // Integrity check and, when the table is there, its rows; `hasTable` says whether it was.
    OpenResult CheckAndLoad(std::string& why, bool& hasTable);
    // SQLITE_OK, or the code that stopped the reading.
    int LoadRows(std::string& why);
    void CloseDb();
    bool MoveAside();
    void MarkDirty(const std::string& key);
    // True (after one log line) when writes are refused.
    bool WriteRefused(const std::string& key);

    std::filesystem::path _file;
    std::filesystem::path _movedAside;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _delete = nullptr;
    std::chrono::milliseconds _busyTimeout;
    bool _readOnly = false;  // opened for reading only: Save() reports false
    std::map<std::string, Value, std::less<>> _values;
    std::set<std::string, std::less<>> _dirty;
    bool _wipe = false;  // DeleteAll() since the last save: clear the table first
    bool _refusingWrites = false;
    bool _refusalLogged = false;
};

}  // namespace engine
