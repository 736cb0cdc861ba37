// SQLite backing of the preference store: opening with damage recovery, the row cache and
// the one-transaction save.
#include "engine/prefs/PrefStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/AppDirs.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY, "
    "kind TEXT NOT NULL CHECK(kind IN ('int','float','string')), "
    "value)";

bool IsPermissionError(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// Codes that mean the file itself is not a usable store, as opposed to a passing condition
// (busy, disk full, no permission, read-only) where the file must be left exactly as it is.
// `systemError` is the errno behind the code, if any.
bool IsDamage(int code, int systemError) {
    switch (code & 0xFF) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_ERROR:  // e.g. a "prefs" table of another shape
            return true;
        case SQLITE_CANTOPEN:
            return !IsPermissionError(systemError);
        default:
            return false;
    }
}

enum class Access { Missing, ReadWrite, ReadOnly, Denied };

// What this process may do with the store file, asked of the system before SQLite touches it
// (SQLite reports a file it may not read as one it cannot open, which looks like damage).
Access ProbeAccess(const fs::path& file, std::string& why) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
        if (IsPermissionError(errno)) {
            why = std::string("its folder cannot be searched: ") + std::strerror(errno);
            return Access::Denied;
        }
        return Access::Missing;
    }
    if (::faccessat(AT_FDCWD, file.c_str(), R_OK, AT_EACCESS) != 0 && IsPermissionError(errno)) {
        why = std::strerror(errno);
        return Access::Denied;
    }
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 && IsPermissionError(errno)) {
        why = "the file is read-only";
        return Access::ReadOnly;
    }
    // Saving creates the journal files beside the store.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 &&
        IsPermissionError(errno)) {
        why = "its folder is read-only";
        return Access::ReadOnly;
    }
    return Access::ReadWrite;
}

// The file as an SQLite URI, so that query parameters can be given.
std::string FileUri(const fs::path& file) {
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    if (ec) {
        absolute = file;
    }
    std::string uri = "file:";
    for (const unsigned char c : absolute.string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '_' || c == '-' ||
                           c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

std::string UtcStamp() {
    auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
    return text;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

std::unique_ptr<PrefStore>& DefaultSlot() {
    static std::unique_ptr<PrefStore> store;
    return store;
}

}  // namespace

PrefStore::PrefStore(fs::path file, std::chrono::milliseconds busyTimeout)
    : _file(std::move(file)), _busyTimeout(busyTimeout) {
    std::error_code ec;
    if (_file.has_parent_path()) {
        fs::create_directories(_file.parent_path(), ec);
    }
    std::string why;
    const Access access = ProbeAccess(_file, why);
    if (access == Access::Denied) {
        Log().error(
            "PrefStore: no permission to read {} ({}); running on defaults in memory, the file "
            "is left as it is and nothing will be saved",
            _file.string(), why);
        return;
    }
    OpenResult result = access == Access::ReadOnly ? OpenResult::ReadOnly : TryOpen(why);
    if (result == OpenResult::ReadOnly) {
        CloseDb();
        const std::string reason = why;
        if (TryOpenReadOnly(why) == OpenResult::Ok) {
            Log().warn(
                "PrefStore: {} is read-only ({}); its values are used, changes will not be "
                "saved",
                _file.string(), reason);
            return;
        }
        // Never moved aside: this program may not have made it, and may not replace it.
        result = OpenResult::Unavailable;
    }
    if (result == OpenResult::Damaged) {
        CloseDb();
        if (MoveAside()) {
            Log().error(
                "PrefStore: {} is not a readable store ({}); moved it aside to {} and started a "
                "fresh store",
                _file.string(), why, _movedAside.string());
            result = TryOpen(why);
        } else {
            result = OpenResult::Unavailable;
        }
    }
    if (result != OpenResult::Ok) {
        CloseDb();
        _values.clear();
        _readOnly = false;
        Log().error(
            "PrefStore: cannot use {} ({}); preferences live in memory only and will not be saved",
            _file.string(), why);
    }
}

PrefStore::~PrefStore() {
    CloseDb();
}

PrefStore::OpenResult PrefStore::TryOpen(std::string& why) {
    int rc =
        sqlite3_open_v2(_file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        why = _db != nullptr ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
        const int systemError = _db != nullptr ? sqlite3_system_errno(_db) : 0;
        // A file we cannot open at all is damaged only if it is there; a missing folder or a
        // full disk is a condition of the machine, not of the file.
        return IsDamage(rc, systemError) && Exists(_file) ? OpenResult::Damaged
                                                          : OpenResult::Unavailable;
    }
    sqlite3_extended_result_codes(_db, 1);
    // Another copy of the program may hold the write lock for a moment.
    sqlite3_busy_timeout(_db, static_cast<int>(_busyTimeout.count()));
    // The permissions changed since they were looked at: read what is there, write nothing.
    if (sqlite3_db_readonly(_db, "main") == 1) {
        why = "the file is read-only";
        return OpenResult::ReadOnly;
    }

    auto exec = [&](const char* sql) {
        char* message = nullptr;
        int code = sqlite3_exec(_db, sql, nullptr, nullptr, &message);
        if (code != SQLITE_OK) {
            why = std::string(sql) + ": " + (message != nullptr ? message : sqlite3_errstr(code));
        }
        sqlite3_free(message);
        return code;
    };
    auto fail = [&](int code) {
        return IsDamage(code, sqlite3_system_errno(_db)) ? OpenResult::Damaged
                                                         : OpenResult::Unavailable;
    };

    bool loaded = false;
    if (const OpenResult checked = CheckAndLoad(why, loaded); checked != OpenResult::Ok) {
        return checked;
    }
    // WAL keeps the last committed state readable if the program dies mid-save; FULL makes
    // each commit durable, which matters because saves are rare and precious.
    if (int code = exec("PRAGMA journal_mode=WAL"); code != SQLITE_OK) {
        return fail(code);
    }
    if (int code = exec("PRAGMA synchronous=FULL"); code != SQLITE_OK) {
        return fail(code);
    }
    if (int code = exec(kSchema); code != SQLITE_OK) {
        return fail(code);
    }
    if (!loaded) {
        if (int code = LoadRows(why); code != SQLITE_OK) {
            return fail(code);
        }
    }
    int code =
        sqlite3_prepare_v2(_db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)",
                           -1, &_upsert, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_prepare_v2(_db, "DELETE FROM prefs WHERE key = ?1", -1, &_delete, nullptr);
    }
    if (code != SQLITE_OK) {
        why = sqlite3_errmsg(_db);
        return fail(code);
    }
    return OpenResult::Ok;
}

PrefStore::OpenResult PrefStore::TryOpenReadOnly(std::string& why) {
    _readOnly = true;
    // Reading a WAL store through SQLite's locks creates its -shm and -wal files, which a
    // read-only store must not get (they would belong to this program, and could stop the
    // owner's next write). So the file is read as it stands, unless a -wal beside it holds
    // commits not yet merged into it: those can only be read through the locks.
    fs::path wal = _file;
    wal += "-wal";
    std::error_code ec;
    const auto walSize = fs::file_size(wal, ec);
    std::vector<std::string> uris;
    if (!ec && walSize > 0) {
        uris.push_back(FileUri(_file) + "?mode=ro");
    }
    uris.push_back(FileUri(_file) + "?immutable=1");
    OpenResult result = OpenResult::Unavailable;
    for (const std::string& uri : uris) {
        CloseDb();
        const int rc =
            sqlite3_open_v2(uri.c_str(), &_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) {
            why = _db != nullptr ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
            continue;
        }
        sqlite3_extended_result_codes(_db, 1);
        sqlite3_busy_timeout(_db, static_cast<int>(_busyTimeout.count()));
        bool hasTable = false;
        result = CheckAndLoad(why, hasTable);
        if (result == OpenResult::Ok) {
            break;
        }
    }
    return result;
}

PrefStore::OpenResult PrefStore::CheckAndLoad(std::string& why, bool& hasTable) {
    auto fail = [&](int code) {
        return IsDamage(code, sqlite3_system_errno(_db)) ? OpenResult::Damaged
                                                         : OpenResult::Unavailable;
    };
    // quick_check reads every page, so a file with a sound header but broken body is caught now
    // rather than halfway through a later save.
    sqlite3_stmt* check = nullptr;
    int code = sqlite3_prepare_v2(_db, "PRAGMA quick_check", -1, &check, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_step(check);
        if (code == SQLITE_ROW) {
            const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            if (verdict == nullptr || std::string(verdict) != "ok") {
                std::string first = verdict != nullptr ? verdict : "no answer";
                first = first.substr(0, first.find('\n'));
                why = "integrity check: " + first;
                sqlite3_finalize(check);
                return OpenResult::Damaged;
            }
            code = SQLITE_OK;
        }
    }
    sqlite3_finalize(check);
    if (code != SQLITE_OK) {
        why = std::string("integrity check: ") + sqlite3_errmsg(_db);
        return fail(code);
    }
    // A "prefs" table of another shape means the file is someone else's. Checked before
    // anything is written, so what gets moved aside is the file exactly as it was found.
    hasTable = false;
    sqlite3_stmt* probe = nullptr;
    code = sqlite3_prepare_v2(_db,
                              "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'",
                              -1, &probe, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_step(probe);
        hasTable = code == SQLITE_ROW;
        code = code == SQLITE_ROW || code == SQLITE_DONE ? SQLITE_OK : code;
    }
    sqlite3_finalize(probe);
    if (code != SQLITE_OK) {
        why = sqlite3_errmsg(_db);
        return fail(code);
    }
    if (hasTable) {
        if (int loaded = LoadRows(why); loaded != SQLITE_OK) {
            return fail(loaded);
        }
    }
    return OpenResult::Ok;
}

int PrefStore::LoadRows(std::string& why) {
    _values.clear();
    sqlite3_stmt* select = nullptr;
    if (const int code =
            sqlite3_prepare_v2(_db, "SELECT key, kind, value FROM prefs", -1, &select, nullptr);
        code != SQLITE_OK) {
        why = sqlite3_errmsg(_db);
        return code;
    }
    int code;
    while ((code = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        if (key == nullptr || kind == nullptr) {
            continue;
        }
        const std::string kindText = kind;
        const int type = sqlite3_column_type(select, 2);
        // A row that does not hold what its kind says (edited by hand, written by something
        // else) is skipped with a note; it stays in the file until the key is written again.
        if (kindText == "int" && type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(select, 2);
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                _values.emplace(key, static_cast<int>(v));
                continue;
            }
        } else if (kindText == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            _values.emplace(key, static_cast<float>(sqlite3_column_double(select, 2)));
            continue;
        } else if (kindText == "string" && type == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
            _values.emplace(
                key, std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(select, 2))));
            continue;
        }
        Log().warn(
            "PrefStore: ignoring key \"{}\" whose stored value does not match its kind \"{}\"", key,
            kindText);
    }
    if (code != SQLITE_DONE) {
        why = sqlite3_errmsg(_db);
        _values.clear();
        sqlite3_finalize(select);
        return code;
    }
    sqlite3_finalize(select);
    return SQLITE_OK;
}

void PrefStore::CloseDb() {
    sqlite3_finalize(_upsert);
    sqlite3_finalize(_delete);
    _upsert = nullptr;
    _delete = nullptr;
    if (_db != nullptr) {
        sqlite3_close_v2(_db);
        _db = nullptr;
    }
}

bool PrefStore::MoveAside() {
    const std::string stamp = UtcStamp();
    fs::path target;
    for (int n = 1; n < 100; ++n) {
        target = _file;
        target += ".corrupt-" + stamp + (n > 1 ? "-" + std::to_string(n) : "");
        if (!Exists(target)) {
            break;
        }
    }
    std::error_code ec;
    fs::rename(_file, target, ec);
    if (ec) {
        Log().error("PrefStore: cannot move damaged {} aside to {}: {}", _file.string(),
                    target.string(), ec.message());
        return false;
    }
    // The journal files belong to the damaged copy; a fresh store must not replay them.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path companion = _file;
        companion += suffix;
        if (Exists(companion)) {
            fs::path companionTarget = target;
            companionTarget += suffix;
            fs::rename(companion, companionTarget, ec);
            if (ec) {
                fs::remove(companion, ec);
            }
        }
    }
    _movedAside = target;
    return true;
}

bool PrefStore::HasKey(const std::string& key) const {
    return _values.contains(key);
}

void PrefStore::MarkDirty(const std::string& key) {
    _dirty.insert(key);
}

bool PrefStore::WriteRefused(const std::string& key) {
    if (!_refusingWrites) {
        return false;
    }
    if (!_refusalLogged) {
        _refusalLogged = true;
        Log().info("PrefStore: the store is sealed; \"{}\" and every later write are ignored", key);
    }
    return true;
}

void PrefStore::DeleteKey(const std::string& key) {
    if (WriteRefused(key)) {
        return;
    }
    if (_values.erase(key) > 0) {
        MarkDirty(key);
    }
}

void PrefStore::DeleteAll() {
    if (WriteRefused("*")) {
        return;
    }
    _values.clear();
    _dirty.clear();
    _wipe = true;
}

int PrefStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = _values.find(key);
    const int* v = it == _values.end() ? nullptr : std::get_if<int>(&it->second);
    return v != nullptr ? *v : defaultValue;
}

float PrefStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = _values.find(key);
    const float* v = it == _values.end() ? nullptr : std::get_if<float>(&it->second);
    return v != nullptr ? *v : defaultValue;
}

std::string PrefStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = _values.find(key);
    const std::string* v = it == _values.end() ? nullptr : std::get_if<std::string>(&it->second);
    return v != nullptr ? *v : defaultValue;
}

void PrefStore::SetInt(const std::string& key, int value) {
    if (WriteRefused(key)) {
        return;
    }
    _values.insert_or_assign(key, value);
    MarkDirty(key);
}

void PrefStore::SetFloat(const std::string& key, float value) {
    if (WriteRefused(key)) {
        return;
    }
    _values.insert_or_assign(key, value);
    MarkDirty(key);
}

void PrefStore::SetString(const std::string& key, const std::string& value) {
    if (WriteRefused(key)) {
        return;
    }
    _values.insert_or_assign(key, value);
    MarkDirty(key);
}

bool PrefStore::Save() {
    if (_db == nullptr) {
        return false;  // said once, when the store opened
    }
    if (!HasUnsavedChanges()) {
        return true;
    }
    if (_readOnly) {
        Log().error("PrefStore: {} is read-only; changes were not saved", _file.string());
        return false;
    }
    std::string failedAt;
    auto step = [&](sqlite3_stmt* stmt) {
        int code = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (code != SQLITE_DONE) {
            failedAt = sqlite3_errmsg(_db);
            return false;
        }
        return true;
    };
    auto exec = [&](const char* sql) {
        if (sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            failedAt = std::string(sql) + ": " + sqlite3_errmsg(_db);
            return false;
        }
        return true;
    };

    // IMMEDIATE takes the write lock up front, so a busy store fails here and not mid-way.
    bool ok = exec("BEGIN IMMEDIATE");
    if (ok && _wipe) {
        ok = exec("DELETE FROM prefs");
    }
    for (auto dirty = _dirty.begin(); ok && dirty != _dirty.end(); ++dirty) {
        const std::string& key = *dirty;
        auto it = _values.find(key);
        if (it == _values.end()) {
            sqlite3_bind_text(_delete, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            ok = step(_delete);
            continue;
        }
        sqlite3_bind_text(_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int* i = std::get_if<int>(&it->second)) {
            sqlite3_bind_text(_upsert, 2, "int", 3, SQLITE_STATIC);
            sqlite3_bind_int(_upsert, 3, *i);
        } else if (const float* f = std::get_if<float>(&it->second)) {
            sqlite3_bind_text(_upsert, 2, "float", 5, SQLITE_STATIC);
            sqlite3_bind_double(_upsert, 3, static_cast<double>(*f));
        } else {
            const auto& s = std::get<std::string>(it->second);
            sqlite3_bind_text(_upsert, 2, "string", 6, SQLITE_STATIC);
            sqlite3_bind_text(_upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        ok = step(_upsert);
    }
    if (ok) {
        ok = exec("COMMIT");
    }
    if (!ok) {
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        Log().error("PrefStore: saving {} failed ({}); changes are kept for the next save",
                    _file.string(), failedAt);
        return false;
    }
    _dirty.clear();
    _wipe = false;
    return true;
}

PrefStore& PrefStore::Default() {
    auto& slot = DefaultSlot();
    if (!slot) {
        slot = std::make_unique<PrefStore>(AppDirs::DataDir() / kFileName);
    }
    return *slot;
}

void PrefStore::CloseDefault() {
    DefaultSlot().reset();
}

bool PrefStore::SaveDefault() {
    auto& slot = DefaultSlot();
    return !slot || slot->Save();
}

}  // namespace engine
