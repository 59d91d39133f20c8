#include "app/App/FolderAlert.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/AppIcon.h"
#include "app/Platform/AppPaths.h"
#include "app/Platform/FolderProblem.h"

#include "core/Platform/Log.h"
#include "core/Platform/SystemError.h"

#include <QApplication>
#include <QMessageBox>

namespace pelk::FolderAlert {

namespace {

// The folder the failure names, else the data folder.
std::filesystem::path namedFolder(const Error& error, const AppPaths& paths)
{
    if (const auto* posix = error.find<PosixError>(); posix && !posix->path.empty())
        return posix->path;
    if (const auto* file = error.find<FileError>(); file && !file->path.empty())
        return file->path;
    return paths.data;
}

// Whether Qt has a screen to open a window on; without one it would end
// the process before the log line is of any use.
bool displayAtHand()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
           || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

} // namespace

int show(int& argc, char** argv, const AppPaths& paths, const Error& error)
{
    const FolderProblem problem = FolderProblem::of(error, namedFolder(error, paths));
    logFailure("cannot prepare pelk's folders", error);
    const Strings english(AppLanguage::english);
    logLine(english.folderProblem(problem, Strings::FolderNext::startAgain).toStdString());
    if (!displayAtHand())
        return 1;

    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelk"));
    QApplication::setWindowIcon(AppIcon::icon());
    const Strings strings(AppLanguage::system);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("pelk"),
                    strings.folderProblem(problem, Strings::FolderNext::startAgain), QMessageBox::Ok);
    box.exec();
    return 1;
}

} // namespace pelk::FolderAlert
