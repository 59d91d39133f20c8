#pragma once

#include "core/Platform/Time.h"

#include <QDBusConnection>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelk {

// What a launch knows about itself when it decides where it came from.
struct LaunchFacts {
    // The autostart entry's argument was given.
    bool loginFlag = false;
    // When the desktop session began; none when nobody knows.
    std::optional<Date> sessionStart;
    // When this process started; none when it cannot be read.
    std::optional<Date> ownStart;
};

// Whether this launch came from the log-in (pelk's autostart entry, or a
// start soon after the session began) or from the user. Start-up asks once
// and opens the HUD by itself only after a launch by hand.
class LaunchOrigin {
public:
    enum Value { byHand, atLogin };

    // The one argument pelk reads: the autostart entry passes it.
    static constexpr const char* autostartArgument = "--autostart";
    // A launch less than this long after the session began counts as one
    // from the log-in, even without the argument.
    static constexpr double loginWindowSeconds = 180;

    // Writes one line to the system log.
    using Log = std::function<void(std::string_view line)>;

    constexpr LaunchOrigin(Value value) : m_value(value) { } // NOLINT: implicit, like the enumeration it wraps
    constexpr operator Value() const { return m_value; }     // NOLINT

    // "atLogin" or "byHand", the words the log uses.
    const char* word() const;

    // The origin of this launch from its facts, with the line the log gets
    // for it. A start time that cannot be read is taken as `clock`'s now.
    struct Reading {
        Value origin;
        bool loginFlag;
        // Seconds from the session's start to this launch; none when the
        // session's start is unknown. Negative when the session began after
        // this process, which also counts as soon after.
        std::optional<double> sinceSessionStart;

        std::string line() const;
    };
    static Reading read(const LaunchFacts& facts, const Clock& clock);

    // Reads the origin and writes its line to `log`; called once, first thing
    // when the launch has finished.
    static LaunchOrigin current(const LaunchFacts& facts, const Clock& clock, const Log& log);

    // The facts of this process: the argument among `arguments`, the start
    // of logind's session of pelk on `systemBus`, and this process's start
    // time from the kernel.
    static LaunchFacts gather(const QStringList& arguments, const QDBusConnection& systemBus);

    // The system log (syslog at the notice level, "pelk: " first), not the
    // console: the line is for looking back, and a launch says nothing on
    // its standard error.
    static void systemLog(std::string_view line);

    // The start time of this process as the kernel counts it (the boot time
    // plus the process's start in clock ticks since boot); none when /proc
    // cannot tell.
    static std::optional<Date> processStartTime();

private:
    Value m_value;
};

} // namespace pelk
