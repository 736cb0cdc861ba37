// The device user id shared by analytics and the real-name check: eight random bytes made once
// per installation and kept in the preference store. Logs only ever show it masked.
#pragma once

#include <string>
#include <string_view>

namespace game {

class GABridge {
public:
    static constexpr const char* UserIdKey = "addUserId";

    // The stored id, or a fresh one (upper-case hexadecimal pairs joined by "-", 23
    // characters) stored at once.
    static std::string GetAddtictionUserId();
    static std::string GetUserId() { return GetAddtictionUserId(); }
};

// `id` with every character but the last four replaced by '*' (all of a text of four or
// fewer), so a log line tells ids apart without giving one away.
std::string MaskedId(std::string_view id);

}  // namespace game
