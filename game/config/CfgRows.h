// Row look-ups shared by the tables: level-numbered rows (first match wins) and the id index
// of a catalogue (duplicate ids are content errors).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace game {

// First row in list order with that level; null when none matches.
template <typename Entry>
const Entry* FindLvRow(const std::vector<Entry>& rows, int32_t lvId) {
    for (const auto& row : rows) {
        if (row.LvId == lvId) {
            return &row;
        }
    }
    return nullptr;
}

// Authoring only: replaces the rows by `count` default rows numbered from 1.
template <typename Entry>
void CreateLvRows(std::vector<Entry>& rows, int32_t count) {
    rows.clear();
    for (int32_t id = 1; id <= count; ++id) {
        Entry row;
        row.LvId = id;
        rows.push_back(row);
    }
}

// Id -> row index of a catalogue whose rows carry a unique `Id`.
class CfgIdIndex {
public:
    // A duplicate id is logged ("<path>: duplicate <kind> id ..."), the first row keeps it and
    // the answer is false.
    template <typename Entry>
    bool Build(const std::vector<Entry>& rows, std::string_view path, std::string_view kind) {
        _rowOfId.clear();
        bool unique = true;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            unique = Insert(rows[i].Id, i, path, kind) && unique;
        }
        return unique;
    }
    void Clear() { _rowOfId = {}; }
    // The row of that id in the rows the index was built from; null when the id is not
    // indexed or the rows have shrunk since.
    template <typename Entry>
    const Entry* Find(const std::vector<Entry>& rows, int32_t id) const {
        const auto it = _rowOfId.find(id);
        return it == _rowOfId.end() || it->second >= rows.size() ? nullptr : &rows[it->second];
    }

private:
    bool Insert(int32_t id, std::size_t row, std::string_view path, std::string_view kind);

    std::unordered_map<int32_t, std::size_t> _rowOfId;
};

}  // namespace game
