// The play-time window on the device's zone (TZ and the system's zone files).
#include "game/platform/PlayTime.h"

#include <ctime>

namespace game::playtime {

namespace {

using std::chrono::days;
using std::chrono::seconds;

}  // namespace

// Splits the local time into its day and its time of day, then tests hour and weekday against the
// allowed window. Friday 20:59:59 has hour 20 and weekday 5, so it passes with a deadline of that
// day plus 21 hours, while 21:00:00 has hour 21 and fails. On refusal DeadlineUnixSec stays 0.
Verdict Judge(LocalDateTime local) {
    const auto day = std::chrono::floor<days>(local);
    const std::chrono::weekday weekday{day};
    const auto time = std::chrono::hh_mm_ss<seconds>(local - day);
    Verdict verdict;
    verdict.MayPlay = time.hours().count() == kPlayHour && kAllowedDays[weekday.c_encoding()];
    if (verdict.MayPlay) {
        verdict.DeadlineUnixSec = ToUnixSec(day + std::chrono::hours(kPlayHour + 1));
    }
    return verdict;
}

LocalDateTime ToLocal(int64_t unixMs) {
    // Rounds down to the whole second before 1970 too: -1 ms gives -((1 + 999) / 1000) = -1, where
    // plain division would give 0.
    const int64_t secs = unixMs >= 0 ? unixMs / 1000 : -((-unixMs + 999) / 1000);
    ::tzset();  // a changed TZ takes effect
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    int64_t offset = 0;
    // If the conversion fails, the offset stays 0 and the result reads as UTC.
    if (::localtime_r(&t, &tm) != nullptr) {
        offset = tm.tm_gmtoff;
    }
    return LocalDateTime(seconds(secs + offset));
}

int64_t ToUnixSec(LocalDateTime local) {
    const auto day = std::chrono::floor<days>(local);
    const std::chrono::year_month_day ymd{day};
    const auto time = std::chrono::hh_mm_ss<seconds>(local - day);
    std::tm tm{};
    tm.tm_year = static_cast<int>(ymd.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
    tm.tm_hour = static_cast<int>(time.hours().count());
    tm.tm_min = static_cast<int>(time.minutes().count());
    tm.tm_sec = static_cast<int>(time.seconds().count());
    // With -1, mktime works out from the zone rules whether daylight saving applies.
    tm.tm_isdst = -1;
    ::tzset();
    return static_cast<int64_t>(::mktime(&tm));
}

}  // namespace game::playtime
