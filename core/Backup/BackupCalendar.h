#pragma once

#include "core/Platform/Time.h"

#include <memory>
#include <optional>
#include <string>

namespace pelk {

// The calendar snapshot thinning buckets by: which clock hour, day, week of
// the year and month an instant lies in, in the user's time zone and with
// the user's first weekday.
class BackupCalendar {
public:
    enum class Component { hour, day, weekOfYear, month };

    virtual ~BackupCalendar() = default;
    // The start of the interval of `component` that contains `instant`, or
    // none when the calendar cannot say.
    virtual std::optional<Date> start(Component component, Date instant) const = 0;
};

// The Gregorian calendar of ICU. Days of 23 or 25 hours at daylight-saving
// changes are whatever the zone's rules make them.
class IcuBackupCalendar final : public BackupCalendar {
public:
    // ICU's default time zone and the default locale's first weekday.
    static std::unique_ptr<IcuBackupCalendar> user();
    // A named zone ("Europe/Berlin") and first weekday (1 Sunday ... 7
    // Saturday); none when ICU does not know the zone.
    static std::unique_ptr<IcuBackupCalendar> make(const std::string& zone, int firstWeekday);

    ~IcuBackupCalendar() override;
    std::optional<Date> start(Component component, Date instant) const override;

private:
    struct Private;
    explicit IcuBackupCalendar(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

} // namespace pelk
