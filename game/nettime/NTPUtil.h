// Conversions between date-times and whole seconds since 1970 for the trusted clock.
#pragma once

#include <cstdint>

#include "game/nettime/NTPTypes.h"

namespace game {

class NTPUtil {
public:
    static constexpr DateTime S_UTC_StartDateTime{};

    // Whole seconds from 1970 to `dateTime`, to the nearest second, halves to even.
    static int64_t CaculateTimeStampSec(DateTime dateTime);
    static int64_t CaculateTimeStampSec(LocalDateTime dateTime);
    static DateTime TimeStampSecToDateTime(int64_t time);

    // `ms` / 1000 rounded to the nearest integer, halves to even (also for negative values).
    static int64_t RoundMsToSec(int64_t ms);
};

}  // namespace game
