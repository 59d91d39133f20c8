// Another program's window that starts a drag, for the drop tests under a
// private X server. It shows a window at the given place; a left press in
// it starts a drag of the given file or text with Qt's own drag:
//
//   pelk_drag_source X Y WIDTH HEIGHT file PATH
//   pelk_drag_source X Y WIDTH HEIGHT text TEXT
//   pelk_drag_source X Y WIDTH HEIGHT textfile PATH   (the file's bytes as
//                                                     plain text)
//
// It prints "ready WINDOW" once its window is mapped, "dragging" when the
// drag begins and "ended ACTION" (the drop action's number) when it ends.
// It quits when its standard input closes.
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

#include <cstdio>
#include <unistd.h>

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
        } else if (m_kind == QStringLiteral("textfile")) {
            QFile file(m_payload);
            if (file.open(QIODevice::ReadOnly))
                offered->setData(QStringLiteral("text/plain"), file.readAll());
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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 7) {
        std::fputs("usage: pelk_drag_source X Y WIDTH HEIGHT file|text|textfile PAYLOAD\n", stderr);
        return 2;
    }
    Source source(QString::fromLocal8Bit(argv[5]), QString::fromLocal8Bit(argv[6]));
    source.setGeometry(QString::fromLocal8Bit(argv[1]).toInt(), QString::fromLocal8Bit(argv[2]).toInt(),
                       QString::fromLocal8Bit(argv[3]).toInt(), QString::fromLocal8Bit(argv[4]).toInt());
    source.show();
    QTimer::singleShot(300, &source,
                       [&source] { say(QStringLiteral("ready %1").arg(source.windowHandle()->winId())); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return app.exec();
}
