#include "app/Platform/Linux/PortalAppearance.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <optional>

namespace pelk {

namespace {

const QString desktopPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
constexpr int readTimeoutMs = 500;

struct Setting {
    const char* nameSpace;
    const char* key;

    bool is(const QString& otherNameSpace, const QString& otherKey) const
    {
        return otherNameSpace == QLatin1String(nameSpace) && otherKey == QLatin1String(key);
    }
};

constexpr Setting colorScheme{"org.freedesktop.appearance", "color-scheme"};
constexpr Setting enableAnimations{"org.gnome.desktop.interface", "enable-animations"};

// `Read`, which portals before version 2 alone offer, wraps the value in a
// second variant; `ReadOne` does not. Either way the innermost value counts.
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

// 1 is "prefer dark"; 0 (no preference) and 2 (prefer light) are not.
std::optional<bool> darkFrom(const QVariant& value)
{
    const QVariant v = unwrapped(value);
    const int type = v.metaType().id();
    if (type != QMetaType::UInt && type != QMetaType::Int)
        return std::nullopt;
    return v.toLongLong() == 1;
}

std::optional<bool> reducedMotionFrom(const QVariant& value)
{
    const QVariant v = unwrapped(value);
    if (v.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return !v.toBool();
}

QDBusPendingCall ask(const QDBusConnection& bus, const QString& service, const char* method, Setting setting)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, desktopPortalPath, settingsInterface, QLatin1String(method));
    call << QLatin1String(setting.nameSpace) << QLatin1String(setting.key);
    return bus.asyncCall(call, readTimeoutMs);
}

// The value of a finished `ReadOne`, retried with `Read` on a portal that
// does not know the newer method; none when the portal gives no answer.
std::optional<QVariant> answer(QDBusPendingCall call, const QDBusConnection& bus, const QString& service,
                               Setting setting)
{
    call.waitForFinished();
    if (call.isError() && call.error().type() == QDBusError::UnknownMethod) {
        call = ask(bus, service, "Read", setting);
        call.waitForFinished();
    }
    const QDBusMessage reply = call.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst();
}

} // namespace

PortalAppearance::PortalAppearance(const QDBusConnection& bus, const QString& service, QObject* parent)
    : DesktopAppearance(parent), m_bus(bus), m_service(service)
{
    if (!m_bus.isConnected())
        return;
    // QtDBus matches the slot's parameters by type name, which it knows only
    // once the type is registered; before any variant has crossed the bus
    // it is not, and the subscription would fail.
    qRegisterMetaType<QDBusVariant>();
    // Subscribed before reading, so that no change falls between the two.
    m_bus.connect(m_service, desktopPortalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QString, QString, QDBusVariant)));
    readAll();
}

void PortalAppearance::readAll()
{
    // Both questions go out before either answer is awaited, so a portal
    // that never answers costs one timeout, not two.
    const QDBusPendingCall dark = ask(m_bus, m_service, "ReadOne", colorScheme);
    const QDBusPendingCall motion = ask(m_bus, m_service, "ReadOne", enableAnimations);
    if (const auto value = answer(dark, m_bus, m_service, colorScheme))
        m_prefersDark = darkFrom(*value).value_or(false);
    if (const auto value = answer(motion, m_bus, m_service, enableAnimations))
        m_reducedMotion = reducedMotionFrom(*value).value_or(false);
}

void PortalAppearance::settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    std::optional<bool> answer;
    bool* field = nullptr;
    if (colorScheme.is(nameSpace, key)) {
        answer = darkFrom(value.variant());
        field = &m_prefersDark;
    } else if (enableAnimations.is(nameSpace, key)) {
        answer = reducedMotionFrom(value.variant());
        field = &m_reducedMotion;
    }
    if (!field || !answer || *answer == *field)
        return;
    *field = *answer;
    Q_EMIT changed();
}

} // namespace pelk
