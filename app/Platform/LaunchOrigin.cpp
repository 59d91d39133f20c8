/*
 * Decides whether the log-in or the user started this process, and puts the decision into words
 * for the log. The facts are collected first, from the arguments, logind and /proc; the decision
 * then works on those facts and a clock alone, so it gives the same answer for the same input. A
 * fact that cannot be found is carried as none instead of failing the launch.
 */
#include "app/Platform/LaunchOrigin.h"

#include "app/Platform/Linux/LogindSession.h"

#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <syslog.h>
#include <unistd.h>

namespace pelk {

const char* LaunchOrigin::word() const { return m_value == atLogin ? "atLogin" : "byHand"; }

LaunchOrigin::Reading LaunchOrigin::read(const LaunchFacts& facts, const Clock& clock)
{
    Reading reading{byHand, facts.loginFlag, std::nullopt};
    if (facts.sessionStart)
        reading.sinceSessionStart = facts.ownStart.value_or(clock.now()).secondsSince(*facts.sessionStart);
    // A launch 60 seconds into the session counts as at log-in, one at exactly 180 does not.
    // Without a session start this is false and the flag alone decides.
    const bool soonAfter = reading.sinceSessionStart && *reading.sinceSessionStart < loginWindowSeconds;
    reading.origin = facts.loginFlag || soonAfter ? atLogin : byHand;
    return reading;
}

std::string LaunchOrigin::Reading::line() const
{
    std::string since = "unknown";
    if (sinceSessionStart) {
        char text[64];
        std::snprintf(text, sizeof text, "%.0fs", *sinceSessionStart);
        since = text;
    }
    return std::string("launch ") + LaunchOrigin(origin).word() + ": login flag " + (loginFlag ? "true" : "false")
           + ", since session start " + since;
}

LaunchOrigin LaunchOrigin::current(const LaunchFacts& facts, const Clock& clock, const Log& log)
{
    const Reading reading = read(facts, clock);
    if (log)
        log(reading.line());
    return reading.origin;
}

LaunchFacts LaunchOrigin::gather(const QStringList& arguments, const QDBusConnection& systemBus)
{
    LaunchFacts facts;
    // The first argument is the program's own name, so it is passed over.
    facts.loginFlag = arguments.mid(1).contains(QLatin1String(autostartArgument));
    facts.sessionStart = LogindSession::startTime(systemBus);
    facts.ownStart = processStartTime();
    return facts;
}

void LaunchOrigin::systemLog(std::string_view line)
{
    const std::string text(line);
    syslog(LOG_USER | LOG_NOTICE, "pelk: %s", text.c_str());
}

std::optional<Date> LaunchOrigin::processStartTime()
{
    // The fields after the command name, which is in parentheses and may
    // itself hold spaces and parentheses; the start time is field 22.
    std::ifstream statFile("/proc/self/stat");
    std::string stat;
    std::getline(statFile, stat);
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string field;
    // Reads past fields 3 to 21, so the next extraction yields field 22. On a line that ends early
    // the stream has failed by then, and the result is none.
    for (int number = 3; number < 22 && fields >> field; ++number) { }
    unsigned long long ticks = 0;
    if (!(fields >> ticks))
        return std::nullopt;

    std::ifstream systemStat("/proc/stat");
    std::string key;
    long long bootTime = 0;
    while (systemStat >> key) {
        if (key == "btime") {
            systemStat >> bootTime;
            break;
        }
        systemStat.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (bootTime <= 0 || ticksPerSecond <= 0)
        return std::nullopt;
    // Booted at 1000 with 250 ticks at 100 per second, the process started at 1000 + 2.5 = 1002.5.
    return Date{static_cast<double>(bootTime) + static_cast<double>(ticks) / static_cast<double>(ticksPerSecond)};
}

} // namespace pelk
