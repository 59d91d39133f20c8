#include "app/App/Application.h"
#include "app/Platform/AppPaths.h"
#include "app/Platform/CrashCapture.h"

#include "core/Platform/Log.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The folders first, then the crash capture, so that a crash anywhere
    // after this point leaves a record for the next launch.
    pelk::AppPaths paths = pelk::AppPaths::standard();
    if (pelk::Status prepared = paths.prepare(); !prepared) {
        pelk::logLine("cannot prepare the data folders — " + prepared.error().description());
        return 1;
    }
    if (pelk::Status capturing = pelk::CrashCapture::install(paths.data); !capturing)
        pelk::logLine("crash reports are off — " + capturing.error().description());

    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelk"));
    QApplication::setDesktopFileName(QStringLiteral("pelk"));

    pelk::Application application(qt, std::move(paths));
    return QApplication::exec();
}
