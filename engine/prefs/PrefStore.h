// The key-value preference store (int, float and string values) kept in one SQLite file.
// Writes stay in memory until Save() commits them in one transaction; nothing else in the
// program touches SQLite for preferences. Main thread only.
#pragma once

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
    // Opens `file`, creating it and its folder when missing. A file that cannot be read as a
    // store is renamed "<name>.corrupt-<UTC yyyymmdd-hhmmss>" (with its -wal/-shm companions)
    // and a fresh store takes its place. When even that is impossible the store runs in
    // memory only: values work for this run, Save() reports false, the file is left alone.
    explicit PrefStore(std::filesystem::path file);
    // Closes without saving: whatever was not saved is dropped, exactly as a crash would.
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // A key holding another kind of value answers the default, as a missing key does.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    // Commits every change since the last successful Save() in one transaction. False (and
    // logged) when nothing could be written; the changes stay pending for the next try.
    bool Save();
    // True while there are changes that Save() has not committed yet.
    bool HasUnsavedChanges() const { return _wipe || !_dirty.empty(); }

    const std::filesystem::path& File() const { return _file; }
    // False when the store runs in memory only (see the constructor).
    bool IsPersistent() const { return _db != nullptr; }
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
    enum class OpenResult { Ok, Damaged, Unavailable };

    OpenResult TryOpen(std::string& why);
    bool LoadRows(std::string& why);
    void CloseDb();
    bool MoveAside();
    void MarkDirty(const std::string& key);

    std::filesystem::path _file;
    std::filesystem::path _movedAside;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _delete = nullptr;
    std::map<std::string, Value, std::less<>> _values;
    std::set<std::string, std::less<>> _dirty;
    bool _wipe = false;  // DeleteAll() since the last save: clear the table first
};

}  // namespace engine
