// A stand-in for systemd-logind, for the tests of pelk's session events and
// the end-to-end tests of the application. It owns org.freedesktop.login1 on
// the bus it is given (a private bus standing in for the system bus) and
// offers the part of logind pelk uses: the manager's Inhibit (delay and
// block inhibitors as pipes whose closing it notices), GetSessionByPID,
// GetUser and GetSession, the user's Display, and one session with its Lock
// and Unlock signals and its Id, Active, LockedHint and Timestamp
// properties.
//
//   pelk_fake_logind [--bus ADDRESS] [--session-id ID] [--no-session-by-pid]
//                    [--no-display] [--active true|false]
//                    [--locked-hint true|false] [--timestamp MICROSECONDS]
//
// --bus connects to ADDRESS, else to the system bus (DBUS_SYSTEM_BUS_ADDRESS
// when set). --no-session-by-pid makes GetSessionByPID fail, as it does for
// a process started outside any session; --no-display leaves the user
// without a display session. The session starts active, unlocked, with id
// "c1" and a Timestamp of 0 (unknown) unless told otherwise.
//
// Commands, one per line on standard input:
//   sleep true|false        emits PrepareForSleep
//   shutdown true|false     emits PrepareForShutdown
//   lock, unlock            emits the session's Lock or Unlock
//   active true|false       sets Active and emits PropertiesChanged
//   locked-hint true|false  sets LockedHint and emits PropertiesChanged
//   inhibitors              prints "inhibitors N" and, for each inhibitor
//                           still open, " WHAT/WHO/MODE"
// It prints "ready" once it owns the name and quits when its input closes.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>
#include <iostream>
#include <list>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

const QString root = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString userInterface = QStringLiteral("org.freedesktop.login1.User");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

struct Options {
    QString bus;
    QString sessionId = QStringLiteral("c1");
    bool sessionByPid = true;
    bool display = true;
    bool active = true;
    bool lockedHint = false;
    qulonglong timestamp = 0;
};

// logind's escaping of a name into an object path element.
QString pathElement(const QString& name)
{
    QString element;
    const QByteArray bytes = name.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (letter || (digit && i > 0))
            element += QLatin1Char(c);
        else
            element += QStringLiteral("_%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
    }
    return element;
}

struct Inhibitor {
    int readEnd;
    QString what;
    QString who;
    QString mode;
};

class Logind : public QDBusVirtualObject {
public:
    Logind(QDBusConnection bus, Options options)
        : m_bus(std::move(bus))
        , m_options(std::move(options))
        , m_sessionPath(root + QStringLiteral("/session/") + pathElement(m_options.sessionId))
        , m_userPath(root + QStringLiteral("/user/_") + QString::number(getuid()))
    {
    }

    ~Logind() override
    {
        for (const Inhibitor& inhibitor : m_inhibitors)
            ::close(inhibitor.readEnd);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString path = message.path();
        const QString interface = message.interface();
        const QString method = message.member();
        const QVariantList args = message.arguments();
        QDBusMessage reply;
        if (path == root && interface == managerInterface)
            reply = managerCall(message, method, args);
        else if (interface == propertiesInterface && (path == m_sessionPath || path == m_userPath))
            reply = propertiesCall(message, path, method, args);
        else
            reply = message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
        connection.send(reply);
        return true;
    }

    void command(const QStringList& words)
    {
        const QString name = words.value(0);
        // A command with a flag has one word more, "true" or "false".
        const bool hasFlag = words.size() == 2 && boolean(words[1]).has_value();
        const bool flag = hasFlag && words[1] == QLatin1String("true");
        if (name == QLatin1String("sleep") && hasFlag)
            emitSignal(root, managerInterface, QStringLiteral("PrepareForSleep"), {flag});
        else if (name == QLatin1String("shutdown") && hasFlag)
            emitSignal(root, managerInterface, QStringLiteral("PrepareForShutdown"), {flag});
        else if (name == QLatin1String("lock") && words.size() == 1)
            emitSignal(m_sessionPath, sessionInterface, QStringLiteral("Lock"), {});
        else if (name == QLatin1String("unlock") && words.size() == 1)
            emitSignal(m_sessionPath, sessionInterface, QStringLiteral("Unlock"), {});
        else if (name == QLatin1String("active") && hasFlag)
            setSessionFlag(m_options.active, QStringLiteral("Active"), flag);
        else if (name == QLatin1String("locked-hint") && hasFlag)
            setSessionFlag(m_options.lockedHint, QStringLiteral("LockedHint"), flag);
        else if (name == QLatin1String("inhibitors") && words.size() == 1)
            reportInhibitors();
        else
            std::fprintf(stderr, "pelk_fake_logind: bad command: %s\n", qPrintable(words.join(QLatin1Char(' '))));
    }

    static std::optional<bool> boolean(const QString& text)
    {
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
        return std::nullopt;
    }

private:
    QDBusMessage managerCall(const QDBusMessage& message, const QString& method, const QVariantList& args)
    {
        const auto sessionReply = [&] {
            return message.createReply(QVariant::fromValue(QDBusObjectPath(m_sessionPath)));
        };
        if (method == QLatin1String("Inhibit") && args.size() == 4)
            return inhibit(message, args);
        if (method == QLatin1String("GetSessionByPID") && args.size() == 1) {
            if (m_options.sessionByPid)
                return sessionReply();
            return message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"),
                                            QStringLiteral("PID does not belong to any known session"));
        }
        if (method == QLatin1String("GetSession") && args.size() == 1 && args[0].toString() == m_options.sessionId)
            return sessionReply();
        if (method == QLatin1String("GetUser") && args.size() == 1 && args[0].toUInt() == getuid())
            return message.createReply(QVariant::fromValue(QDBusObjectPath(m_userPath)));
        if (method == QLatin1String("GetUser") || method == QLatin1String("GetSession"))
            return message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchUser"),
                                            QStringLiteral("Not known"));
        return message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
    }

    QDBusMessage inhibit(const QDBusMessage& message, const QVariantList& args)
    {
        const QString mode = args[3].toString();
        if (mode != QLatin1String("delay") && mode != QLatin1String("block"))
            return message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Invalid mode"));
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return message.createErrorReply(QDBusError::Failed, QStringLiteral("pipe failed"));
        m_inhibitors.push_back({ends[0], args[0].toString(), args[1].toString(), mode});
        // The message carries a copy of the write end; the caller's is then
        // the only one left, so its closing shows as a hang-up here.
        QDBusMessage reply = message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[1])));
        ::close(ends[1]);
        return reply;
    }

    QDBusMessage propertiesCall(const QDBusMessage& message, const QString& path, const QString& method,
                                const QVariantList& args)
    {
        const QString interface = path == m_sessionPath ? sessionInterface : userInterface;
        const QVariantMap values = path == m_sessionPath ? sessionProperties() : userProperties();
        if (args.value(0).toString() != interface)
            return message.createErrorReply(QDBusError::UnknownInterface, QStringLiteral("No such interface"));
        if (method == QLatin1String("GetAll") && args.size() == 1)
            return message.createReply(values);
        if (method == QLatin1String("Get") && args.size() == 2) {
            const auto found = values.constFind(args[1].toString());
            if (found == values.cend())
                return message.createErrorReply(QDBusError::UnknownProperty, QStringLiteral("No such property"));
            return message.createReply(QVariant::fromValue(QDBusVariant(*found)));
        }
        return message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
    }

    QVariantMap sessionProperties() const
    {
        return {
            {QStringLiteral("Id"), m_options.sessionId},
            {QStringLiteral("Active"), m_options.active},
            {QStringLiteral("LockedHint"), m_options.lockedHint},
            {QStringLiteral("Timestamp"), QVariant::fromValue(m_options.timestamp)},
        };
    }

    QVariantMap userProperties() const
    {
        QDBusArgument display;
        display.beginStructure();
        display << (m_options.display ? m_options.sessionId : QString())
                << QDBusObjectPath(m_options.display ? m_sessionPath : QStringLiteral("/"));
        display.endStructure();
        return {
            {QStringLiteral("UID"), QVariant::fromValue(static_cast<uint>(getuid()))},
            {QStringLiteral("Display"), QVariant::fromValue(display)},
        };
    }

    void emitSignal(const QString& path, const QString& interface, const QString& name, const QVariantList& args)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
        signal.setArguments(args);
        m_bus.send(signal);
    }

    void setSessionFlag(bool& field, const QString& name, bool value)
    {
        field = value;
        emitSignal(m_sessionPath, propertiesInterface, QStringLiteral("PropertiesChanged"),
                   {sessionInterface, QVariantMap{{name, value}}, QStringList()});
    }

    void reportInhibitors()
    {
        for (auto it = m_inhibitors.begin(); it != m_inhibitors.end();) {
            pollfd watch{it->readEnd, POLLIN, 0};
            const bool closed = ::poll(&watch, 1, 0) == 1 && (watch.revents & (POLLHUP | POLLERR)) != 0;
            if (closed) {
                ::close(it->readEnd);
                it = m_inhibitors.erase(it);
            } else {
                ++it;
            }
        }
        QString line = QStringLiteral("inhibitors %1").arg(m_inhibitors.size());
        for (const Inhibitor& inhibitor : m_inhibitors)
            line += QStringLiteral(" %1/%2/%3").arg(inhibitor.what, inhibitor.who, inhibitor.mode);
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }

    QDBusConnection m_bus;
    Options m_options;
    QString m_sessionPath;
    QString m_userPath;
    std::list<Inhibitor> m_inhibitors;
};

int fail(const char* message)
{
    std::fprintf(stderr, "pelk_fake_logind: %s\n", message);
    return 2;
}

std::optional<Options> parse(const QStringList& args)
{
    Options options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--bus") && hasValue) {
            options.bus = args[++i];
        } else if (arg == QLatin1String("--session-id") && hasValue) {
            options.sessionId = args[++i];
        } else if (arg == QLatin1String("--no-session-by-pid")) {
            options.sessionByPid = false;
        } else if (arg == QLatin1String("--no-display")) {
            options.display = false;
        } else if ((arg == QLatin1String("--active") || arg == QLatin1String("--locked-hint")) && hasValue) {
            const auto value = Logind::boolean(args[++i]);
            if (!value)
                return std::nullopt;
            (arg == QLatin1String("--active") ? options.active : options.lockedHint) = *value;
        } else if (arg == QLatin1String("--timestamp") && hasValue) {
            bool ok = false;
            options.timestamp = args[++i].toULongLong(&ok);
            if (!ok)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (options.sessionId.isEmpty())
        return std::nullopt;
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto options = parse(QCoreApplication::arguments());
    if (!options)
        return fail("bad arguments");
    QDBusConnection bus = options->bus.isEmpty()
                              ? QDBusConnection::systemBus()
                              : QDBusConnection::connectToBus(options->bus, QStringLiteral("pelk_fake_logind"));
    if (!bus.isConnected())
        return fail("cannot connect to the bus");
    if (!(bus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing))
        return fail("the bus cannot pass file descriptors");

    Logind logind(bus, *options);
    if (!bus.registerVirtualObject(root, &logind, QDBusConnection::SubPath)
        || !bus.registerService(QStringLiteral("org.freedesktop.login1")))
        return fail("cannot own the name");

    // Standard input is read on a thread of its own; each command runs on
    // the main thread, in order.
    std::thread input([&app, &logind] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.isEmpty())
                continue;
            QMetaObject::invokeMethod(
                &app, [&logind, words] { logind.command(words); }, Qt::QueuedConnection);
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
