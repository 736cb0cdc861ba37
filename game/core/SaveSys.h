// The save store: progress records kept as JSON texts in the preference store, each under its
// own key, plus the key list "SaveSys" naming every record that belongs to the save. A record
// counts only once its key is in the stored key list, which happens at Save().
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/SaveRecord.h"

namespace game {

class SaveSys {
public:
    static constexpr const char* Key = "SaveSys";
    static constexpr const char* KeysSeparator = ",";
    // Logged whenever something tries to save after DeleteAll().
    static constexpr const char* kDeletedLine = "已删除存档，无法保存！";
    // A listed record whose text cannot be read is kept under key + this suffix until the next
    // successful Save(), so the damaged text is not silently replaced by a fresh record.
    static constexpr const char* kBrokenSuffix = ".broken";

    // The program's save store on engine::PrefStore::Default(); created, with its key list
    // read, on first access.
    static SaveSys& Instance();
    // Forgets the instance; the next Instance() reads the key list again (a fresh run).
    static void ResetInstance();

    // A save store over `store` (which must outlive it); reads the key list at once.
    explicit SaveSys(engine::PrefStore& store);

    // Writes the record under `key` and lists the key; reaches the file only at Save().
    // After DeleteAll() nothing is written. A key that could not survive the key list (empty,
    // or holding the separator) is refused with an error line.
    template <class T>
    void Save(const std::string& key, const T& obj) {
        if (!CanWriteRecord(key)) {
            return;
        }
        Store().SetString(key, ObjToJson(obj));
        TryAddKey(key);
    }

    // True with `obj` set to the record when `key` is listed and its text is a valid record.
    // False, with `obj` untouched, when the key is not listed, or (logged as an error naming
    // the key) when the stored text is missing or not a valid record; the owner then builds a
    // fresh record.
    template <class T>
    bool Load(const std::string& key, T& obj) {
        auto text = ListedRecordText(key);
        if (!text) {
            return false;
        }
        std::string why;
        auto record = JsonToObj<T>(*text, &why);
        if (!record) {
            KeepBroken(key, *text, why);
            return false;
        }
        obj = std::move(*record);
        return true;
    }

    // Stores the key list and commits the preference store. False when the save was refused
    // (after DeleteAll()) or could not be written.
    bool Save();
    bool Delete(const std::string& key);
    void DeleteAll();

    bool TryAddKey(const std::string& newKey);
    bool TryDeleteKey(const std::string& key);
    void DeleteAllKeys();
    void LoadAllKeys();
    void SaveAllKeys();

    const std::vector<std::string>& AllKeys() const { return _allKeys; }
    bool HasDeletedAll() const { return _hasDelAll; }

    // Compact JSON, members in field order, non-ASCII text written as is.
    template <class T>
    static std::string ObjToJson(const T& obj) {
        save_record::Json j = obj;
        // Invalid UTF-8 in a field becomes U+FFFD instead of an exception that loses the save.
        return j.dump(-1, ' ', false, save_record::Json::error_handler_t::replace);
    }

    // The record in `jsonStr`, or none (with the reason in `why`) when it is not a JSON
    // object or a member does not fit its field.
    template <class T>
    static std::optional<T> JsonToObj(const std::string& jsonStr, std::string* why = nullptr) {
        try {
            auto j = save_record::Json::parse(jsonStr);
            if (!j.is_object()) {
                throw std::invalid_argument("expected a JSON object, found " +
                                            std::string(j.type_name()));
            }
            T record{};
            from_json(j, record);
            return record;
        } catch (const std::exception& e) {
            if (why != nullptr) {
                *why = e.what();
            }
            return std::nullopt;
        }
    }

private:
    SaveSys() = default;  // the program's instance, which follows PrefStore::Default()
    engine::PrefStore& Store() const;
    bool CanWriteRecord(const std::string& key) const;
    std::optional<std::string> ListedRecordText(const std::string& key) const;
    void KeepBroken(const std::string& key, const std::string& text, const std::string& why);

    engine::PrefStore* _store = nullptr;  // null: PrefStore::Default(), looked up on each use
    std::vector<std::string> _allKeys;
    bool _hasDelAll = false;
    std::vector<std::string> _brokenKeys;  // backup keys written this run
};

}  // namespace game
