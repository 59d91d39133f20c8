/*
 * Asks logind, through blocking D-Bus calls, which session belongs to this process or its user,
 * and reads properties of that session. Calls go through one helper that turns a missing
 * connection, an error reply, a timeout or an empty answer into no value. The layers above it
 * check the exact type of what came back before unpacking it, so callers see either a usable value
 * or none. Nothing is cached: each lookup asks logind again.
 */
#include "app/Platform/Linux/LogindSession.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

#include <sys/types.h>
#include <unistd.h>

namespace pelk::LogindSession {

namespace {

// Bounds one call, not a whole lookup: `find` makes up to three in a row (GetSessionByPID,
// GetUser, Display), so it can block for about 3 seconds, and `startTime` adds a fourth.
constexpr int timeoutMs = 1000;
const QString dbusPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The first value of the answer to `call`; none on any failure.
std::optional<QVariant> firstAnswerValue(const QDBusConnection& bus, const QDBusMessage& call)
{
    if (!bus.isConnected())
        return std::nullopt;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst();
}

std::optional<QDBusObjectPath> objectPath(const std::optional<QVariant>& value)
{
    if (!value || value->metaType() != QMetaType::fromType<QDBusObjectPath>())
        return std::nullopt;
    const auto path = value->value<QDBusObjectPath>();
    // logind answers "/" for "none".
    if (path.path().isEmpty() || path.path() == QLatin1String("/"))
        return std::nullopt;
    return path;
}

std::optional<QDBusObjectPath> managerAnswer(const QDBusConnection& bus, const char* method, uint id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(managerPath),
                                                       QLatin1String(managerInterface), QLatin1String(method));
    // QtDBus derives the wire type from the C++ type, so the id has to be a uint to go out as `u`;
    // a signed int would go out as `i`.
    call << id;
    return objectPath(firstAnswerValue(bus, call));
}

std::optional<QVariant> get(const QDBusConnection& bus, const QString& path, const char* interface, const char* name)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(service), path, dbusPropertiesInterface, QStringLiteral("Get"));
    call << QLatin1String(interface) << QLatin1String(name);
    const auto value = firstAnswerValue(bus, call);
    // Properties.Get wraps its answer in a variant; it is unwrapped here so that callers can test
    // the type of the property itself.
    if (!value || value->metaType() != QMetaType::fromType<QDBusVariant>())
        return std::nullopt;
    return value->value<QDBusVariant>().variant();
}

// The user's `Display`: a (session id, object path) structure.
std::optional<QDBusObjectPath> displaySession(const QDBusConnection& bus)
{
    const auto user = managerAnswer(bus, "GetUser", static_cast<uint>(getuid()));
    if (!user)
        return std::nullopt;
    const auto display = get(bus, user->path(), "org.freedesktop.login1.User", "Display");
    // QtDBus hands over a structure it has no registered type for as a still-packed QDBusArgument,
    // and the signature is checked before anything is extracted from it.
    if (!display || display->metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    const auto argument = display->value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(so)"))
        return std::nullopt;
    QString id;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> id >> path;
    argument.endStructure();
    // Goes back through `objectPath` so that a "/" inside the structure also counts as no session.
    return objectPath(QVariant::fromValue(path));
}

} // namespace

std::optional<QDBusObjectPath> find(const QDBusConnection& systemBus)
{
    if (auto own = managerAnswer(systemBus, "GetSessionByPID", static_cast<uint>(getpid())))
        return own;
    return displaySession(systemBus);
}

std::optional<QVariant> property(const QDBusConnection& systemBus, const QDBusObjectPath& path, const char* name)
{
    return get(systemBus, path.path(), sessionInterface, name);
}

std::optional<Date> startTime(const QDBusConnection& systemBus)
{
    const auto session = find(systemBus);
    if (!session)
        return std::nullopt;
    const auto timestamp = property(systemBus, *session, "Timestamp");
    if (!timestamp || timestamp->metaType() != QMetaType::fromType<qulonglong>())
        return std::nullopt;
    const qulonglong micros = timestamp->toULongLong();
    // Zero is logind's "not known".
    if (micros == 0)
        return std::nullopt;
    // Microseconds to seconds, keeping the fraction: 1'500'000 becomes 1.5.
    return Date{static_cast<double>(micros) / 1'000'000.0};
}

} // namespace pelk::LogindSession
