// A stand-in for the XDG desktop portal's Settings interface, for the tests
// of the appearance backend. It owns the bus name it is given on the session
// bus and answers ReadOne and Read from the values on its command line:
//
//   pelk_fake_portal --name NAME [--read-only] [--silent]
//                    [--value NAMESPACE KEY TYPE VALUE]...
//
// TYPE is u (uint32), b (boolean, "true" or "false") or s (string).
// --read-only leaves ReadOne out, as portals before version 2 did; --silent
// takes every call and never answers. Each line on standard input,
// "set NAMESPACE KEY TYPE VALUE", changes a value and emits SettingChanged.
// It prints "ready" once it owns the name and quits when its input closes.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMap>
#include <QMetaObject>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>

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

class Settings : public QDBusVirtualObject {
public:
    Settings(QDBusConnection bus, bool readOnly, bool silent)
        : m_bus(std::move(bus)), m_readOnly(readOnly), m_silent(silent)
    {
    }

    void set(const Key& key, const QVariant& value) { m_values[key] = value; }

    void change(const Key& key, const QVariant& value)
    {
        set(key, value);
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << key.first << key.second << QVariant::fromValue(QDBusVariant(value));
        m_bus.send(signal);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (m_silent)
            return true;
        const QString method = message.member();
        const bool readOne = method == QLatin1String("ReadOne") && !m_readOnly;
        const bool read = method == QLatin1String("Read");
        if (message.interface() != settingsInterface || (!readOne && !read)) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method")));
            return true;
        }
        const QVariantList args = message.arguments();
        const auto found = args.size() == 2 ? m_values.constFind({args[0].toString(), args[1].toString()}) : m_values.cend();
        if (found == m_values.cend()) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found")));
            return true;
        }
        const QDBusVariant value(*found);
        connection.send(message.createReply(
            readOne ? QVariant::fromValue(value) : QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)))));
        return true;
    }

private:
    QDBusConnection m_bus;
    bool m_readOnly;
    bool m_silent;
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
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--name") && i + 1 < args.size()) {
            name = args[++i];
        } else if (args[i] == QLatin1String("--read-only")) {
            readOnly = true;
        } else if (args[i] == QLatin1String("--silent")) {
            silent = true;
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

    Settings settings(bus, readOnly, silent);
    for (const auto& [key, value] : values)
        settings.set(key, value);
    if (!bus.registerVirtualObject(portalPath, &settings) || !bus.registerService(name))
        return fail("cannot own the name");

    // Standard input is read on a thread of its own; each command runs on
    // the main thread, in order.
    std::thread input([&app, &settings] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const auto value = words.size() == 5 && words[0] == QLatin1String("set") ? typedValue(words[3], words[4])
                                                                                      : std::nullopt;
            if (!value) {
                std::fprintf(stderr, "pelk_fake_portal: bad command: %s\n", line.c_str());
                continue;
            }
            const Key key{words[1], words[2]};
            QMetaObject::invokeMethod(&app, [&settings, key, v = *value] { settings.change(key, v); }, Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(&app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });

    std::printf("ready\n");
    std::fflush(stdout);
    const int status = app.exec();
    input.join();
    return status;
}
