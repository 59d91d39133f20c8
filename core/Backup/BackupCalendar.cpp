#include "core/Backup/BackupCalendar.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <mutex>

namespace pelk {

struct IcuBackupCalendar::Private {
    // ICU calendars are not thread-safe; one lookup at a time.
    std::mutex lock;
    std::unique_ptr<icu::Calendar> calendar;
};

namespace {

// A midnight that a spring-forward change skips starts the day at the first
// instant that exists; a repeated one at its first occurrence.
void configure(icu::Calendar& calendar)
{
    calendar.setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar.setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
}

} // namespace

IcuBackupCalendar::IcuBackupCalendar(std::unique_ptr<Private> p) : d(std::move(p)) { }
IcuBackupCalendar::~IcuBackupCalendar() = default;

std::unique_ptr<IcuBackupCalendar> IcuBackupCalendar::user()
{
    UErrorCode status = U_ZERO_ERROR;
    auto p = std::make_unique<Private>();
    p->calendar.reset(new icu::GregorianCalendar(icu::TimeZone::createDefault(), icu::Locale::getDefault(), status));
    if (U_FAILURE(status))
        return nullptr;
    configure(*p->calendar);
    return std::unique_ptr<IcuBackupCalendar>(new IcuBackupCalendar(std::move(p)));
}

std::unique_ptr<IcuBackupCalendar> IcuBackupCalendar::make(const std::string& zone, int firstWeekday)
{
    std::unique_ptr<icu::TimeZone> timeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    if (!timeZone || *timeZone == icu::TimeZone::getUnknown() || firstWeekday < 1 || firstWeekday > 7)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    auto p = std::make_unique<Private>();
    p->calendar.reset(new icu::GregorianCalendar(timeZone.release(), icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return nullptr;
    configure(*p->calendar);
    p->calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(firstWeekday));
    return std::unique_ptr<IcuBackupCalendar>(new IcuBackupCalendar(std::move(p)));
}

std::optional<Date> IcuBackupCalendar::start(Component component, Date instant) const
{
    std::lock_guard guard(d->lock);
    icu::Calendar& cal = *d->calendar;
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(instant.secondsSince1970 * 1000.0, status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Fields below the component go to their least value; ICU then
    // resolves the local time in the zone (a day that starts at a skipped
    // midnight starts at the first instant that exists).
    switch (component) {
    case Component::hour: {
        // Counted back from the instant, not set as a wall time: in the
        // repeated hour of a fall-back change the wall time names two hours.
        const std::int32_t minute = cal.get(UCAL_MINUTE, status);
        const std::int32_t second = cal.get(UCAL_SECOND, status);
        const std::int32_t milli = cal.get(UCAL_MILLISECOND, status);
        if (U_FAILURE(status))
            return std::nullopt;
        const double ms = instant.secondsSince1970 * 1000.0 - (minute * 60000.0 + second * 1000.0 + milli);
        return Date{ms / 1000.0};
    }
    case Component::day:
    case Component::weekOfYear:
    case Component::month: {
        if (component == Component::weekOfYear) {
            const std::int32_t weekday = cal.get(UCAL_DAY_OF_WEEK, status);
            const std::int32_t back = (weekday - cal.getFirstDayOfWeek() + 7) % 7;
            cal.add(UCAL_DATE, -back, status);
        } else if (component == Component::month) {
            cal.set(UCAL_DATE, 1);
        }
        if (U_FAILURE(status))
            return std::nullopt;
        const std::int32_t year = cal.get(UCAL_YEAR, status);
        const std::int32_t era = cal.get(UCAL_ERA, status);
        const std::int32_t month = cal.get(UCAL_MONTH, status);
        const std::int32_t day = cal.get(UCAL_DATE, status);
        if (U_FAILURE(status))
            return std::nullopt;
        cal.clear();
        cal.set(UCAL_ERA, era);
        cal.set(UCAL_YEAR, year);
        cal.set(UCAL_MONTH, month);
        cal.set(UCAL_DATE, day);
        cal.set(UCAL_HOUR_OF_DAY, 0);
        break;
    }
    }
    const UDate start = cal.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return Date{start / 1000.0};
}

} // namespace pelk
