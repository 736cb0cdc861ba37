// How a plain struct becomes a save record: VALDRIX_SAVE_RECORD(Type, Field, ...) declares its
// JSON form, one member per listed field in the listed order. Reading matches members by name:
// a missing (or null) member keeps the value the struct's default constructor gave the field,
// an unknown member is ignored, a member of the wrong type or out of range rejects the record.
#pragma once

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace game::save_record {

// Member order is part of the stored format, so records use the insertion-ordered JSON type.
using Json = nlohmann::ordered_json;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// Numbers are checked by hand: the library would truncate 3.5 or 1e30 into an int (the latter
// is undefined behaviour), and a save that says 1e30 levels is not one to trust.
template <class T>
void ReadValue(const Json& j, T& out) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                throw std::out_of_range("integer " + j.dump() + " out of range");
            }
            out = static_cast<T>(v);
        } else if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                (v > 0 && static_cast<std::uint64_t>(v) >
                              static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
                throw std::out_of_range("integer " + j.dump() + " out of range");
            }
            out = static_cast<T>(v);
        } else {
            throw std::invalid_argument("expected an integer, found " + std::string(j.type_name()));
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        // Narrowing a double that the float cannot hold is undefined behaviour, not infinity.
        if (!j.is_number()) {
            throw std::invalid_argument("expected a number, found " + std::string(j.type_name()));
        }
        const double v = j.get<double>();
        if (!(v >= -static_cast<double>(std::numeric_limits<T>::max()) &&
              v <= static_cast<double>(std::numeric_limits<T>::max()))) {
            throw std::out_of_range("number " + j.dump() + " out of range");
        }
        out = static_cast<T>(v);
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) {
            throw std::invalid_argument("expected an array, found " + std::string(j.type_name()));
        }
        T items;
        items.reserve(j.size());
        for (const auto& element : j) {
            typename T::value_type item{};
            ReadValue(element, item);
            items.push_back(std::move(item));
        }
        out = std::move(items);
    } else {
        j.get_to(out);
    }
}

template <class T>
void WriteField(Json& j, const char* name, const T& field) {
    if constexpr (IsOptional<T>::value) {
        j[name] = field ? Json(*field) : Json(nullptr);
    } else {
        j[name] = field;
    }
}

template <class T>
void ReadField(const Json& j, const char* name, T& field) {
    auto it = j.find(name);
    if (it == j.end()) {
        return;
    }
    try {
        if constexpr (IsOptional<T>::value) {
            if (it->is_null()) {
                field.reset();
                return;
            }
            typename T::value_type value{};
            ReadValue(*it, value);
            field = std::move(value);
        } else {
            if (it->is_null()) {
                return;
            }
            ReadValue(*it, field);
        }
    } catch (const std::exception& e) {
        throw std::invalid_argument(std::string("member \"") + name + "\": " + e.what());
    }
}

}  // namespace game::save_record

#define VALDRIX_SAVE_RECORD_WRITE_(field) ::game::save_record::WriteField(j, #field, record.field);
#define VALDRIX_SAVE_RECORD_READ_(field) ::game::save_record::ReadField(j, #field, record.field);

// Declares to_json/from_json for a record type; put it next to the struct, in its namespace.
#define VALDRIX_SAVE_RECORD(Type, ...)                                                         \
    [[maybe_unused]] inline void to_json(::game::save_record::Json& j, const Type& record) {   \
        j = ::game::save_record::Json::object();                                               \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(VALDRIX_SAVE_RECORD_WRITE_, __VA_ARGS__))     \
    }                                                                                          \
    [[maybe_unused]] inline void from_json(const ::game::save_record::Json& j, Type& record) { \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(VALDRIX_SAVE_RECORD_READ_, __VA_ARGS__))      \
    }
