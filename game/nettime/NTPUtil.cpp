// Rounding and conversion helpers of the trusted clock.
#include "game/nettime/NTPUtil.h"

namespace game {

int64_t NTPUtil::RoundMsToSec(int64_t ms) {
    int64_t q = ms / 1000;
    int64_t r = ms % 1000;
    if (r < 0) {  // floor division, so the remainder is in [0, 1000)
        r += 1000;
        q -= 1;
    }
    if (r > 500 || (r == 500 && (q & 1) != 0)) {
        ++q;
    }
    return q;
}

int64_t NTPUtil::CaculateTimeStampSec(DateTime dateTime) {
    return RoundMsToSec(dateTime.time_since_epoch().count());
}

int64_t NTPUtil::CaculateTimeStampSec(LocalDateTime dateTime) {
    return dateTime.time_since_epoch().count();
}

DateTime NTPUtil::TimeStampSecToDateTime(int64_t time) {
    return S_UTC_StartDateTime + std::chrono::seconds(time);
}

}  // namespace game
