#pragma once

#include "core/Platform/Time.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariant>

#include <optional>

namespace pelk::LogindSession {

// logind's names on the system bus.
inline constexpr const char* service = "org.freedesktop.login1";
inline constexpr const char* managerPath = "/org/freedesktop/login1";
inline constexpr const char* managerInterface = "org.freedesktop.login1.Manager";
inline constexpr const char* sessionInterface = "org.freedesktop.login1.Session";

// The session pelk runs in: logind's session of this process, else the
// user's display session (a process started outside any session, from a
// service manager say, still belongs to the desktop the user sees). None
// when logind is not there or knows neither. Each question waits one second
// at most, so a stuck logind cannot hold up start-up.
std::optional<QDBusObjectPath> find(const QDBusConnection& systemBus);

// One property of the session at `path`; none when it cannot be read.
std::optional<QVariant> property(const QDBusConnection& systemBus, const QDBusObjectPath& path, const char* name);

// When the session began (its `Timestamp`, microseconds since 1970); none
// without a session or when logind does not know.
std::optional<Date> startTime(const QDBusConnection& systemBus);

} // namespace pelk::LogindSession
