// Fuzzes the readers of the real-name service's answers: the first byte picks the answer
// (authentication, status, holiday, time), the rest is its body. A refusal must say why; an
// accepted answer must hold values in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/platform/RealNameProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    using namespace game::realname;
    switch (data[0] % 5) {
        case 0: {
            const AuthAnswer answer = ParseAuthAnswer(body);
            if (answer.Error.Failed && answer.Error.Why.empty()) {
                std::abort();
            }
            break;
        }
        case 1: {
            const StatusAnswer answer = ParseStatusAnswer(body);
            if (answer.Error.Failed ? answer.Error.Why.empty()
                                    : answer.Age < 0 || answer.Age > 200) {
                std::abort();
            }
            break;
        }
        case 2: {
            const HolidayAnswer answer = ParseHolidayAnswer(body);
            if (answer.Error.Failed && answer.Error.Why.empty()) {
                std::abort();
            }
            break;
        }
        case 3: {
            const TimeAnswer answer = ParseTimeAnswer(body);
            if (answer.Error.Failed ? answer.Error.Why.empty() || answer.UnixMs != 0
                                    : answer.UnixMs < 0) {
                std::abort();
            }
            break;
        }
        default: {
            // Whatever bytes a field holds, the request body stays one JSON object.
            const std::string made =
                RequestBody({{"game_id", std::string(body)}}, {{"idname", std::string(body)}});
            if (ParseAuthAnswer(made).Error.Why == "not JSON") {
                std::abort();
            }
            break;
        }
    }
    return 0;
}
