// A stand-in for the XDG desktop portal's Settings and GlobalShortcuts
// interfaces, for the tests of the appearance and hot-key backends. It owns
// the bus name it is given on the session bus and answers ReadOne and Read
// from the values on its command line:
//
//   pelk_fake_portal --name NAME [--read-only] [--silent]
//                    [--value NAMESPACE KEY TYPE VALUE]...
//                    [--global-shortcuts VERSION [--refuse ID]... [--cancel] [--bind-at-session]]
//
// TYPE is u (uint32), b (boolean, "true" or "false") or s (string).
// --read-only leaves ReadOne out, as portals before version 2 did; --silent
// takes every call and never answers. Each line on standard input,
// "set NAMESPACE KEY TYPE VALUE", changes a value and emits SettingChanged.
//
// With --global-shortcuts it offers GlobalShortcuts at that version: a
// session binds each shortcut to its preferred trigger, written as its
// trigger description, except the ids given to --refuse, which it leaves
// out of its answer; --cancel answers every binding as the user cancelling
// the dialog. --bind-at-session also binds the shortcuts a session is
// created with (its "shortcuts" option), as KDE Plasma 5.27 does, and
// prints "session-bind S ID=TRIGGER,..." for them. It prints "session S",
// "bind S ID=TRIGGER,..." and
// "closed S" as sessions come, bind and close. Input lines drive the
// desktop: "activate ID [TOKEN]" presses and releases a shortcut of the
// current session (Activated with the activation token, then Deactivated),
// "retrigger ID TEXT" changes its trigger (ShortcutsChanged) and "close"
// ends the current session from the desktop's side (Session.Closed).
//
// It prints "ready" once it owns the name and quits when its input closes.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMap>
#include <QMetaObject>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>

struct FakeShortcut {
    QString id;
    QVariantMap properties;
};
Q_DECLARE_METATYPE(FakeShortcut)

QDBusArgument& operator<<(QDBusArgument& argument, const FakeShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, FakeShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

namespace {

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

using Key = std::pair<QString, QString>;

std::optional<QVariant> typedValue(const QString& type, const QString& text)
{
    if (type == QLatin1String("u")) {
        bool ok = false;
        const uint value = text.toUInt(&ok);
        return ok ? std::optional<QVariant>(QVariant::fromValue(value)) : std::nullopt;
    }
    if (type == QLatin1String("b") && (text == QLatin1String("true") || text == QLatin1String("false")))
        return QVariant(text == QLatin1String("true"));
    if (type == QLatin1String("s"))
        return QVariant(text);
    return std::nullopt;
}

const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// GlobalShortcuts, its sessions and requests: one object for every path
// under the portal's.
class Shortcuts {
public:
    Shortcuts(QDBusConnection bus, std::uint32_t version, QStringList refused, bool cancel, bool bindAtSession)
        : m_bus(std::move(bus))
        , m_version(version)
        , m_refused(std::move(refused))
        , m_cancel(cancel)
        , m_bindAtSession(bindAtSession)
    {
    }

    std::uint32_t version() const { return m_version; }

    // Handles a call on the portal's path or below it; false when it is not
    // one of GlobalShortcuts'.
    bool handle(const QDBusMessage& message, const QDBusConnection& connection)
    {
        const QString method = message.member();
        const QVariantList args = message.arguments();
        if (message.interface() == sessionInterface && method == QLatin1String("Close")) {
            connection.send(message.createReply());
            if (m_sessions.remove(message.path()) > 0)
                say(QStringLiteral("closed ") + message.path());
            return true;
        }
        if (message.interface() != shortcutsInterface)
            return false;
        if (method == QLatin1String("CreateSession") && args.size() == 1) {
            const QVariantMap options = qdbus_cast<QVariantMap>(args[0]);
            const QString session = path(QStringLiteral("session"), message.service(),
                                         options.value(QStringLiteral("session_handle_token")).toString());
            m_sessions.insert(session, {});
            say(QStringLiteral("session ") + session);
            if (m_bindAtSession) {
                QList<FakeShortcut> asked;
                if (options.value(QStringLiteral("shortcuts")).canConvert<QDBusArgument>())
                    options.value(QStringLiteral("shortcuts")).value<QDBusArgument>() >> asked;
                m_current = session;
                say(QStringLiteral("session-bind ") + session + QLatin1Char(' ') + bindAll(session, asked));
            }
            respond(message, connection, options, 0, {{QStringLiteral("session_handle"), session}});
            return true;
        }
        if (method == QLatin1String("BindShortcuts") && args.size() == 4) {
            const QString session = args[0].value<QDBusObjectPath>().path();
            QList<FakeShortcut> asked;
            args[1].value<QDBusArgument>() >> asked;
            const QVariantMap options = qdbus_cast<QVariantMap>(args[3]);
            if (!m_sessions.contains(session)) {
                connection.send(message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("No such session")));
                return true;
            }
            if (m_cancel) {
                respond(message, connection, options, 1, {});
                return true;
            }
            m_sessions[session].clear();
            m_current = session;
            say(QStringLiteral("bind ") + session + QLatin1Char(' ') + bindAll(session, asked));
            respond(message, connection, options, 0,
                    {{QStringLiteral("shortcuts"), QVariant::fromValue(m_sessions.value(session))}});
            return true;
        }
        if (method == QLatin1String("ListShortcuts") && args.size() == 2) {
            const QString session = args[0].value<QDBusObjectPath>().path();
            respond(message, connection, qdbus_cast<QVariantMap>(args[1]), 0,
                    {{QStringLiteral("shortcuts"), QVariant::fromValue(m_sessions.value(session))}});
            return true;
        }
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method")));
        return true;
    }

    void activate(const QString& id, const QString& token)
    {
        if (!m_sessions.contains(m_current))
            return;
        QVariantMap options;
        if (!token.isEmpty())
            options.insert(QStringLiteral("activation_token"), token);
        for (const char* name : {"Activated", "Deactivated"}) {
            QDBusMessage signal = QDBusMessage::createSignal(portalPath, shortcutsInterface, QLatin1String(name));
            signal << QVariant::fromValue(QDBusObjectPath(m_current)) << id << QVariant::fromValue(quint64(1))
                   << options;
            m_bus.send(signal);
        }
    }

    void retrigger(const QString& id, const QString& text)
    {
        if (!m_sessions.contains(m_current))
            return;
        QList<FakeShortcut> changed;
        for (FakeShortcut& shortcut : m_sessions[m_current]) {
            if (shortcut.id != id)
                continue;
            shortcut.properties.insert(QStringLiteral("trigger_description"), text);
            changed.append(shortcut);
        }
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, shortcutsInterface, QStringLiteral("ShortcutsChanged"));
        signal << QVariant::fromValue(QDBusObjectPath(m_current)) << QVariant::fromValue(changed);
        m_bus.send(signal);
    }

    void close()
    {
        if (m_sessions.remove(m_current) == 0)
            return;
        QDBusMessage signal = QDBusMessage::createSignal(m_current, sessionInterface, QStringLiteral("Closed"));
        signal << QVariantMap{};
        m_bus.send(signal);
        say(QStringLiteral("closed ") + m_current);
    }

private:
    // Binds each shortcut not refused to its preferred trigger; what it
    // bound, as "ID=TRIGGER,...".
    QString bindAll(const QString& session, const QList<FakeShortcut>& asked)
    {
        QList<FakeShortcut>& bound = m_sessions[session];
        QStringList said;
        for (const FakeShortcut& shortcut : asked) {
            if (m_refused.contains(shortcut.id))
                continue;
            const QString trigger = shortcut.properties.value(QStringLiteral("preferred_trigger")).toString();
            bound.append({shortcut.id,
                          {{QStringLiteral("description"), shortcut.properties.value(QStringLiteral("description"))},
                           {QStringLiteral("trigger_description"), trigger}}});
            said.append(shortcut.id + QLatin1Char('=') + trigger);
        }
        return said.join(QLatin1Char(','));
    }

    static QString path(const QString& kind, const QString& sender, const QString& token)
    {
        QString name = sender.mid(sender.startsWith(QLatin1Char(':')) ? 1 : 0);
        name.replace(QLatin1Char('.'), QLatin1Char('_'));
        return portalPath + QLatin1Char('/') + kind + QLatin1Char('/') + name + QLatin1Char('/') + token;
    }

    // Replies with the request's handle, then answers on it as a portal
    // does once its dialog is done.
    void respond(const QDBusMessage& message, const QDBusConnection& connection, const QVariantMap& options,
                 std::uint32_t response, const QVariantMap& results)
    {
        const QString request = path(QStringLiteral("request"), message.service(),
                                     options.value(QStringLiteral("handle_token")).toString());
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage signal = QDBusMessage::createSignal(request, requestInterface, QStringLiteral("Response"));
        signal << response << results;
        m_bus.send(signal);
    }

    QDBusConnection m_bus;
    std::uint32_t m_version;
    QStringList m_refused;
    bool m_cancel;
    bool m_bindAtSession;
    QMap<QString, QList<FakeShortcut>> m_sessions;
    QString m_current;
};

class Settings : public QDBusVirtualObject {
public:
    Settings(QDBusConnection bus, bool readOnly, bool silent, Shortcuts* shortcuts)
        : m_bus(std::move(bus)), m_readOnly(readOnly), m_silent(silent), m_shortcuts(shortcuts)
    {
    }

    void set(const Key& key, const QVariant& value) { m_values[key] = value; }

    void change(const Key& key, const QVariant& value)
    {
        set(key, value);
        QDBusMessage signal =
            QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << key.first << key.second << QVariant::fromValue(QDBusVariant(value));
        m_bus.send(signal);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (m_silent)
            return true;
        if (m_shortcuts && m_shortcuts->handle(message, connection))
            return true;
        const QString method = message.member();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && method == QLatin1String("Get")) {
            const QVariantList args = message.arguments();
            if (m_shortcuts && args.size() == 2 && args[0].toString() == shortcutsInterface
                && args[1].toString() == QLatin1String("version")) {
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(m_shortcuts->version()))));
            } else {
                connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such property")));
            }
            return true;
        }
        const bool readOne = method == QLatin1String("ReadOne") && !m_readOnly;
        const bool read = method == QLatin1String("Read");
        if (message.interface() != settingsInterface || (!readOne && !read)) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method")));
            return true;
        }
        const QVariantList args = message.arguments();
        const auto found =
            args.size() == 2 ? m_values.constFind({args[0].toString(), args[1].toString()}) : m_values.cend();
        if (found == m_values.cend()) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("Requested setting not found")));
            return true;
        }
        const QDBusVariant value(*found);
        connection.send(message.createReply(readOne ? QVariant::fromValue(value)
                                                    : QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)))));
        return true;
    }

private:
    QDBusConnection m_bus;
    bool m_readOnly;
    bool m_silent;
    Shortcuts* m_shortcuts;
    QMap<Key, QVariant> m_values;
};

int fail(const char* message)
{
    std::fprintf(stderr, "pelk_fake_portal: %s\n", message);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return fail("no session bus");

    QString name;
    bool readOnly = false;
    bool silent = false;
    QList<std::pair<Key, QVariant>> values;
    std::optional<std::uint32_t> shortcutsVersion;
    QStringList refused;
    bool cancel = false;
    bool bindAtSession = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--name") && i + 1 < args.size()) {
            name = args[++i];
        } else if (args[i] == QLatin1String("--read-only")) {
            readOnly = true;
        } else if (args[i] == QLatin1String("--silent")) {
            silent = true;
        } else if (args[i] == QLatin1String("--global-shortcuts") && i + 1 < args.size()) {
            shortcutsVersion = args[++i].toUInt();
        } else if (args[i] == QLatin1String("--refuse") && i + 1 < args.size()) {
            refused.append(args[++i]);
        } else if (args[i] == QLatin1String("--cancel")) {
            cancel = true;
        } else if (args[i] == QLatin1String("--bind-at-session")) {
            bindAtSession = true;
        } else if (args[i] == QLatin1String("--value") && i + 4 < args.size()) {
            const auto value = typedValue(args[i + 3], args[i + 4]);
            if (!value)
                return fail("bad --value");
            values.append({{args[i + 1], args[i + 2]}, *value});
            i += 4;
        } else {
            return fail("bad arguments");
        }
    }
    if (name.isEmpty())
        return fail("no --name");

    qDBusRegisterMetaType<FakeShortcut>();
    qDBusRegisterMetaType<QList<FakeShortcut>>();
    std::optional<Shortcuts> shortcuts;
    if (shortcutsVersion)
        shortcuts.emplace(bus, *shortcutsVersion, refused, cancel, bindAtSession);
    Settings settings(bus, readOnly, silent, shortcuts ? &*shortcuts : nullptr);
    for (const auto& [key, value] : values)
        settings.set(key, value);
    // Sessions and requests live below the portal's own path.
    if (!bus.registerVirtualObject(portalPath, &settings, QDBusConnection::SubPath) || !bus.registerService(name))
        return fail("cannot own the name");

    // Standard input is read on a thread of its own; each command runs on
    // the main thread, in order.
    std::thread input([&app, &settings, &shortcuts] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (shortcuts && !words.isEmpty()) {
                const QString verb = words[0];
                Shortcuts* desktop = &*shortcuts;
                if (verb == QLatin1String("activate") && words.size() >= 2) {
                    const QString token = words.size() > 2 ? words[2] : QString();
                    QMetaObject::invokeMethod(
                        &app, [desktop, id = words[1], token] { desktop->activate(id, token); }, Qt::QueuedConnection);
                    continue;
                }
                if (verb == QLatin1String("retrigger") && words.size() >= 3) {
                    const QString text = words.mid(2).join(QLatin1Char(' '));
                    QMetaObject::invokeMethod(
                        &app, [desktop, id = words[1], text] { desktop->retrigger(id, text); }, Qt::QueuedConnection);
                    continue;
                }
                if (verb == QLatin1String("close")) {
                    QMetaObject::invokeMethod(
                        &app, [desktop] { desktop->close(); }, Qt::QueuedConnection);
                    continue;
                }
            }
            const auto value =
                words.size() == 5 && words[0] == QLatin1String("set") ? typedValue(words[3], words[4]) : std::nullopt;
            if (!value) {
                std::fprintf(stderr, "pelk_fake_portal: bad command: %s\n", line.c_str());
                continue;
            }
            const Key key{words[1], words[2]};
            QMetaObject::invokeMethod(
                &app, [&settings, key, v = *value] { settings.change(key, v); }, Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(
            &app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });

    std::printf("ready\n");
    std::fflush(stdout);
    const int status = app.exec();
    input.join();
    return status;
}
