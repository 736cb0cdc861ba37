// Key list handling, flushing and deletion of the save store.
#include "game/core/SaveSys.h"

#include <algorithm>
#include <memory>

namespace game {

namespace {

std::unique_ptr<SaveSys>& InstanceSlot() {
    static std::unique_ptr<SaveSys> instance;
    return instance;
}

}  // namespace

SaveSys& SaveSys::Instance() {
    auto& slot = InstanceSlot();
    if (!slot) {
        // Stored before the key list is read, so anything reached from LoadAllKeys that asks
        // for the instance finds this one instead of building a second.
        slot.reset(new SaveSys());
        slot->LoadAllKeys();
    }
    return *slot;
}

void SaveSys::ResetInstance() {
    InstanceSlot().reset();
}

SaveSys::SaveSys(engine::PrefStore& store) : _store(&store) {
    LoadAllKeys();
}

engine::PrefStore& SaveSys::Store() const {
    return _store != nullptr ? *_store : engine::PrefStore::Default();
}

bool SaveSys::CanWriteRecord(const std::string& key) const {
    if (_hasDelAll) {
        // The account is gone: writing records now would bring it back at the next flush.
        engine::Log().info(kDeletedLine);
        return false;
    }
    if (key.empty() || key.find(KeysSeparator) != std::string::npos) {
        engine::Log().error(
            "SaveSys: record key \"{}\" cannot be listed (empty or contains \"{}\"); not saved",
            key, KeysSeparator);
        return false;
    }
    // The key list's own entry and the backups of broken records are not record keys.
    if (key == Key || key.ends_with(kBrokenSuffix)) {
        engine::Log().error("SaveSys: record key \"{}\" is reserved; not saved", key);
        return false;
    }
    return true;
}

std::optional<std::string> SaveSys::ListedRecordText(const std::string& key) const {
    if (std::find(_allKeys.begin(), _allKeys.end(), key) == _allKeys.end()) {
        return std::nullopt;
    }
    const std::string text = Store().GetString(key);
    if (text.empty()) {
        engine::Log().error(
            "SaveSys: record \"{}\" is listed but has no stored text; starting a fresh record",
            key);
        return std::nullopt;
    }
    return text;
}

void SaveSys::KeepBroken(const std::string& key, const std::string& text, const std::string& why) {
    const std::string backup = key + kBrokenSuffix;
    engine::Log().error(
        "SaveSys: record \"{}\" is not a valid record ({}); kept its text under \"{}\", starting a "
        "fresh record",
        key, why, backup);
    Store().SetString(backup, text);
    if (std::find(_brokenKeys.begin(), _brokenKeys.end(), backup) == _brokenKeys.end()) {
        _brokenKeys.push_back(backup);
    }
}

bool SaveSys::Save() {
    if (_hasDelAll) {
        engine::Log().info(kDeletedLine);
        return false;
    }
    SaveAllKeys();
    auto& store = Store();
    // The backups go out with the same commit that stores the owners' fresh records; if the
    // commit fails they are put back so the damaged texts are still there for the next try.
    std::vector<std::pair<std::string, std::string>> backups;
    for (const auto& backup : _brokenKeys) {
        backups.emplace_back(backup, store.GetString(backup));
        store.DeleteKey(backup);
    }
    if (!store.Save()) {
        for (const auto& [backup, text] : backups) {
            store.SetString(backup, text);
        }
        return false;
    }
    _brokenKeys.clear();
    return true;
}

bool SaveSys::Delete(const std::string& key) {
    if (std::find(_allKeys.begin(), _allKeys.end(), key) == _allKeys.end()) {
        return false;
    }
    Store().DeleteKey(key);
    TryDeleteKey(key);
    return true;
}

void SaveSys::DeleteAll() {
    // Walk a copy: Delete() shrinks the list it would otherwise be walking.
    const std::vector<std::string> keys = _allKeys;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        Delete(*it);
    }
    for (const auto& backup : _brokenKeys) {
        Store().DeleteKey(backup);
    }
    _brokenKeys.clear();
    DeleteAllKeys();
    _hasDelAll = true;
}

bool SaveSys::TryAddKey(const std::string& newKey) {
    if (!CanWriteRecord(newKey)) {
        return false;
    }
    if (std::find(_allKeys.begin(), _allKeys.end(), newKey) != _allKeys.end()) {
        return false;
    }
    _allKeys.push_back(newKey);
    return true;
}

bool SaveSys::TryDeleteKey(const std::string& key) {
    auto it = std::find(_allKeys.begin(), _allKeys.end(), key);
    if (it == _allKeys.end()) {
        return false;
    }
    _allKeys.erase(it);
    return true;
}

void SaveSys::DeleteAllKeys() {
    _allKeys.clear();
}

void SaveSys::LoadAllKeys() {
    _allKeys.clear();
    const std::string text = Store().GetString(Key);
    const std::string separator = KeysSeparator;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            // Pieces are kept as stored (no trimming, duplicates kept): the list is ours.
            _allKeys.push_back(text.substr(start, end - start));
        }
        start = end + separator.size();
    }
}

void SaveSys::SaveAllKeys() {
    std::string text;
    for (const auto& key : _allKeys) {
        text += key;
        text += KeysSeparator;
    }
    Store().SetString(Key, text);
}

}  // namespace game
