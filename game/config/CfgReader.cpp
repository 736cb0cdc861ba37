// Path-aware reading of table records from JSON.
#include "game/config/CfgReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"

namespace game {

// Walks parsed JSON one record at a time: Object makes a record current and runs a callback, whose
// Field, Enum and List calls look names up through Find and convert the values. List extends _path
// for each row, so messages can name nested fields. The first failure is sticky: Find then returns
// null and Object returns at once, so later reads leave their outputs alone and the caller can
// check Failed once at the end.
CfgReader::CfgReader(std::string source) : _source(std::move(source)) {}

void CfgReader::Fail(const std::string& problem) {
    if (_error.empty()) {
        _error = _source + ": " + problem;
    }
}

std::string CfgReader::PathOf(std::string_view name) const {
    if (_path.empty()) {
        return std::string(name);
    }
    return _path + "." + std::string(name);
}

std::string CfgReader::Describe(const Json& value) {
    std::string text = value.dump();
    // Keeps the excerpt within 40 bytes: a 50-byte dump becomes its first 37 bytes and three dots.
    if (text.size() > 40) {
        text = text.substr(0, 37) + "...";
    }
    return std::string(value.type_name()) + " " + text;
}

void CfgReader::Object(const Json& object, const std::function<void()>& readFields) {
    if (Failed()) {
        return;
    }
    if (!object.is_object()) {
        Fail((_path.empty() ? std::string("the table") : "field " + _path) +
             ": expected a record, found " + Describe(object));
        return;
    }
    // Records nest through List, so the enclosing state is saved here and put back below.
    // Otherwise fields read after a nested list would be looked up in its last row.
    const Json* outerObject = _current;
    auto* outerSeen = _seen;
    // Holds views, not copies, so the names passed to Find must outlive the callback; string
    // literals do.
    std::vector<std::string_view> seen;
    _current = &object;
    _seen = &seen;
    readFields();
    // Once a read has failed, Find stops recording names, and fields that were merely not reached
    // would be reported as unknown.
    if (!Failed()) {
        for (const auto& [key, value] : object.items()) {
            if (std::find(seen.begin(), seen.end(), key) == seen.end()) {
                engine::Log().warn("{}: unknown field {} ignored", _source, PathOf(key));
            }
        }
    }
    _current = outerObject;
    _seen = outerSeen;
}

const CfgReader::Json* CfgReader::Find(std::string_view name) {
    // Outside Object there is no current record, so a name then counts as absent.
    if (Failed() || _current == nullptr) {
        return nullptr;
    }
    if (_seen != nullptr) {
        _seen->push_back(name);
    }
    auto it = _current->find(name);
    if (it == _current->end()) {
        return nullptr;
    }
    return &*it;
}

bool CfgReader::ReadInt(const Json& value, std::string_view where, int32_t& out) {
    constexpr auto kMin = std::numeric_limits<int32_t>::min();
    constexpr auto kMax = std::numeric_limits<int32_t>::max();
    // True for unsigned values too, but not for 3.0, which parses as a float and is refused.
    // Unsigned values need their own comparison: 18446744073709551615 read as int64_t would become
    // -1 and pass the range check.
    if (value.is_number_integer()) {
        // Signed and unsigned JSON integers are both checked against the 32-bit range.
        bool fits = value.is_number_unsigned()
                        ? value.get<uint64_t>() <= static_cast<uint64_t>(kMax)
                        : value.get<int64_t>() >= kMin && value.get<int64_t>() <= kMax;
        if (!fits) {
            Fail("field " + std::string(where) + ": " + value.dump() +
                 " does not fit a 32-bit integer");
            return false;
        }
        out = static_cast<int32_t>(value.get<int64_t>());
        return true;
    }
    Fail("field " + std::string(where) + ": expected an integer, found " + Describe(value));
    return false;
}

void CfgReader::Field(std::string_view name, int32_t& out) {
    if (const Json* value = Find(name)) {
        ReadInt(*value, PathOf(name), out);
    }
}

void CfgReader::Field(std::string_view name, float& out) {
    const Json* value = Find(name);
    if (value == nullptr) {
        return;
    }
    if (!value->is_number()) {
        Fail("field " + PathOf(name) + ": expected a number, found " + Describe(*value));
        return;
    }
    const double wide = value->get<double>();
    if (!std::isfinite(static_cast<float>(wide))) {
        Fail("field " + PathOf(name) + ": " + value->dump() + " does not fit a 32-bit float");
        return;
    }
    out = static_cast<float>(wide);
}

void CfgReader::Field(std::string_view name, std::string& out) {
    const Json* value = Find(name);
    if (value == nullptr) {
        return;
    }
    // An explicit null empties the text, whereas an absent key keeps the default.
    if (value->is_null()) {
        out.clear();
        return;
    }
    if (!value->is_string()) {
        Fail("field " + PathOf(name) + ": expected a text, found " + Describe(*value));
        return;
    }
    out = value->get<std::string>();
}

void CfgReader::Field(std::string_view name, std::vector<int32_t>& out) {
    const Json* value = Find(name);
    if (value == nullptr) {
        return;
    }
    if (value->is_null()) {
        out.clear();
        return;
    }
    if (!value->is_array()) {
        Fail("field " + PathOf(name) + ": expected a list of integers, found " + Describe(*value));
        return;
    }
    // Items are gathered aside so that a bad element, say the third of five, leaves `out`
    // unchanged instead of half filled.
    std::vector<int32_t> items;
    items.reserve(value->size());
    for (size_t i = 0; i < value->size(); ++i) {
        int32_t item = 0;
        if (!ReadInt((*value)[i], PathOf(name) + "[" + std::to_string(i) + "]", item)) {
            return;
        }
        items.push_back(item);
    }
    out = std::move(items);
}

// Accepts either the exact, case-sensitive name or its number; with the pair ("Forever", 1), both
// "Forever" and 1 store 1. A number outside the list fails, so what gets stored is a listed value.
void CfgReader::Enum(std::string_view name, int32_t& out,
                     const std::vector<std::pair<std::string_view, int32_t>>& values) {
    const Json* value = Find(name);
    if (value == nullptr) {
        return;
    }
    std::string known;
    for (const auto& [text, number] : values) {
        if ((value->is_string() && value->get<std::string>() == text) ||
            (value->is_number_integer() && value->get<int64_t>() == number)) {
            out = number;
            return;
        }
        known += (known.empty() ? "" : ", ") + std::string(text);
    }
    Fail("field " + PathOf(name) + ": expected one of " + known + ", found " + Describe(*value));
}

}  // namespace game
