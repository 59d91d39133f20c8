// A stand-in StatusNotifierWatcher (what KDE's panel and GNOME's
// AppIndicator extension run), for the end-to-end tests: with it on the
// session bus Qt exports pelk's tray icon as a StatusNotifierItem with its
// menu over dbusmenu, which the tests read back. It owns
// org.kde.StatusNotifierWatcher at /StatusNotifierWatcher, says a host is
// registered, and prints "item SERVICE PATH SECONDS" for every item that
// registers, SECONDS being the wall clock (seconds since the epoch) as the
// registration was read: a benchmark times the tray item from it, with no
// watching of its own.
//
//   pelk_fake_tray_watcher
//
// It prints "ready" once it owns the name and quits when its input closes.
#include "tests/doubles/app/QuitWhenInputCloses.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

constexpr const char* watcherInterface = "org.kde.StatusNotifierWatcher";
constexpr const char* watcherPath = "/StatusNotifierWatcher";

class Watcher final : public QDBusVirtualObject {
public:
    explicit Watcher(QDBusConnection bus) : m_bus(std::move(bus)) { }

    QString introspect(const QString& path) const override
    {
        (void)path;
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">"
            "<method name=\"RegisterStatusNotifierItem\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<method name=\"RegisterStatusNotifierHost\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
            "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
            "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
            "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
            "<signal name=\"StatusNotifierItemRegistered\"><arg type=\"s\"/></signal>"
            "<signal name=\"StatusNotifierItemUnregistered\"><arg type=\"s\"/></signal>"
            "<signal name=\"StatusNotifierHostRegistered\"/>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            QVariantMap all{{QStringLiteral("RegisteredStatusNotifierItems"), m_items},
                            {QStringLiteral("IsStatusNotifierHostRegistered"), true},
                            {QStringLiteral("ProtocolVersion"), 0}};
            if (member == QLatin1String("GetAll")) {
                connection.send(message.createReply(QVariant::fromValue(all)));
                return true;
            }
            if (member == QLatin1String("Get") && message.arguments().size() == 2) {
                const QString name = message.arguments().at(1).toString();
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(all.value(name)))));
                return true;
            }
            return false;
        }
        if (member == QLatin1String("RegisterStatusNotifierItem") && message.arguments().size() == 1) {
            QString service = message.arguments().at(0).toString();
            QString path = QStringLiteral("/StatusNotifierItem");
            if (service.startsWith(QLatin1Char('/'))) {
                path = service;
                service = message.service();
            }
            m_items.push_back(service + path);
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            std::printf("item %s %s %lld.%06ld\n", qPrintable(service), qPrintable(path),
                        static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
            std::fflush(stdout);
            connection.send(message.createReply());
            auto signal =
                QDBusMessage::createSignal(QString::fromLatin1(watcherPath), QString::fromLatin1(watcherInterface),
                                           QStringLiteral("StatusNotifierItemRegistered"));
            signal << service;
            m_bus.send(signal);
            return true;
        }
        if (member == QLatin1String("RegisterStatusNotifierHost")) {
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

private:
    QDBusConnection m_bus;
    QStringList m_items;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "pelk_fake_tray_watcher: no session bus\n");
        return 1;
    }
    Watcher watcher(bus);
    if (!bus.registerVirtualObject(QString::fromLatin1(watcherPath), &watcher)
        || !bus.registerService(QString::fromLatin1(watcherInterface))) {
        std::fprintf(stderr, "pelk_fake_tray_watcher: cannot own the watcher name\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    pelk::test::quitWhenInputCloses(input);
    return QCoreApplication::exec();
}
