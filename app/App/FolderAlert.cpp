/*
 * Reports a launch that failed on its folders, first to the log in English, then in a message box
 * in the system's language. The log comes first because making the QApplication can end the
 * process when there is no display.
 */
#include "app/App/FolderAlert.h"

#include "app/Design/Strings.h"
#include "app/Design/Widgets/AppIcon.h"
#include "app/Platform/AppPaths.h"
#include "app/Platform/FolderProblem.h"
#include "app/Platform/SessionPlatform.h"

#include "core/Platform/Log.h"
#include "core/Platform/SystemError.h"

#include <QApplication>
#include <QMessageBox>

#include <optional>

namespace pelk::FolderAlert {

namespace {

// The folder the failure names, else the data folder.
std::filesystem::path namedFolder(const Error& error, const AppPaths& paths)
{
    // A PosixError's path wins over a FileError's. An empty path counts as none and falls through
    // to the next choice.
    if (const auto* posix = error.find<PosixError>(); posix && !posix->path.empty())
        return posix->path;
    if (const auto* file = error.find<FileError>(); file && !file->path.empty())
        return file->path;
    return paths.data;
}

} // namespace

int show(int& argc, char** argv, const AppPaths& paths, const Error& error)
{
    const FolderProblem problem = FolderProblem::of(error, namedFolder(error, paths));
    logFailure("cannot prepare pelk's folders", error);
    const Strings english(AppLanguage::english);
    logLine(english.folderProblem(problem, Strings::FolderNext::startAgain).toStdString());
    // Without a display the log line above is all there is.
    std::optional<QtStartWatch> starting(std::in_place, SessionEnvironment::current());
    QApplication qt(argc, argv);
    // The watch spans just the QApplication's construction and is dropped as soon as that has
    // succeeded.
    starting.reset();
    QApplication::setApplicationName(QStringLiteral("pelk"));
    QApplication::setWindowIcon(AppIcon::icon());
    const Strings strings(AppLanguage::system);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("pelk"),
                    strings.folderProblem(problem, Strings::FolderNext::startAgain), QMessageBox::Ok);
    // Blocks until the box is closed; the failure status is returned only then.
    box.exec();
    return 1;
}

} // namespace pelk::FolderAlert
