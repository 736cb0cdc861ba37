// When a minor may play: from 20:00 to 20:59 on Friday, Saturday and Sunday, judged on the
// local wall clock with the zone offset in force at that instant, and until an absolute
// deadline at 21:00:00 local of the admission day.
#pragma once

#include <cstdint>

#include "game/nettime/NTPTypes.h"

namespace game::playtime {

// Allowed days, indexed by day of week from Sunday (0) to Saturday (6).
inline constexpr bool kAllowedDays[7] = {true, false, false, false, false, true, true};
inline constexpr int kPlayHour = 20;

struct Verdict {
    bool MayPlay = false;
    // Seconds since 1970 (UTC) of 21:00:00 local on the day judged; set when MayPlay.
    int64_t DeadlineUnixSec = 0;
};

// Judges the local wall-clock time `local` (the device's zone).
Verdict Judge(LocalDateTime local);

// The instant `unixMs` on the device's local wall clock, with the offset in force then.
LocalDateTime ToLocal(int64_t unixMs);

// The UTC seconds of the local wall-clock time `local` (the earlier one when a clock change
// makes it ambiguous).
int64_t ToUnixSec(LocalDateTime local);

}  // namespace game::playtime
