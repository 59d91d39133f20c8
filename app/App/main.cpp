#include "app/App/Application.h"
#include "app/Platform/AppPaths.h"

#include "core/Platform/Log.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelk"));
    QApplication::setDesktopFileName(QStringLiteral("pelk"));

    pelk::AppPaths paths = pelk::AppPaths::standard();
    if (pelk::Status prepared = paths.prepare(); !prepared) {
        pelk::logLine("cannot prepare the data folders — " + prepared.error().description());
        return 1;
    }
    pelk::Application application(qt, std::move(paths));
    return QApplication::exec();
}
