// Real-name service bodies and answers.
#include "game/platform/RealNameProtocol.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>

namespace game::realname {

namespace {

using Json = nlohmann::json;

// Parses `body` as one JSON object; none (with the reason) otherwise.
bool ParseObject(std::string_view body, Json& out, ParseError& error) {
    // With exceptions off, bad JSON comes back as a discarded value instead of a throw.
    out = Json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (out.is_discarded()) {
        error = {true, "not JSON"};
        return false;
    }
    if (!out.is_object()) {
        error = {true, "not a JSON object"};
        return false;
    }
    return true;
}

// Accepts whole JSON numbers and strings of decimal digits with an optional minus; 12.0, "+5" and
// " 5" are refused. On false, out may already have changed: "12x" writes 12 before the leftover x
// is noticed, so callers must go by the result.
bool ReadInteger(const Json& value, int64_t& out) {
    // Unsigned first: the JSON library counts those as integers too.
    if (value.is_number_unsigned()) {
        const auto number = value.get<uint64_t>();
        // A value above INT64_MAX does not fit the signed result, so 9223372036854775808 is
        // refused.
        if (number > static_cast<uint64_t>(INT64_MAX)) {
            return false;
        }
        out = static_cast<int64_t>(number);
        return true;
    }
    if (value.is_number_integer()) {
        out = value.get<int64_t>();
        return true;
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        const char* end = text.data() + text.size();
        const auto [at, ec] = std::from_chars(text.data(), end, out);
        return ec == std::errc() && at == end && !text.empty();
    }
    return false;
}

// The pointer refers into the object and is valid only while that member stays in place.
const Json* Member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The object under "obj", or none.
const Json* Obj(const Json& root, ParseError& error) {
    const Json* obj = Member(root, "obj");
    if (obj == nullptr || !obj->is_object()) {
        error = {true, "no \"obj\" object"};
        return nullptr;
    }
    return obj;
}

// Returns false only for a value of the wrong type. An absent or null value leaves out as it was,
// so the false comes from the answer's default.
bool ReadBool(const Json& object, const char* key, bool& out, ParseError& error) {
    const Json* value = Member(object, key);
    if (value == nullptr || value->is_null()) {
        return true;  // absent reads as false
    }
    if (!value->is_boolean()) {
        error = {true, std::string("\"") + key + "\" is not true or false"};
        return false;
    }
    out = value->get<bool>();
    return true;
}

// Latest millisecond a date-time can hold comfortably (9999-12-31 23:59:59.999 UTC).
constexpr int64_t kMaxUnixMs = 253402300799999LL;

}  // namespace

// A failed parse can leave Code at 0, which equals kCodeAccepted, so Error.Failed has to be read
// before Code.
AuthAnswer ParseAuthAnswer(std::string_view body) {
    AuthAnswer answer;
    Json root;
    if (!ParseObject(body, root, answer.Error)) {
        return answer;
    }
    const Json* code = Member(root, "code");
    if (code == nullptr || !ReadInteger(*code, answer.Code)) {
        answer.Error = {true, "no integer \"code\""};
    }
    return answer;
}

StatusAnswer ParseStatusAnswer(std::string_view body) {
    StatusAnswer answer;
    Json root;
    if (!ParseObject(body, root, answer.Error)) {
        return answer;
    }
    const Json* obj = Obj(root, answer.Error);
    // The chain stops at the first failure, and Authed may already be set when "forced" is
    // refused, so the flags count only without an error.
    if (obj == nullptr || !ReadBool(*obj, "authed", answer.Authed, answer.Error) ||
        !ReadBool(*obj, "forced", answer.Forced, answer.Error)) {
        return answer;
    }
    const Json* age = Member(*obj, "age");
    int64_t value = 0;
    // The range is checked on the 64-bit value, before the cast to int could cut it: 4294967316
    // would otherwise turn into 20.
    if (age == nullptr || !ReadInteger(*age, value) || value < 0 || value > 200) {
        answer.Error = {true, "no age of 0 to 200 in \"obj\""};
        return answer;
    }
    answer.Age = static_cast<int>(value);
    return answer;
}

HolidayAnswer ParseHolidayAnswer(std::string_view body) {
    HolidayAnswer answer;
    Json root;
    if (!ParseObject(body, root, answer.Error)) {
        return answer;
    }
    if (const Json* obj = Obj(root, answer.Error)) {
        // The result can be ignored because ReadBool has already put a failure into answer.Error.
        ReadBool(*obj, "is_legal", answer.IsLegal, answer.Error);
    }
    return answer;
}

TimeAnswer ParseTimeAnswer(std::string_view body) {
    TimeAnswer answer;
    Json root;
    if (!ParseObject(body, root, answer.Error)) {
        return answer;
    }
    const Json* time = Member(root, "time");
    if (time == nullptr || !ReadInteger(*time, answer.UnixMs) || answer.UnixMs < 0 ||
        answer.UnixMs > kMaxUnixMs) {
        answer.Error = {true, "no \"time\" in milliseconds since 1970"};
        // ReadInteger may have written a refused value, such as -5, so it is taken back.
        answer.UnixMs = 0;
    }
    return answer;
}

std::string RequestBody(const std::map<std::string, std::string>& credentials,
                        const std::map<std::string, std::string>& fields) {
    Json body = Json::object();
    for (const auto& [key, value] : credentials) {
        body[key] = value;
    }
    for (const auto& [key, value] : fields) {
        // Fields come second, so a field with the same name as a credential replaces it.
        body[key] = value;
    }
    // The replace handler matters because dump by default throws on invalid UTF-8. The -1 keeps
    // the body on one line.
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace game::realname
