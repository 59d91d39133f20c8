/*
 * Converts system time to and from the double-based date and reads the two system clocks: the wall
 * clock for `now`, the steady one for `uptime`.
 */
#include "core/Platform/Time.h"

#include <cmath>
#include <limits>

namespace pelk {

Date Date::fromSystem(std::chrono::system_clock::time_point tp)
{
    using namespace std::chrono;
    return {duration_cast<duration<double>>(tp.time_since_epoch()).count()};
}

std::int64_t Date::toMillis() const
{
    // 0.0625 s is 62.5 ms and gives 63; -0.0625 s gives -63.
    const double ms = std::round(secondsSince1970 * 1000.0); // std::round: halves away from zero
    // Only NaN differs from itself.
    if (!(ms == ms))
        return 0;
    // The bound is 2^63, one past the largest result; casting such a double would be undefined, so
    // both ends are clamped.
    if (ms >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    if (ms <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(ms);
}

Date SystemClock::now() const { return Date::fromSystem(std::chrono::system_clock::now()); }

double SystemClock::uptime() const
{
    using namespace std::chrono;
    return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

const SystemClock& SystemClock::shared()
{
    static const SystemClock clock;
    return clock;
}

} // namespace pelk
