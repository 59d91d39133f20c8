// Another program's window that starts a drag, for the drop tests under a
// private X server. It shows a window at the given place; a left press in
// it starts a drag of the given file or text with Qt's own drag:
//
//   pelk_drag_source X Y WIDTH HEIGHT file PATH
//   pelk_drag_source X Y WIDTH HEIGHT text TEXT
//   pelk_drag_source X Y WIDTH HEIGHT textfile PATH   (the file's bytes as
//                                                     plain text)
//   pelk_drag_source X Y WIDTH HEIGHT htmlfile PATH   (the file's bytes as
//                                                     HTML, nothing else)
//
// It prints "ready WINDOW" once its window is mapped, "dragging" when the
// drag begins and "ended ACTION" (the drop action's number) when it ends.
// Qt's drag ends with the drop, before the target has read anything, so
// ACTION is what the target said while the drag moved; what the target made
// of the drop comes after, in its XdndFinished message, printed as
// "finished ACCEPTED ACTION-ATOM-NAME" (ACCEPTED 1 when the drop was taken).
// It quits when its standard input closes.
#include "tests/doubles/app/QuitWhenInputCloses.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

class Source final : public QWidget {
public:
    Source(QString kind, QString payload) : m_kind(std::move(kind)), m_payload(std::move(payload))
    {
        setAutoFillBackground(true);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto* offered = new QMimeData;
        if (m_kind == QStringLiteral("file")) {
            offered->setUrls({QUrl::fromLocalFile(m_payload)});
            offered->setText(m_payload);
        } else if (m_kind == QStringLiteral("textfile") || m_kind == QStringLiteral("htmlfile")) {
            QFile file(m_payload);
            const QString type =
                m_kind == QStringLiteral("textfile") ? QStringLiteral("text/plain") : QStringLiteral("text/html");
            if (file.open(QIODevice::ReadOnly))
                offered->setData(type, file.readAll());
        } else {
            offered->setText(m_payload);
        }
        auto* drag = new QDrag(this);
        drag->setMimeData(offered);
        say(QStringLiteral("dragging"));
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        say(QStringLiteral("ended %1").arg(static_cast<int>(action)));
    }

private:
    QString m_kind;
    QString m_payload;
};

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

QByteArray atomName(xcb_connection_t* connection, xcb_atom_t atom)
{
    if (atom == XCB_ATOM_NONE)
        return "None";
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr);
    const QByteArray name =
        reply ? QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)) : QByteArray("?");
    std::free(reply);
    return name;
}

// Reports the target's XdndFinished: whether it took the drop, and how.
class FinishedWatch final : public QAbstractNativeEventFilter {
public:
    explicit FinishedWatch(xcb_connection_t* connection)
        : m_connection(connection), m_finished(atomNamed(connection, "XdndFinished"))
    {
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || m_finished == XCB_ATOM_NONE)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->type != m_finished)
            return false;
        const bool accepted = (client->data.data32[1] & 1u) != 0;
        say(QStringLiteral("finished %1 %2")
                .arg(accepted ? 1 : 0)
                .arg(QString::fromLatin1(atomName(m_connection, client->data.data32[2]))));
        return false;
    }

private:
    xcb_connection_t* m_connection;
    xcb_atom_t m_finished;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 7) {
        std::fputs("usage: pelk_drag_source X Y WIDTH HEIGHT file|text|textfile|htmlfile PAYLOAD\n", stderr);
        return 2;
    }
    std::unique_ptr<FinishedWatch> finished;
    if (auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>()) {
        finished = std::make_unique<FinishedWatch>(x11->connection());
        app.installNativeEventFilter(finished.get());
    }
    Source source(QString::fromLocal8Bit(argv[5]), QString::fromLocal8Bit(argv[6]));
    source.setGeometry(QString::fromLocal8Bit(argv[1]).toInt(), QString::fromLocal8Bit(argv[2]).toInt(),
                       QString::fromLocal8Bit(argv[3]).toInt(), QString::fromLocal8Bit(argv[4]).toInt());
    source.show();
    QTimer::singleShot(300, &source,
                       [&source] { say(QStringLiteral("ready %1").arg(source.windowHandle()->winId())); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    pelk::test::quitWhenInputCloses(input);
    return app.exec();
}
