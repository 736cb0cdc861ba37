// Reads authored table records out of parsed JSON with the field names the code uses.
// Every read knows where it is ("EntryList[3].Exp"), so a bad value is reported by file
// and field; a missing field keeps the record's constructor default.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class CfgReader {
public:
    using Json = nlohmann::json;

    // `source` names the table in messages (resource path and file).
    explicit CfgReader(std::string source);

    // Reads the fields of `object` through `readFields`; unknown keys are logged as
    // warnings (a misspelt field would otherwise silently keep its default).
    void Object(const Json& object, const std::function<void()>& readFields);

    void Field(std::string_view name, int32_t& out);
    void Field(std::string_view name, float& out);
    void Field(std::string_view name, std::string& out);
    void Field(std::string_view name, std::vector<int32_t>& out);

    // A list of records: each element is an object read by `readRow`.
    template <class Row>
    void List(std::string_view name, std::vector<Row>& out,
              const std::function<void(CfgReader&, Row&)>& readRow);

    // An enumeration authored by name ("Forever") or by value (1).
    void Enum(std::string_view name, int32_t& out,
              const std::vector<std::pair<std::string_view, int32_t>>& values);

    bool Failed() const { return !_error.empty(); }
    // The first problem found, as one line naming the table and the field.
    const std::string& Error() const { return _error; }
    void Fail(const std::string& problem);

private:
    // The value of `name` in the current object, or null when absent or after a failure.
    const Json* Find(std::string_view name);
    std::string PathOf(std::string_view name) const;
    static std::string Describe(const Json& value);
    bool ReadInt(const Json& value, std::string_view where, int32_t& out);

    std::string _source;
    std::string _error;
    std::string _path;  // path of the current object, "" at the root
    const Json* _current = nullptr;
    std::vector<std::string_view>* _seen = nullptr;
};

template <class Row>
void CfgReader::List(std::string_view name, std::vector<Row>& out,
                     const std::function<void(CfgReader&, Row&)>& readRow) {
    const Json* value = Find(name);
    if (value == nullptr) {
        return;
    }
    if (value->is_null()) {
        out.clear();  // an explicitly absent list reads as empty
        return;
    }
    if (!value->is_array()) {
        Fail("field " + PathOf(name) + ": expected a list, found " + Describe(*value));
        return;
    }
    std::vector<Row> rows;
    rows.reserve(value->size());
    const std::string outer = _path;
    const std::string base = PathOf(name);
    for (size_t i = 0; i < value->size() && !Failed(); ++i) {
        _path = base + "[" + std::to_string(i) + "]";
        Row row{};
        const Json& element = (*value)[i];
        if (!element.is_object()) {
            Fail("field " + _path + ": expected a record, found " + Describe(element));
            break;
        }
        Object(element, [&] { readRow(*this, row); });
        rows.push_back(std::move(row));
    }
    _path = outer;
    if (!Failed()) {
        out = std::move(rows);
    }
}

}  // namespace game
