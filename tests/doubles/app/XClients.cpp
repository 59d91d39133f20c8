/*
 * Runs xclip as a child process to read and hold X selections, and writes a property on the root
 * window to tell when Qt has read all earlier events. Ordinary reads pass through runClient, whose
 * local event loop lets this process serve a selection it owns while the child asks for it.
 * waitUntilUnownedQuietly blocks on the child instead, so queued events stay unread. XClipCopy
 * combines the parts: it polls with readSelection until its own child's text comes back, then
 * calls catchUpWithServer.
 */
#include "tests/doubles/app/XClients.h"

#include "app/Platform/Linux/XcbProperties.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

namespace pelk::test {
namespace {

// Sees Qt's events before Qt handles them, in the order they came.
class PropertyChangeWatch final : public QAbstractNativeEventFilter {
public:
    PropertyChangeWatch(xcb_window_t window, xcb_atom_t property) : m_window(window), m_property(property)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~PropertyChangeWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    PropertyChangeWatch(const PropertyChangeWatch&) = delete;
    PropertyChangeWatch& operator=(const PropertyChangeWatch&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != QByteArrayLiteral("xcb_generic_event_t"))
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client with SendEvent; masking it lets both
        // kinds match, as 156 & 0x7f gives 28, PropertyNotify.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notice = static_cast<const xcb_property_notify_event_t*>(message);
        if (notice->window == m_window && notice->atom == m_property)
            m_seen = true;
        // False even on a match, so Qt still handles the event itself.
        return false;
    }
    bool seen() const { return m_seen; }

private:
    xcb_window_t m_window;
    xcb_atom_t m_property;
    bool m_seen = false;
};

} // namespace

bool haveProgram(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

std::optional<QByteArray> runClient(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot be started reports an error but never finishes, so both signals must
    // end the loop.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    // If start() has already failed, its quit came before exec() and is lost; entering the loop
    // would then last until the timer fires.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    // The exit code means nothing after a crash, so the status is tested first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

std::optional<QByteArray> readSelection(const QString& selection, const QString& target)
{
    return runClient(QStringLiteral("xclip"),
                     {QStringLiteral("-o"), QStringLiteral("-selection"), selection, QStringLiteral("-t"), target});
}

QStringList selectionTargets(const QString& selection)
{
    const std::optional<QByteArray> listed = readSelection(selection, QStringLiteral("TARGETS"));
    // Skipping empty parts drops the piece after the last newline: "A\nB\n" gives two entries. A
    // failed read gives an empty list.
    return listed ? QString::fromUtf8(*listed).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
}

bool catchUpWithServer()
{
    // A property of the root changed on Qt's own connection: Qt listens to
    // the root's properties, and the server sends the notice after every
    // event it sent before, so once Qt reads it, it has read those.
    xcb_connection_t* connection = XcbProperties::qtConnection();
    if (!connection)
        return false;
    const xcb_window_t root = XcbProperties::rootOf(connection);
    const xcb_atom_t marker = XcbProperties::atom(connection, "_PELK_TEST_CAUGHT_UP");
    if (marker == XCB_ATOM_NONE)
        return false;
    const PropertyChangeWatch watch(root, marker);
    // The value can stay the same on each call, since the server sends a notice even when a
    // property is replaced with identical data.
    const std::uint32_t value = 1;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, marker, XCB_ATOM_CARDINAL, 32, 1, &value);
    // xcb buffers requests; unflushed, this one could stay here while the wait below runs out.
    xcb_flush(connection);
    return QTest::qWaitFor([&watch] { return watch.seen(); }, 20000);
}

bool waitUntilUnownedQuietly(const QString& selection)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), selection,
                                              QStringLiteral("-t"), QStringLiteral("TARGETS")});
        // Blocks on the child alone, without dispatching Qt's events. It also fails when xclip
        // could not be started.
        if (!xclip.waitForFinished(20000))
            return false;
        // A non-zero exit is taken as no owner; after a successful read the loop asks again at
        // once.
        if (xclip.exitStatus() == QProcess::NormalExit && xclip.exitCode() != 0)
            return true;
    }
    return false;
}

XClipCopy::XClipCopy(const QString& selection, const QByteArray& text)
{
    // -quiet keeps xclip in the foreground, a child of ours to end.
    m_process.start(QStringLiteral("xclip"),
                    {QStringLiteral("-i"), QStringLiteral("-selection"), selection, QStringLiteral("-quiet")});
    if (!m_process.waitForStarted())
        return;
    m_process.write(text);
    // The channel closes only after the buffered text is written, which can go on while
    // readSelection turns the event loop below.
    m_process.closeWriteChannel();
    // xclip takes the selection only once it read all of its input.
    QElapsedTimer waited;
    waited.start();
    // An empty optional never equals `text`, even an empty one, so a failed read means another
    // try. The loop also stops if xclip exits early.
    while (!m_started && waited.elapsed() < 20000 && m_process.state() == QProcess::Running)
        m_started = readSelection(selection, QStringLiteral("text/plain")) == text;
    m_started = m_started && catchUpWithServer();
}

bool XClipCopy::waitForExit() { return m_started && m_process.waitForFinished(20000); }

XClipCopy::~XClipCopy()
{
    // Ending xclip closes its X connection, and the server then drops its ownership of the
    // selection.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

} // namespace pelk::test
