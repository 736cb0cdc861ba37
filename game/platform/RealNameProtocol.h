// The real-name service's messages: the JSON bodies the game sends (credentials plus the
// request's fields) and readers for its four answers. Readers never throw; anything that is
// not the expected shape is a parse failure with a short reason.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace game::realname {

// Answer codes of the authentication endpoint.
inline constexpr int64_t kCodeAccepted = 0;
inline constexpr int64_t kCodeBusy = 112008;

struct ParseError {
    bool Failed = false;
    std::string Why;
};

struct AuthAnswer {
    ParseError Error;
    int64_t Code = 0;
};
// {"code": <integer or decimal text>, "msg": ...}
AuthAnswer ParseAuthAnswer(std::string_view body);

struct StatusAnswer {
    ParseError Error;
    bool Authed = false;
    bool Forced = false;
    int Age = 0;
};
// {"obj": {"authed": bool, "age": int, "forced": bool}}; "age" is required.
StatusAnswer ParseStatusAnswer(std::string_view body);

struct HolidayAnswer {
    ParseError Error;
    bool IsLegal = false;
};
// {"obj": {"is_legal": bool}}
HolidayAnswer ParseHolidayAnswer(std::string_view body);

struct TimeAnswer {
    ParseError Error;
    int64_t UnixMs = 0;
};
// {"time": "<decimal milliseconds since 1970>"} (a number is taken too); a time before 1970
// or after 9999 is refused.
TimeAnswer ParseTimeAnswer(std::string_view body);

// `credentials` ("game_id", "game_secret") plus `fields`, as one JSON object (UTF-8; bytes that
// are not UTF-8 become U+FFFD).
std::string RequestBody(const std::map<std::string, std::string>& credentials,
                        const std::map<std::string, std::string>& fields);

}  // namespace game::realname
