// Another program's window that takes dropped files, for the drag-out tests
// under a private X server. It shows a window at the given place, accepts
// drags that offer file URLs without reading them, and on a drop copies
// each local file into the folder it was given:
//
//   pelk_drop_receiver FOLDER X Y WIDTH HEIGHT
//
// It prints "ready WINDOW" once its window is mapped, "active" each time the
// window comes to hold the keyboard, and for each drop "formats
// TYPE,TYPE..." and, per file, "copied NAME SIZE" or "failed NAME".
// It quits when its standard input closes.
#include "tests/doubles/app/QuitWhenInputCloses.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

class Receiver final : public QWidget {
public:
    explicit Receiver(QString folder) : m_folder(std::move(folder))
    {
        setAcceptDrops(true);
        setAutoFillBackground(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }

    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }

    void dropEvent(QDropEvent* event) override
    {
        say(QStringLiteral("formats ") + event->mimeData()->formats().join(QLatin1Char(',')));
        for (const QUrl& url : event->mimeData()->urls()) {
            const QString source = url.toLocalFile();
            const QString name = QFileInfo(source).fileName();
            const QString target = QDir(m_folder).filePath(name);
            if (source.isEmpty() || !QFile::copy(source, target)) {
                say(QStringLiteral("failed ") + name);
                continue;
            }
            say(QStringLiteral("copied %1 %2").arg(name).arg(QFileInfo(target).size()));
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

private:
    QString m_folder;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 6) {
        std::fputs("usage: pelk_drop_receiver FOLDER X Y WIDTH HEIGHT\n", stderr);
        return 2;
    }
    Receiver window(arguments.at(1));
    window.setGeometry(arguments.at(2).toInt(), arguments.at(3).toInt(), arguments.at(4).toInt(),
                       arguments.at(5).toInt());
    window.show();
    // Mapped once the first turn of the event loop is done.
    QTimer::singleShot(0, &window, [&window] { say(QStringLiteral("ready %1").arg(window.winId())); });
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &window, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            say(QStringLiteral("active"));
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    pelk::test::quitWhenInputCloses(input);
    return app.exec();
}
